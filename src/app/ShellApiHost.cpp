/*
 * Publishes the main window and its visibility through two atomics; showing or hiding fails
 * without a window and stores what the window then reports.
 */
#include "app/ShellApiHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

void ShellApiHost::SetMainWindow (juce::DocumentWindow* window, bool isVisible)
{
    mainWindow.store (window);
    visible.store (window != nullptr && isVisible);
}

bool ShellApiHost::SetWindowVisible (bool show)
{
    auto* window = mainWindow.load();
    if (window == nullptr)
        return false;
    window->setVisible (show);
    if (show)
        window->toFront (true);
    visible.store (window->isVisible());
    return true;
}
