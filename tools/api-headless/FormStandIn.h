#pragma once

#include "globals/MyGlobalsCls.h"

#include <juce_core/juce_core.h>

namespace Headless
{
/** The main form of a run without a window: it keeps the status and the
    progress so that they can be read back, and is never busy. */
class FormStandIn : public MyGlobalsCls::UIHost
{
public:
    void LogUpdated() override {}
    void SetLockOverlay (bool) override {}
    bool IsModalBusy() override { return false; }
    void SetStatusText (const juce::String&, juce::WaitableEvent* done) override
    {
        if (done != nullptr)
            done->signal();
    }
    void SetProgressText (const juce::String&) override {}
    void SetProgress (double value) override { progress = value; }
    double* GetProgressValue() override { return &progress; }
    void RefreshMainWindow() override {}

private:
    double progress = 0.0;
};
} // namespace Headless
