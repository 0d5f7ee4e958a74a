// The widgets under real input: xdotool types and clicks into windows on the
// X server (xvfb-run), as an operator would. This executable runs as one test
// process that runs alone, so nothing else takes the keyboard focus.
#include "XDo.h"

#include "WidgetTestSupport.h"
#include "support/gui/LookFixture.h"
#include "widgets/DlgCustomBuilder.h"
#include "widgets/DlgCustomWindow.h"
#include "widgets/MyColorPicker.h"
#include "widgets/Comp_Panel_Editor.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cmath>

using WidgetTest::Event;
using WidgetTest::RecordingListener;

namespace
{
/** A window on the desktop holding the widgets under test. */
class TestWindow : public WidgetTest::DesktopPage
{
public:
    // The base class has already shown the window. The extra 200 ms let the X server put it on the
    // screen before xdotool aims at it.
    TestWindow (int w, int h) : DesktopPage (100, 100, w, h) { XDo::Pump (200); }
};

class RealInput : public CorvantixTest::LookFixture
{
protected:
    // The base class sets up first. A failed assertion here makes GoogleTest skip the test body,
    // so a missing xdotool gives one clear message instead of a row of failed clicks.
    void SetUp() override
    {
        LookFixture::SetUp();
        ASSERT_TRUE (XDo::IsAvailable()) << "xdotool is missing: run scripts/setup.sh";
    }
};

/** Clicks into the slider's text box (which starts editing, all selected) and types. */
void typeIntoSlider (MySlider& slider, const juce::String& text, const juce::String& endKey)
{
    // A failed ASSERT returns from this helper only. The calling test carries on with its next
    // check, so one lost click can show up as several failures.
    ASSERT_TRUE (XDo::ClickCentre (*slider.GetTextBox()));
    ASSERT_TRUE (slider.GetTextBox()->isBeingEdited());
    ASSERT_TRUE (XDo::Type (text));
    ASSERT_TRUE (XDo::Key (endKey));
}

// Searches from the newest event backwards and skips the other kinds. Without a double event the
// result is NaN, which equals nothing, so the comparison in the test fails.
double lastDouble (const RecordingListener& l)
{
    for (auto it = l.events.rbegin(); it != l.events.rend(); ++it)
        if (it->kind == Event::valueDouble)
            return it->number;
    return std::nan ("");
}

// The order of the items fixes the indices used by GetItem and in the returned values: 0 is the
// diameter, 1 the side, 2 the feed.
Interpreter::DlgDataCls::Definition probeDialog()
{
    Interpreter::DlgDataCls data;
    data.DefineHeader ("Probe hole,w=320");
    data.DefineItem ("Diameter,def=20,min=0,max=500,dec=2", L"", nullptr);
    data.DefineItem ("Side|Left|Right,typ=checkbox,def=1", L"", nullptr);
    data.DefineItem ("Feed,def=100,min=1,max=50000,dec=1", L"", nullptr);
    return data.GetDefinition();
}

// Collects each item's default in item order; for the probe dialog that is 20, 1 and 100.
std::vector<double> startValues (const Interpreter::DlgDataCls::Definition& d)
{
    std::vector<double> v;
    for (const auto& item : d.items)
        v.push_back (item.def);
    return v;
}
}

TEST_F (RealInput, SliderTakesTypedValuesExpressionsAndKeys)
{
    TestWindow window (420, 80);
    MySlider slider;
    RecordingListener listener;
    slider.SetListener (&listener);
    slider.SetEvaluateExpressions (true);
    window.addAndMakeVisible (slider);
    slider.setBounds (150, 20, 150, 22);

    // No range has been set, so the slider's defaults apply: 12.34 is rounded to one decimal, and
    // value, text and notification must all agree on 12.3.
    typeIntoSlider (slider, "12.34", "Return");
    EXPECT_NEAR (slider.GetValue(), 12.3, 1e-9);
    EXPECT_EQ (slider.GetTextBox()->getText(), "12.3");
    EXPECT_NEAR (lastDouble (listener), 12.3, 1e-9);

    typeIntoSlider (slider, "2*3", "Return");
    EXPECT_DOUBLE_EQ (slider.GetValue(), 6);
    EXPECT_EQ (slider.GetTextBox()->getText(), "6.0");

    // Counts events of every kind, so the comparisons below also catch an unwanted notification
    // that is not a double. The same count serves for Escape and for the refused expression.
    const auto events = listener.events.size();
    typeIntoSlider (slider, "99", "Escape");
    EXPECT_DOUBLE_EQ (slider.GetValue(), 6) << "Escape discards what was typed";
    EXPECT_EQ (slider.GetTextBox()->getText(), "6.0");
    EXPECT_EQ (listener.events.size(), events);

    typeIntoSlider (slider, "1.2.3", "Return");
    EXPECT_DOUBLE_EQ (slider.GetValue(), 6) << "a refused expression keeps the value";
    EXPECT_TRUE (slider.GetShownMessage().isNotEmpty()) << "and says why";
    EXPECT_EQ (listener.events.size(), events);

    slider.SetEvaluateExpressions (false);
    typeIntoSlider (slider, "2*3", "Return");
    EXPECT_DOUBLE_EQ (slider.GetValue(), 2) << "without expressions the leading number counts";
}

TEST_F (RealInput, SliderStepsSnapsAndDragsWithTheButtons)
{
    TestWindow window (420, 80);
    MySlider slider;
    RecordingListener listener;
    slider.SetListener (&listener);
    window.addAndMakeVisible (slider);
    slider.setBounds (150, 20, 150, 40); // high enough for stacked buttons
    // Limits 0 and 20, a step and a grid of 0.5, and 10 as the change that a full drag of 250 px
    // makes.
    slider.SetRange (0, 20, 0.5, 0.5, 10);
    slider.SetValue (6);

    ASSERT_TRUE (XDo::ClickCentre (*slider.GetPlusButton()));
    EXPECT_DOUBLE_EQ (slider.GetValue(), 6.5);
    EXPECT_DOUBLE_EQ (lastDouble (listener), 6.5) << "a step notifies before the click returns";
    ASSERT_TRUE (XDo::ClickCentre (*slider.GetMinusButton()));
    ASSERT_TRUE (XDo::ClickCentre (*slider.GetMinusButton()));
    EXPECT_DOUBLE_EQ (slider.GetValue(), 5.5);
    ASSERT_TRUE (XDo::ClickWith ("shift", *slider.GetPlusButton(), slider.GetPlusButton()->getLocalBounds().getCentre()));
    EXPECT_DOUBLE_EQ (slider.GetValue(), 5.5) << "a Shift-click does not step";

    // 3.3 lies between 3.0 and 3.5 and is nearer to the upper one.
    typeIntoSlider (slider, "3.3", "Return");
    EXPECT_DOUBLE_EQ (slider.GetValue(), 3.5) << "snapped to the half grid";
    typeIntoSlider (slider, "42", "Return");
    EXPECT_DOUBLE_EQ (slider.GetValue(), 20) << "clamped to the range";

    // Dragging up on the buttons: after 5 px the drag starts, then 125 px of a
    // 250 px full drag change the value by half the drag span.
    slider.SetValue (4);
    // Up is negative y. The 130 px are sent as 26 moves of 5 px, so the slider sees a gradual
    // movement and not one jump.
    ASSERT_TRUE (XDo::Drag (*slider.GetPlusButton(), { 10, 10 }, 0, -130));
    // Half of the span of 10 added to 4 gives 9. One grid step of tolerance allows for where the
    // drag is taken to begin.
    EXPECT_NEAR (slider.GetValue(), 4 + 125.0 / 250.0 * 10, 0.5 + 1e-9);
    EXPECT_GT (slider.GetValue(), 8);
    const double afterDrag = slider.GetValue();
    EXPECT_DOUBLE_EQ (lastDouble (listener), afterDrag);

    // On a grid of 0.01 the typed 12345.678 must become 12345.68; cutting it off would give
    // 12345.67.
    slider.SetRange (0, 100000, 0.01, 0.01, 100000);
    typeIntoSlider (slider, "12345.678", "Return");
    EXPECT_NEAR (slider.GetValue(), 12345.68, 1e-6) << "large values are rounded, not cut";
    EXPECT_EQ (slider.GetTextBox()->getText(), "12345.68");
}

TEST_F (RealInput, ProgramDialogReturnsTheTypedValuesOrCancel)
{
    const auto definition = probeDialog();
    // -1 is neither the result for OK (2) nor the one for cancelling (1), so it shows that the
    // callback has not run. Both variables are declared outside the blocks below because the
    // callback writes to them and they are checked after the window is gone.
    int result = -1;
    std::vector<double> values;
    auto finished = [&] (int r, const std::vector<double>& v)
    {
        result = r;
        values = v;
    };

    {
        DlgCustomWindow window (DlgCustomBuilder::Build (definition, startValues (definition), nullptr), finished);
        auto& dialog = window.GetDialog();
        XDo::Pump (300);
        auto* diameter = dynamic_cast<MySlider*> (dialog.GetItem (0));
        auto* side = dynamic_cast<MyRadioButton*> (dialog.GetItem (1));
        auto* feed = dynamic_cast<MySlider*> (dialog.GetItem (2));
        // A cast gives null when the item is of another type, and the lines below dereference all
        // three.
        ASSERT_TRUE (diameter != nullptr && side != nullptr && feed != nullptr);

        typeIntoSlider (*diameter, "12.345", "Return");
        // Buttons are indexed from 0 but the returned choice counts from 1, so button 1 comes back
        // as the value 2.
        ASSERT_TRUE (XDo::ClickCentre (*side->GetButton (1)));
        // Expressions work in the dialog's sliders without being switched on here: 1200*10 gives
        // 12000, which is within the maximum of 50000.
        typeIntoSlider (*feed, "1200*10", "Return");
        ASSERT_TRUE (XDo::ClickCentre (dialog.GetOkButton()));
        EXPECT_FALSE (window.IsOpen());
    }
    EXPECT_EQ (result, 2);
    ASSERT_EQ (values.size(), 3u);
    EXPECT_NEAR (values[0], 12.35, 1e-9);
    EXPECT_EQ (values[1], 2) << "the second choice";
    EXPECT_NEAR (values[2], 12000, 1e-9);

    for (const bool byKey : { true, false })
    {
        // Without this reset the second pass would succeed on the 1 left by the first, even if its
        // callback never ran.
        result = -1;
        DlgCustomWindow window (DlgCustomBuilder::Build (definition, startValues (definition), nullptr), finished);
        auto& dialog = window.GetDialog();
        XDo::Pump (300);
        if (byKey)
        {
            // The click near the bottom left corner gives the window the keyboard before Escape is
            // sent.
            ASSERT_TRUE (XDo::Click (dialog, { 5, dialog.getHeight() - 5 }));
            ASSERT_TRUE (XDo::Key ("Escape"));
        }
        else
        {
            ASSERT_TRUE (XDo::ClickCentre (dialog.GetCancelButton()));
        }
        XDo::Pump (200);
        EXPECT_FALSE (window.IsOpen()) << (byKey ? "Escape" : "Cancel");
        EXPECT_EQ (result, 1) << (byKey ? "Escape" : "Cancel");
    }
}

TEST_F (RealInput, ColourPickerReportsTheColoursChosen)
{
    TestWindow window (420, 80);
    MyColorPicker picker (MyColorPicker::sideBelow);
    RecordingListener listener;
    picker.SetListener (&listener);
    window.addAndMakeVisible (picker);
    picker.setBounds (150, 20, 190, 22);
    picker.SetColour (0xff102030u);

    ASSERT_TRUE (XDo::ClickCentre (picker.GetStarButton()));
    auto* selector = picker.GetOpenSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->GetSlider (0).getName(), "Red");
    ASSERT_FALSE (listener.events.empty());
    // The listener receives the colour as a signed int and stores it as a double, so 0xff102030
    // arrives as -15720400. The cast through int32_t restores the bits; converting a negative
    // double straight to unsigned is undefined.
    EXPECT_EQ ((juce::uint32) (int32_t) listener.events.back().number, 0xff102030u) << "heard at opening";

    // Type into the red slider's text box.
    auto& red = selector->GetSlider (0);
    juce::Label* box = nullptr;
    // The text box is reached as a Label among the slider's direct children.
    for (auto* child : red.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*box));
    ASSERT_TRUE (XDo::Key ("ctrl+a"));
    ASSERT_TRUE (XDo::Type ("255"));
    ASSERT_TRUE (XDo::Key ("Return"));
    // Only the red byte changes, from 10 to ff; alpha, green and blue keep their values.
    EXPECT_EQ ((juce::uint32) (int32_t) listener.events.back().number, 0xffff2030u);

    // A click in the square's top right corner: full saturation and value at the hue.
    auto& square = selector->GetColorSpace();
    // 7 px inside both edges must still give the full 100 for saturation and value, as the checks
    // below require. Red stays the strongest channel at this hue and so reaches 255.
    ASSERT_TRUE (XDo::Click (square, { square.getWidth() - 7, 7 }));
    const auto chosen = juce::Colour ((juce::uint32) (int32_t) listener.events.back().number);
    EXPECT_EQ (chosen.getRed(), 255);
    EXPECT_EQ (chosen.getAlpha(), 255);
    EXPECT_NEAR (selector->GetSaturation(), 100, 1e-9);
    EXPECT_NEAR (selector->GetValue(), 100, 1e-9);

    const auto before = listener.events.size();
    ASSERT_TRUE (XDo::Key ("Escape"));
    XDo::Pump (200);
    EXPECT_EQ (picker.GetOpenSelector(), nullptr) << "Escape closes the bubble";
    ASSERT_EQ (listener.events.size(), before + 1) << "and the final colour is reported once more";
    EXPECT_EQ (juce::Colour ((juce::uint32) (int32_t) listener.events.back().number), chosen);
    EXPECT_EQ (picker.GetColour(), chosen);
}

TEST_F (RealInput, PanelEditorCommitsOnReturnAndClosesOnEscape)
{
    MySettings.enableExprEval = 1;
    TestWindow window (420, 120);
    struct Changes : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;

    auto editor = std::make_unique<Comp_Panel_Editor> (0, 669, "To Value", "10.000", true);
    // The box takes ownership of the editor below, so the plain pointer is fetched before the
    // move. It is valid only while the box is open and must not be used after Escape.
    auto* e = editor.get();
    e->addChangeListener (&changes);
    // Without a parent component the box goes on the desktop, which is why the target area is
    // given in screen coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (editor), window.getScreenBounds(), nullptr);
    // Becomes null when the box is deleted, so the last check can ask whether it is gone without
    // touching a dead object.
    juce::Component::SafePointer<juce::CallOutBox> open (&box);
    XDo::Pump (300);
    ASSERT_TRUE (XDo::ClickCentre (e->GetEditor()));
    ASSERT_TRUE (XDo::Key ("ctrl+a"));
    ASSERT_TRUE (XDo::Type ("=-1.5a"));
    EXPECT_EQ (e->GetText(), "=-1.5") << "the letter is refused";
    ASSERT_TRUE (XDo::Key ("shift+Return"));
    // Change messages are delivered through the message loop. Without running it, a count of 0
    // could just mean that the message is still waiting.
    XDo::Pump (100);
    EXPECT_EQ (changes.count, 0) << "Return with Shift does nothing";
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (100);
    EXPECT_EQ (changes.count, 1) << "Return alone sends exactly one change message";
    ASSERT_TRUE (XDo::Key ("Escape"));
    XDo::Pump (300);
    EXPECT_EQ (open.getComponent(), nullptr) << "Escape closes the call-out box";
}
