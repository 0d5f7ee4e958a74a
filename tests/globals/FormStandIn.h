#pragma once

#include "globals/MyGlobalsCls.h"

#include <juce_core/juce_core.h>

namespace CorvantixTest
{
/** A main form that is never busy and keeps the status and progress it is
    given, so that the interface counts as ready without a window. */
class FormStandIn : public MyGlobalsCls::UIHost
{
public:
    void LogUpdated() override {}
    void SetLockOverlay (bool) override {}
    bool IsModalBusy() override { return false; }
    void SetStatusText (const juce::String& text, juce::WaitableEvent* done) override
    {
        status = text;
        if (done != nullptr)
            done->signal();
    }
    void SetProgressText (const juce::String&) override {}
    void SetProgress (double value) override { progress = value; }
    double* GetProgressValue() override { return &progress; }
    void RefreshMainWindow() override {}

    juce::String status;
    double progress = 0.0;
};
} // namespace CorvantixTest
