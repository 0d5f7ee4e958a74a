// The colour selector and picker: layout, the model values in HSV and HSLuv,
// clamping of the square and the strip, copy and paste of hexadecimal text.
// What the picker reports while its selector is open stands with the
// real-input tests (input/ColourPickerOpenTest.cpp).
#include "WidgetTestSupport.h"

#include "support/gui/LookFixture.h"
#include "widgets/MyColorPicker.h"

using WidgetTest::Event;
using WidgetTest::RecordingListener;
using WidgetTest::Settle;

namespace
{
// Each test builds its own MyColorSelector without a window, sets a colour through
// SetCurrentColour, the value setters or a key press, and reads it back from the getters. The
// first constructor flag switches the sliders from RGB to HSLuv, the second shows the alpha
// slider. Copy and paste go through the system clipboard, state that outlives a selector, so each
// paste is preceded by its own copy.
class ColourPicker : public CorvantixTest::LookFixture {};

juce::KeyPress ctrl (char c)
{
    // The letter is given both as the key code and as the typed character, so the press carries
    // the plain letter along with the Ctrl modifier.
    return juce::KeyPress (c, juce::ModifierKeys::ctrlModifier, (juce::juce_wchar) c);
}
}

TEST_F (ColourPicker, SelectorLayout)
{
    MyColorSelector selector (false, false);
    selector.setSize (200, 300);
    EXPECT_EQ (selector.GetColorSpace().getBounds(), juce::Rectangle<int> (4, 4, 162, 222));
    EXPECT_EQ (selector.GetHueSelector().getBounds(), juce::Rectangle<int> (170, 4, 26, 222));
    // The rows start at the bottom edge of the colour square, 4 + 222 = 226, and follow every 23
    // pixels: 21 for the slider and 2 between.
    const int rows[] = { 226, 249, 272 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (selector.GetSlider (i).getBounds(), juce::Rectangle<int> (44, rows[i], 150, 21)) << i;
    EXPECT_FALSE (selector.GetSlider (3).isVisible()) << "alpha only with the alpha flag";
    EXPECT_EQ (selector.GetSlider (0).getName(), "Red");

    MyColorSelector hsluv (true, true);
    EXPECT_EQ (hsluv.GetSlider (0).getName(), "Hue");
    EXPECT_EQ (hsluv.GetSlider (2).getName(), "Lightness");
    EXPECT_TRUE (hsluv.GetSlider (3).isVisible());
}

TEST_F (ColourPicker, SquareAndStripClampTheirValues)
{
    MyColorSelector selector (false, false);
    selector.SetCurrentColour (juce::Colours::red, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (selector.GetHue(), 0);
    EXPECT_DOUBLE_EQ (selector.GetSaturation(), 100);
    selector.SetSaturationAndValue (150, -20);
    EXPECT_EQ (selector.GetSaturation(), 100);
    EXPECT_EQ (selector.GetValue(), 0);
    // The clamp above left the value at 0, which is black at any hue, so full value has to come
    // back before hue 120 can give green.
    selector.SetSaturationAndValue (100, 100);
    selector.SetHue (500);
    // The hue stops at the end of the strip and does not wrap round: 500 becomes 360, not 140.
    EXPECT_EQ (selector.GetHue(), 360);
    selector.SetHue (120);
    EXPECT_EQ (selector.GetCurrentColour(), juce::Colour (0xff00ff00));
    selector.SetHue (-10);
    EXPECT_EQ (selector.GetHue(), 0);
}

TEST_F (ColourPicker, CopyAndPasteHexadecimalText)
{
    MyColorSelector plain (false, false);
    plain.SetCurrentColour (juce::Colours::red, juce::dontSendNotification);
    EXPECT_TRUE (plain.keyPressed (ctrl ('c'), &plain));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "ff0000");

    MyColorSelector withAlpha (false, true);
    withAlpha.SetCurrentColour (juce::Colours::red, juce::dontSendNotification);
    withAlpha.keyPressed (ctrl ('c'), &withAlpha);
    // The alpha digits come first, so opaque red reads ff and then ff0000.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "ffff0000");

    const struct { const char* text; bool alpha; juce::uint32 expected; } pastes[] = {
        { "00ff00", false, 0xff00ff00 },     // alpha digits missing: opaque
        { "800000ff", false, 0xff0000ff },   // no alpha shown: made opaque
        { "800000ff", true, 0x800000ff },
    };
    for (const auto& p : pastes)
    {
        MyColorSelector selector (false, p.alpha);
        juce::SystemClipboard::copyTextToClipboard (p.text);
        EXPECT_TRUE (selector.keyPressed (ctrl ('v'), &selector));
        EXPECT_EQ (selector.GetCurrentColour().getARGB(), p.expected) << p.text;
    }
    MyColorSelector selector (false, false);
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress ('c'), &selector)) << "only with Ctrl";
}
