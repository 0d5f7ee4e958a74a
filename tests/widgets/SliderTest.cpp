// The number input: snapping and clamping, ranges and their decimals, how a
// typed text becomes a value (plain numbers, expressions through the
// evaluator, refused expressions shown), what is notified and when, the
// right-click menu and the layout of the text box and the buttons. The
// mouse and keyboard paths with real events are in tests/widgets/input.
#include "WidgetTestSupport.h"

#include "support/gui/LookFixture.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"

#include <cmath>
#include <limits>

using WidgetTest::Event;
using WidgetTest::RecordingListener;
using WidgetTest::Settle;

namespace
{
class Sliders : public CorvantixTest::LookFixture {};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

/** Commits a text in the text box as Return does. */
void commit (MySlider& slider, const juce::String& text)
{
    // The synchronous notification makes the slider read the text and rewrite the box before this
    // returns, so the tests can check the value and the box right away.
    slider.GetTextBox()->setText (text, juce::sendNotificationSync);
}

/** Counts the core's own notifications. */
struct CoreListener : public MySliderBase::Listener
{
    void SliderValueChanged (MySliderBase*) override { ++changes; }
    void SliderMenuItemSelected (MySliderBase*, int id) override { chosen.push_back (id); }
    int changes = 0;
    std::vector<int> chosen;
};
}

TEST_F (Sliders, NewSliderShowsOneDecimalAndSnapsTypedValues)
{
    MySlider slider;
    EXPECT_EQ (slider.GetMinimum(), -100);
    EXPECT_EQ (slider.GetMaximum(), 100);
    EXPECT_EQ (slider.GetDecimals(), 1);
    EXPECT_EQ (slider.GetDragSpan(), 200);
    EXPECT_EQ (slider.GetTextBox()->getText(), "0.0");
    // The default step is 0.1: 12.34 is 123.4 steps and goes to 123, while 12.36 below is 123.6
    // steps and goes to 124.
    commit (slider, "12.34");
    EXPECT_NEAR (slider.GetValue(), 12.3, 1e-12);
    EXPECT_EQ (slider.GetTextBox()->getText(), "12.3");
    commit (slider, "12.36");
    EXPECT_NEAR (slider.GetValue(), 12.4, 1e-12) << "typed values are rounded to the grid, not cut";
}

TEST_F (Sliders, SnapAndClamp)
{
    MySlider slider;
    // The arguments are minimum, maximum, interval, step and drag span, with an optional default
    // value as the sixth. A 0 for the step or the drag span is replaced as the next checks show.
    slider.SetRange (0, 10, 0.25, 0, 0);
    EXPECT_EQ (slider.GetStep(), 0.25) << "step 0 takes the interval";
    EXPECT_EQ (slider.GetDragSpan(), 10) << "drag span 0 takes the range";
    EXPECT_EQ (slider.GetDecimals(), 2);
    // Each value goes to the nearest multiple of 0.25 and is held to 0 to 10. For example, 3.13 is
    // 12.52 steps, so 13 steps, 3.25, and 0.12 is 0.48 steps, so 0.
    const struct { double in, out; } cases[] = {
        { 3.1, 3.0 }, { 3.13, 3.25 }, { -4, 0 }, { 11, 10 }, { 9.99, 10 }, { 0.12, 0 }, { 0.13, 0.25 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (slider.SnapValue (c.in), c.out) << c.in;

    // The grid counts from zero, whatever the minimum, and a decimal step
    // gives back the decimal value typed.
    slider.SetRange (0.001, 100000, 0.001, 0, 0);
    const struct { double in, out; } fromZero[] = {
        { 750, 750 }, { 750.0004, 750 }, { 123.5, 123.5 }, { 0.0001, 0.001 }, { 88, 88 }, { 333.3336, 333.334 },
    };
    // Exact equality on purpose: the result has to be the very double that the decimal literal
    // gives. A plain 333334 * 0.001 may be off in the last bit. The 0.0001 case snaps to 0 first
    // and is then lifted to the minimum.
    for (const auto& c : fromZero)
        EXPECT_EQ (slider.SnapValue (c.in), c.out) << c.in;
    slider.SetRange (1, 10, 2, 0, 0);
    // 4.9 is 2.45 steps of 2 and goes to 4. Counted from the minimum, the grid would be 1, 3, 5
    // and the answer 5.
    EXPECT_EQ (slider.SnapValue (4.9), 4) << "multiples of the step, not of the step after the minimum";
    // Clamping comes after snapping: 0.4 snaps to 0 and is then raised to 1, which is not a
    // multiple of 2. A limit can thus be a valid value off the grid.
    EXPECT_EQ (slider.SnapValue (0.4), 1) << "clamped to the minimum";

    slider.SetRange (5, 5, 1, 1, 0);
    EXPECT_EQ (slider.SnapValue (9), 5) << "an empty range gives its minimum";
}

TEST_F (Sliders, DecimalsFollowTheInterval)
{
    MySlider slider;
    // The decimals are those needed to write the interval out, at most 7. An interval of 0 means
    // no grid and gets all 7, and 1e-9 is cut down to the same limit.
    const struct { double interval; int decimals; } cases[] = {
        { 0.1, 1 }, { 0.001, 3 }, { 1, 0 }, { 0.25, 2 }, { 0, 7 }, { 5, 0 }, { 1e-9, 7 },
    };
    for (const auto& c : cases)
    {
        // The maximum moves with the interval, so no two of these calls pass the same range and
        // none can be taken for a repeat.
        slider.SetRange (-1000, 1000 + c.interval, c.interval, 1, 1);
        EXPECT_EQ (slider.GetDecimals(), c.decimals) << c.interval;
    }
}

TEST_F (Sliders, LargeValuesKeepEveryDigit)
{
    MySlider slider;
    slider.SetRange (-1000000, 1000000, 0.001, 0.001, 1000000);
    // Nine digits are more than a float can hold, so a float anywhere between the text, the value
    // and the box would show up here.
    commit (slider, "123456.7894");
    EXPECT_NEAR (slider.GetValue(), 123456.789, 1e-9);
    EXPECT_EQ (slider.GetTextBox()->getText(), "123456.789");
    commit (slider, "99999.9996");
    EXPECT_EQ (slider.GetTextBox()->getText(), "100000.000") << "rounded up, not cut";

    slider.SetRange (0, 5000000, 1, 1, 1);
    commit (slider, "2500000.4");
    EXPECT_EQ (slider.GetTextBox()->getText(), "2500000");
    commit (slider, "2500001.5");
    EXPECT_EQ (slider.GetTextBox()->getText(), "2500002");
}

TEST_F (Sliders, RangeChangeKeepsTheOldDefaultWhenTheNumbersAreTheSame)
{
    MySlider slider;
    slider.SetRange (0, 10, 0.1, 0.1, 10, 5);
    // Only the default differs from the call before. The five range numbers are the same, so the
    // call changes nothing and the 7 is dropped; a caller can't replace the default alone this
    // way.
    slider.SetRange (0, 10, 0.1, 0.1, 10, 7);
    EXPECT_EQ (slider.GetDefaultValue(), 5);
    slider.SetValue (8);
    slider.SetRange (0, 4, 0.1, 0.1, 10, 7);
    // The new maximum of 4 makes this a real change, so the default is taken over. It is stored as
    // given, even though 7 lies above the maximum; only the current value is clamped.
    EXPECT_EQ (slider.GetDefaultValue(), 7);
    EXPECT_DOUBLE_EQ (slider.GetValue(), 4) << "the value is clamped into the new range";
}

TEST_F (Sliders, PlainReadingOfTypedText)
{
    MySlider slider;
    slider.SetEvaluateExpressions (false);
    // The plain reading takes a comma for a point, skips spaces and plus signs in front, and stops
    // at the first character that doesn't belong to a number. So 2*3 is 2, 4.5mm is 4.5, and a
    // text without a number is 0. The grid still applies: -3.24 becomes -3.2.
    const struct { const char* text; double value; } cases[] = {
        { "1,5", 1.5 }, { "+ +7", 7 }, { "  -3.24", -3.2 }, { "abc", 0 }, { "2*3", 2 }, { "4.5mm", 4.5 },
    };
    for (const auto& c : cases)
    {
        // No case expects 50, so a text that was ignored and left the old value in place would
        // fail the check.
        slider.SetValue (50);
        commit (slider, c.text);
        EXPECT_NEAR (slider.GetValue(), c.value, 1e-12) << c.text;
    }
}

TEST_F (Sliders, ExpressionsGoThroughTheEvaluator)
{
    MySlider slider;
    slider.SetEvaluateExpressions (true);
    // 2*3 is now 6 where the plain reading gave 2, while the comma and the doubled plus still work
    // as they did there.
    const struct { const char* text; double value; } cases[] = {
        { "2*3", 6 }, { "1,5", 1.5 }, { "+ +7", 7 }, { "(10-4)/4", 1.5 }, { "2^3", 8 },
    };
    for (const auto& c : cases)
    {
        slider.SetValue (50);
        commit (slider, c.text);
        EXPECT_NEAR (slider.GetValue(), c.value, 1e-12) << c.text;
        EXPECT_TRUE (slider.GetShownMessage().isEmpty()) << c.text;
    }
}

TEST_F (Sliders, RefusedExpressionsKeepTheValueAndShowWhy)
{
    RecordingListener listener;
    MySlider slider;
    slider.SetEvaluateExpressions (true);
    slider.SetValue (5);
    slider.SetListener (&listener);
    // The plain reading would take 12 from 12abc. With expressions on there is no such fallback: a
    // text the evaluator refuses is refused as a whole.
    for (const char* text : { "1.2.3", "12abc", "no_such_name" })
    {
        commit (slider, text);
        EXPECT_DOUBLE_EQ (slider.GetValue(), 5) << text;
        EXPECT_EQ (slider.GetTextBox()->getText(), "5.0") << "the box shows the kept value again";
        EXPECT_TRUE (slider.GetShownMessage().isNotEmpty()) << text << ": the error is shown, not swallowed";
    }
    // The message belongs to the last text of the loop, so each error has to replace the one
    // before it.
    EXPECT_TRUE (slider.GetShownMessage().contains ("no_such_name"));
    EXPECT_TRUE (listener.events.empty());
}

TEST_F (Sliders, OnlyTheOperatorsChangesNotify)
{
    RecordingListener listener;
    MySlider slider;
    slider.SetListener (&listener);
    // Values and ranges set by the program stay silent, so a listener that sets the slider in turn
    // does not call itself again.
    slider.SetValue (3);
    slider.SetRange (0, 50, 0.5, 0.5, 50);
    EXPECT_TRUE (listener.events.empty());

    commit (slider, "7.4");
    ASSERT_EQ (listener.events.size(), 1u) << "a committed text notifies before the call returns";
    EXPECT_EQ (listener.events[0].kind, Event::valueDouble);
    EXPECT_EQ (listener.events[0].number, 7.5);
    // The comparison is made after snapping: 7.4 is 14.8 steps of 0.5 and 7.6 is 15.2, so both end
    // at 15 steps, 7.5. Nobody is told, but the box still has to be rewritten, or it would go on
    // showing 7.6.
    commit (slider, "7.6");
    EXPECT_EQ (listener.events.size(), 1u) << "the same value again notifies nobody";
    EXPECT_EQ (slider.GetTextBox()->getText(), "7.5");
}

TEST_F (Sliders, NotANumberShowsDashesAndIsNotSetTwice)
{
    CoreListener core;
    MySlider slider;
    slider.AddListener (&core);
    // The qualified name reaches the core's SetValue, which takes a notification type. The
    // slider's own one, used elsewhere in these tests, takes the value alone and does not notify.
    slider.MySliderBase::SetValue (notANumber, juce::sendNotificationSync);
    EXPECT_EQ (slider.GetTextBox()->getText(), "---");
    EXPECT_EQ (core.changes, 1);
    slider.MySliderBase::SetValue (notANumber, juce::sendNotificationSync);
    // Infinity counts as not a number too. The slider already holds NaN, so neither of these two
    // calls is a change.
    slider.MySliderBase::SetValue (std::numeric_limits<double>::infinity(), juce::sendNotificationSync);
    EXPECT_EQ (core.changes, 1);
    slider.MySliderBase::SetValue (1e300, juce::sendNotificationSync);
    EXPECT_EQ (slider.GetValue(), 100) << "a finite value is clamped";
    EXPECT_EQ (core.changes, 2);
    slider.RemoveListener (&core);
}

TEST_F (Sliders, AsynchronousNotificationArrivesOnTheNextLoopPass)
{
    CoreListener core;
    MySlider slider;
    slider.AddListener (&core);
    slider.MySliderBase::SetValue (4, juce::sendNotificationAsync);
    EXPECT_EQ (core.changes, 0);
    Settle();
    EXPECT_EQ (core.changes, 1);
    slider.RemoveListener (&core);
}

TEST_F (Sliders, MenuOffersTheDefaultAndTheAddedEntries)
{
    RecordingListener listener;
    MySlider slider;
    slider.SetListener (&listener);
    EXPECT_FALSE (slider.ShowPopupMenu()) << "no default value and no entries: no menu";

    slider.SetRange (0, 10, 0.1, 0.1, 10, 2.5);
    slider.SetValue (7);
    // -1 is the menu id of the default value. The value itself changes at once; only the
    // notification waits for the loop.
    slider.PopupMenuResult (-1);
    EXPECT_DOUBLE_EQ (slider.GetValue(), 2.5);
    EXPECT_TRUE (listener.events.empty()) << "the default notifies on the next loop pass";
    Settle();
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].kind, Event::valueDouble);

    slider.AddMenuItem ("Half");
    slider.AddMenuItem ("Full");
    // Added entries are numbered from 1 in the order they were added, so 2 is Full. The listener
    // gets that number as an integer event, which tells it apart from a value change.
    slider.PopupMenuResult (2);
    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_EQ (listener.events[1].kind, Event::valueInt);
    EXPECT_EQ (listener.events[1].number, 2);
    slider.PopupMenuResult (0);
    EXPECT_EQ (listener.events.size(), 2u) << "a dismissed menu does nothing";
}

TEST_F (Sliders, ButtonsStackOrSitSideBySide)
{
    MySlider slider;
    slider.setBounds (0, 0, 150, 40);
    // The buttons take 40 px on the right: a gap of 4, 32 for the buttons and 4 at the edge, which
    // leaves 110 for the box.
    EXPECT_EQ (slider.GetTextBox()->getBounds(), juce::Rectangle<int> (0, 0, 110, 40));
    EXPECT_EQ (slider.GetPlusButton()->getBounds(), juce::Rectangle<int> (114, 0, 32, 20));
    EXPECT_EQ (slider.GetMinusButton()->getBounds(), juce::Rectangle<int> (114, 20, 32, 20));

    // At this height the buttons share the same 32 px side by side, 16 each, with minus on the
    // left. In the stacked layout plus is on top.
    slider.setBounds (0, 0, 150, 22);
    EXPECT_EQ (slider.GetMinusButton()->getBounds(), juce::Rectangle<int> (114, 0, 16, 22));
    EXPECT_EQ (slider.GetPlusButton()->getBounds(), juce::Rectangle<int> (130, 0, 16, 22));

    // 6 px is less than the 40 the buttons need, so the width has to stop at 0 and not turn
    // negative.
    slider.setBounds (0, 0, 6, 22);
    EXPECT_EQ (slider.GetPlusButton()->getWidth(), 0);
}

TEST_F (Sliders, IntegerAndTextReadings)
{
    MySlider slider;
    slider.SetRange (-100, 100, 0.5, 0.5, 0);
    // GetValueInt rounds halves away from zero, to 3 and -3. GetValueText drops zeros at the end,
    // so 2.0 gives 2 although the box would show one decimal.
    const struct { double value; int integer; const char* text; } cases[] = {
        { 2.5, 3, "2.5" }, { -2.5, -3, "-2.5" }, { 2.0, 2, "2" }, { 0, 0, "0" },
    };
    for (const auto& c : cases)
    {
        slider.SetValue (c.value);
        EXPECT_EQ (slider.GetValueInt(), c.integer) << c.value;
        EXPECT_EQ (slider.GetValueText(), c.text) << c.value;
    }
    slider.SetRange (-100, 100, 1, 1, 0);
    // The shown text follows another rule than GetValueInt: the same 2.5 is 2 here and 3 there.
    EXPECT_EQ (slider.GetTextFromValue (2.5), "2") << "ties to even on screen";
    EXPECT_EQ (slider.GetTextFromValue (3.5), "4");
}

TEST_F (Sliders, TripleSliderSharesRangeAndListener)
{
    RecordingListener listener;
    juce::Component page;
    MySlider3 triple;
    page.addAndMakeVisible (triple);
    triple.setBounds (150, 0, 520, 22);
    // Each slider is 110 wide with 24 px in front of it, so the next one starts 134 further on:
    // 24, 158, 292. The triple's own position of 150 does not enter, as the bounds are relative to
    // it.
    EXPECT_EQ (triple.first.getBounds(), juce::Rectangle<int> (24, 0, 110, 22));
    EXPECT_EQ (triple.third.getBounds(), juce::Rectangle<int> (292, 0, 110, 22));
    EXPECT_EQ (triple.second.getName(), "2");
    triple.SetCaptions ("X", "Y", "Z");
    triple.SetRange (0, 10, 1, 1, 0);
    // The range has to be set first, because the values are clamped as they arrive: 20 becomes 10
    // and -3 becomes 0.
    triple.SetValues (1, 20, -3);
    EXPECT_EQ (triple.second.GetValue(), 10);
    EXPECT_EQ (triple.third.GetValue(), 0);
    triple.SetUnitsText ("mm");
    // The units label starts where the third slider ends, 292 + 110 = 402. That is in the triple's
    // coordinates, not in those of the slider it belongs to.
    EXPECT_EQ (triple.third.GetUnitsLabel().getBounds(), juce::Rectangle<int> (402, 0, 110, 22));

    triple.SetListener (&listener);
    commit (triple.second, "4");
    ASSERT_EQ (listener.events.size(), 1u);
    // One listener serves all three sliders, so the sender has to be the slider that changed and
    // not the triple. The cast gives the pointer the base type that the event stores.
    EXPECT_EQ (listener.events[0].sender, static_cast<MyBaseComp*> (&triple.second));
}
