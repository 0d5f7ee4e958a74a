#pragma once

#include "commands/api/ApiHost.h"

#include <atomic>

namespace juce
{
class DocumentWindow;
}

/** What the programming interfaces reach of the application shell: the main
    window, which API_Show and API_Hide make visible or hidden (the remote
    verbs "show" and "hide" among them) and whose visible flag API_IsVisible
    reads. The rest keeps the defaults of ApiHost.

    The shell tells the object about its main window when it creates it and
    before it deletes it. The visible flag is kept here, so that any thread may
    read it: the window changes its visibility only when it is created and
    through SetWindowVisible. */
class ShellApiHost : public ApiHost
{
public:
    /** The main window (null once it is being deleted) and whether it starts
        visible. Message thread. */
    void SetMainWindow (juce::DocumentWindow* window, bool visible);

    bool IsWindowVisible() override { return visible.load(); }
    /** Message thread. */
    bool SetWindowVisible (bool visible) override;
    bool HasMainWindow() override { return mainWindow.load() != nullptr; }

private:
    std::atomic<juce::DocumentWindow*> mainWindow { nullptr };
    std::atomic<bool> visible { false };
};
