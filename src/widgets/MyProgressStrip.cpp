/*
 * Keeps a copy of the owner's value and draws from that copy, so a change appears only after
 * Refresh. Refresh and visibility changes both go through updateTimer, which animates only a
 * visible strip whose value is 1 or more.
 */
#include "widgets/MyProgressStrip.h"

#include "shell/look/MyLookAndFeel.h"

namespace
{
/** How often moving stripes are drawn afresh. */
constexpr int stripeFrameMs = 30;
}

void MyProgressStrip::Refresh()
{
    const double value = source;
    if (value == shown)
        return;
    shown = value;
    repaint();
    updateTimer();
}

void MyProgressStrip::SetText (const juce::String& newText)
{
    // While the percentage shows, even an equal text must pass, since an empty one has to replace
    // the percentage.
    if (newText == text && ! showPercentage)
        return;
    showPercentage = false;
    text = newText;
    repaint();
}

void MyProgressStrip::paint (juce::Graphics& g)
{
    // A value of 0.456 gives 46%; values outside 0 to 1 give no percentage.
    const juce::String shownText = ! showPercentage ? text
                                 : shown >= 0.0 && shown <= 1.0 ? juce::String (juce::roundToInt (shown * 100.0)) + "%"
                                                                : juce::String();
    if (auto* look = dynamic_cast<MyLookAndFeel*> (&getLookAndFeel()))
    {
        look->DrawProgress (g, getWidth(), getHeight(), shown, shownText);
        return;
    }
    // Another look and feel: the share as a plain bar, and the text.
    if (shown > 0.0)
    {
        g.setColour (findColour (juce::ProgressBar::foregroundColourId));
        // The cap keeps values above 1 from drawing past the full width.
        g.fillRect (getLocalBounds().withWidth (juce::roundToInt (getWidth() * juce::jmin (1.0, shown))));
    }
    g.setColour (findColour (juce::Label::textColourId));
    g.drawText (shownText, getLocalBounds(), juce::Justification::centred, false);
}

void MyProgressStrip::timerCallback()
{
    repaint();
}

void MyProgressStrip::visibilityChanged()
{
    updateTimer();
}

void MyProgressStrip::updateTimer()
{
    if (isVisible() && shown >= 1.0)
    {
        // Starting a running timer again would restart its interval and delay the next frame.
        if (! isTimerRunning())
            startTimer (stripeFrameMs);
    }
    else
    {
        stopTimer();
    }
}
