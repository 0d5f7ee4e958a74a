#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A progress bar over a value its owner keeps (0 to 1 a share done, 1 or
    more an open-ended task shown as moving stripes, 0 or less nothing), with
    the share in percent on it until a text is set, drawn by the look and
    feel as the framework's bars are. The
    framework's bar reads its value 33 times a second for as long as it is
    shown; this one reads it when told (Refresh) and repaints only when the
    value or the text changed, and its timer runs only while stripes move. */
class MyProgressStrip : public juce::Component, private juce::Timer
{
public:
    explicit MyProgressStrip (const double& value) : source (value) {}

    /** Reads the value again, repainting when it changed. */
    void Refresh();
    void SetText (const juce::String& text);
    juce::String GetText() const { return text; }
    double GetShownValue() const noexcept { return shown; }
    /** The stripes are moving: the strip repaints itself on its timer. */
    bool IsMoving() const { return isTimerRunning(); }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void visibilityChanged() override;
    void updateTimer();

    const double& source;
    double shown = 0.0;
    juce::String text;
    bool showPercentage = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyProgressStrip)
};
