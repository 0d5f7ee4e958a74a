// The colour selector and picker: layout, the model values in HSV and HSLuv,
// clamping of the square and the strip, copy and paste of hexadecimal text,
// opaque colours without alpha, and what the picker reports while the
// selector is open and when it closes.
#include "WidgetTestSupport.h"

#include "support/gui/LookFixture.h"
#include "widgets/MyColorPicker.h"
#include "widgets/MyImage.h"

using WidgetTest::Event;
using WidgetTest::RecordingListener;
using WidgetTest::Settle;

namespace
{
class ColourPicker : public CorvantixTest::LookFixture {};

juce::KeyPress ctrl (char c)
{
    return juce::KeyPress (c, juce::ModifierKeys::ctrlModifier, (juce::juce_wchar) c);
}
}

TEST_F (ColourPicker, SelectorLayout)
{
    MyColorSelector selector (false, false);
    selector.setSize (200, 300);
    EXPECT_EQ (selector.GetColorSpace().getBounds(), juce::Rectangle<int> (4, 4, 162, 222));
    EXPECT_EQ (selector.GetHueSelector().getBounds(), juce::Rectangle<int> (170, 4, 26, 222));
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
    selector.SetSaturationAndValue (100, 100);
    selector.SetHue (500);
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

TEST_F (ColourPicker, PickerReportsWhileOpenAndOnceMoreWhenClosing)
{
    RecordingListener listener;
    WidgetTest::DesktopPage page (100, 100, 400, 100);
    MyColorPicker picker;
    page.addAndMakeVisible (picker);
    picker.setBounds (150, 10, 190, 22);
    EXPECT_EQ (picker.GetStarButton().getBounds(), juce::Rectangle<int> (160, 0, 30, 22));
    picker.SetListener (&listener);
    picker.SetColour (0xff336699u);
    EXPECT_TRUE (listener.events.empty()) << "SetColour notifies nobody";

    picker.ShowSelector (picker.GetStarButton().getScreenBounds(), MyColorPicker::sideBelow);
    ASSERT_NE (picker.GetOpenSelector(), nullptr);
    EXPECT_FALSE (picker.GetOpenSelector()->IsHsluv()) << "HSLuv needs the host's consent";
    Settle();
    ASSERT_EQ (listener.events.size(), 1u) << "the colour is heard once at opening";
    EXPECT_EQ ((juce::uint32) (int32_t) listener.events[0].number, 0xff336699u);
    EXPECT_GE (picker.GetOpenBox()->getY(), picker.GetStarButton().getScreenBounds().getCentreY())
        << "below the button";

    picker.GetOpenSelector()->SetCurrentColour (juce::Colour (0x80ff8000), juce::sendNotificationSync);
    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_EQ ((juce::uint32) (int32_t) listener.events[1].number, 0xffff8000u) << "opaque without alpha";
    EXPECT_EQ (picker.GetColour(), juce::Colour (0xffff8000));

    picker.GetOpenBox()->dismiss();
    Settle();
    EXPECT_EQ (picker.GetOpenSelector(), nullptr);
    ASSERT_EQ (listener.events.size(), 3u) << "the final colour once more";
    EXPECT_EQ ((juce::uint32) (int32_t) listener.events[2].number, 0xffff8000u);
}

TEST_F (ColourPicker, PicksFromAPictureOnlyWhenAllowed)
{
    juce::Image picture (juce::Image::ARGB, 40, 40, true);
    picture.clear (picture.getBounds(), juce::Colour (0x8000c000));
    WidgetTest::DesktopPage page (100, 300, 400, 100);
    MyImage image ("Preview", picture);
    page.addAndMakeVisible (image);
    image.setBounds (10, 10, 40, 40);
    MyColorPicker picker;
    page.addAndMakeVisible (picker);
    picker.setBounds (150, 10, 190, 22);
    Settle();
    const auto at = image.localPointToGlobal (juce::Point<int> (20, 20));
    ASSERT_EQ (juce::Desktop::getInstance().findComponentAt (at), &image);

    for (const bool allowed : { false, true })
    {
        picker.SetColour (0xff000000u);
        picker.SetPickFromImage (allowed);
        picker.ShowSelector (picker.GetStarButton().getScreenBounds(), MyColorPicker::sideBelow);
        const auto onPage = page.getLocalPoint (nullptr, at).toFloat();
        const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), onPage,
                                             juce::ModifierKeys::shiftModifier, 0, 0, 0, 0, 0, &page, &page,
                                             juce::Time::getCurrentTime(), onPage, juce::Time::getCurrentTime(),
                                             1, false);
        picker.mouseMove (event);
        const auto picked = picker.GetOpenSelector()->GetCurrentColour();
        EXPECT_EQ (picked.getAlpha(), 0xff) << "the picture's half-transparent green, made opaque";
        EXPECT_NEAR (picked.getGreen(), allowed ? 0xc0 : 0, 1) << allowed; // premultiplied pixels round
        picker.GetOpenBox()->dismiss();
        Settle();
    }
}
