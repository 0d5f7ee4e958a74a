// The progress strip of the main window: it shows what it last read of its
// value, the share in percent until a text is set, and keeps a timer only
// while the stripes of an open-ended task move.
#include "WidgetTestSupport.h"

#include "support/gui/LookFixture.h"
#include "widgets/MyProgressStrip.h"

namespace
{
class ProgressStrip : public CorvantixTest::LookFixture
{
protected:
    /** What the look draws for a bar of the strip's size. */
    juce::Image drawn (int width, int height, double progress, const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        look.DrawProgress (g, width, height, progress, text);
        return image;
    }

    static bool same (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
};

/** The strip as drawn, without the component's own background. */
juce::Image snapshot (MyProgressStrip& strip)
{
    return strip.createComponentSnapshot (strip.getLocalBounds(), false);
}
}

TEST_F (ProgressStrip, ShowsWhatItLastReadAndThePercentUntilATextIsSet)
{
    double value = 0.0;
    MyProgressStrip strip (value);
    strip.setBounds (0, 0, 160, 20);
    strip.setVisible (true);

    value = 0.5;
    EXPECT_EQ (strip.GetShownValue(), 0.0) << "the value is read when the strip is told";
    strip.Refresh();
    EXPECT_EQ (strip.GetShownValue(), 0.5);
    EXPECT_TRUE (same (snapshot (strip), drawn (160, 20, 0.5, "50%")));

    strip.SetText ("12:30 left");
    EXPECT_TRUE (same (snapshot (strip), drawn (160, 20, 0.5, "12:30 left")));
    strip.SetText ({});
    EXPECT_TRUE (same (snapshot (strip), drawn (160, 20, 0.5, {}))) << "an empty text shows no percent either";
}

TEST_F (ProgressStrip, ItsTimerRunsOnlyWhileStripesMove)
{
    double value = 0.0;
    MyProgressStrip strip (value);
    strip.setVisible (true);
    const struct
    {
        double value;
        bool visible, moving;
    } steps[] = {
        { 0.0, true, false },  { 0.4, true, false },  { 100.0, true, true }, { 100.0, false, false },
        { 100.0, true, true }, { 1.0, true, true },   { 0.0, true, false },  { 0.999, true, false },
    };
    for (const auto& step : steps)
    {
        value = step.value;
        strip.setVisible (step.visible);
        strip.Refresh();
        EXPECT_EQ (strip.IsMoving(), step.moving) << "at " << step.value << (step.visible ? " shown" : " hidden");
    }
}
