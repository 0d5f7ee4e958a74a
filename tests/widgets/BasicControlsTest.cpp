// The widget base and the basic controls: captions and names, labels that
// follow their control, what each widget reports to its listener (only the
// operator's edits), the button group's layout and grouping, the address
// fields' clamping and the multi-line field's limit marking. Edits are made
// as the framework delivers them (text inserted at the caret, clicks
// triggered on the buttons); tests/widgets/input types them for real.
#include "WidgetTestSupport.h"

#include "support/gui/LookFixture.h"
#include "widgets/MyButton.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyIPComponent.h"
#include "widgets/MyLabel.h"
#include "widgets/MyMACComponent.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorV.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextEditor.h"
#include "widgets/MyTextMulti.h"

using WidgetTest::Event;
using WidgetTest::RecordingListener;
using WidgetTest::Settle;

namespace
{
// Adds nothing to LookFixture. TEST_F takes its suite name from the fixture class, so a class of
// its own names this suite.
class BasicControls : public CorvantixTest::LookFixture {};

/** Types text into an editor as a keystroke does: at the caret; the editor
    posts its change notification, which the loop then delivers. */
void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    // Inserting replaces a selection if there is one, so after selectAll an empty text deletes the
    // whole content.
    editor.insertTextAtCaret (text);
    Settle();
}
}

TEST_F (BasicControls, NewWidgetsHaveTheBaseDefaultsAndNotifyNobody)
{
    MyTextEditor editor;
    EXPECT_EQ (editor.preferredWidth, 0);
    EXPECT_EQ (editor.preferredHeight, 22);
    EXPECT_EQ (editor.tag, -1);
    EXPECT_TRUE (editor.GetCaption().isEmpty());
    EXPECT_TRUE (editor.GetUnitsText().isEmpty());
    EXPECT_EQ (editor.GetListener(), nullptr);
    // The change is delivered while the listener is still null, which covers an edit that has
    // nobody to report to.
    typeInto (editor, "12");
    EXPECT_EQ (editor.getText(), "12") << "without a listener the edit still reaches the control";

    MySeparatorV separator;
    EXPECT_EQ (separator.preferredWidth, 8);
}

TEST_F (BasicControls, FirstCaptionNamesLabelAndControlLaterCaptionsDoNot)
{
    // Declared before the combo and so destroyed after it: the combo leaves a parent that still
    // exists.
    juce::Component page;
    page.setSize (400, 100);
    MyComboBox combo;
    page.addAndMakeVisible (combo);
    combo.setBounds (150, 10, 200, 22);

    combo.SetCaption ("Port: ");
    EXPECT_EQ (combo.GetCaption(), "Port: ");
    // The name is the caption without its trailing colon and space, so "Port: " gives "Port",
    // while GetCaption returns the text unchanged.
    EXPECT_EQ (combo.GetCaptionLabel().getName(), "Port");
    EXPECT_EQ (combo.getName(), "Port");

    combo.SetCaption ("Device");
    EXPECT_EQ (combo.GetCaption(), "Device");
    EXPECT_EQ (combo.GetCaptionLabel().getName(), "Port");
    EXPECT_EQ (combo.getName(), "Port");

    // The attached caption ends where the control starts and never overlaps it.
    auto& caption = combo.GetCaptionLabel();
    // An attached label lives in its control's parent, so its bounds are in page coordinates and
    // can be compared with the combo's x of 150.
    EXPECT_EQ (caption.getParentComponent(), &page);
    EXPECT_EQ (caption.getRight(), 150);
    EXPECT_EQ (caption.getY(), 10);
    combo.SetCaption (juce::String::repeatedString ("Very long caption ", 20));
    // Only 60 pixels are left of the combo now, so the long caption is cut to x 0 and width 60
    // instead of starting at a negative x.
    combo.setBounds (60, 10, 200, 22);
    EXPECT_EQ (caption.getX(), 0);
    EXPECT_EQ (caption.getWidth(), 60);
}

TEST_F (BasicControls, HidingAWidgetHidesItsLabels)
{
    juce::Component page;
    MyComboBox combo;
    page.addAndMakeVisible (combo);
    // This makes the units label visible, so the check after hiding the combo fails unless the
    // combo passes its own visibility on.
    page.addAndMakeVisible (combo.GetUnitsLabel());
    combo.setVisible (false);
    // isVisible reads the component's own flag and not its parents', so the page needs no window
    // and need not be shown.
    EXPECT_FALSE (combo.GetCaptionLabel().isVisible());
    EXPECT_FALSE (combo.GetUnitsLabel().isVisible()) << "the units label, which is not attached, too";
    combo.setVisible (true);
    EXPECT_TRUE (combo.GetUnitsLabel().isVisible());
}

TEST_F (BasicControls, TextFieldsReportEditsNotTheirSetters)
{
    RecordingListener listener;
    MyTextEditor editor;
    editor.SetListener (&listener);
    editor.SetText ("set by the page");
    EXPECT_TRUE (listener.events.empty());
    // The caret is put at the end explicitly because the expected text has the "!" appended to
    // what SetText wrote.
    editor.setCaretPosition (editor.getTotalNumChars());
    typeInto (editor, "!");
    // The exact count also covers a late report: one posted by SetText would be delivered in
    // typeInto's Settle and make two events.
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].kind, Event::textChange);
    EXPECT_EQ (listener.events[0].text, "set by the page!");
    EXPECT_EQ (listener.events[0].sender, &editor);
}

TEST_F (BasicControls, ComboBoxNotifiesOnlyWhenAsked)
{
    RecordingListener listener;
    MyComboBox combo;
    combo.addItem ("USB", 1);
    combo.addItem ("Network", 2);
    combo.SetListener (&listener);
    combo.SetSelectedId (2);
    // Lets the message loop run first, as a notification that was merely posted would not be in
    // the list yet.
    Settle();
    EXPECT_TRUE (listener.events.empty());
    EXPECT_EQ (combo.GetSelectedId(), 2);
    // A synchronous notification arrives before the call returns, so no Settle is needed. The
    // event's number is the selected item's id, not its index.
    combo.SetSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].kind, Event::valueInt);
    EXPECT_EQ (listener.events[0].number, 1);
}

TEST_F (BasicControls, ButtonGroupFlowsInRowsAndOneColumn)
{
    MyRadioButton flow;
    auto* a = flow.AddButton ("A", false, false, 60);
    auto* b = flow.AddButton ("B", false, false, 60);
    auto* c = flow.AddButton ("\\C", false, false, 60);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 0, 60, 22));
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (60, 0, 60, 22));
    // A and B take up the first row (60 + 60 = 120 wide), so C starts the next one at y 22. The
    // preferred size is that of both rows, 120 by 44.
    EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (0, 22, 60, 22));
    EXPECT_EQ (c->getButtonText(), "C") << "leading backslashes are not shown";
    EXPECT_EQ (flow.preferredWidth, 120);
    EXPECT_EQ (flow.preferredHeight, 44);

    MyRadioButton column;
    column.SetOneColumn (true);
    column.AddButton ("X", false, false, 10);
    auto* y = column.AddButton ("Y", false, false, 80);
    EXPECT_EQ (y->getBounds(), juce::Rectangle<int> (0, 22, 80, 22));
    EXPECT_EQ (column.GetButton (0)->getWidth(), 24) << "never narrower than 24";
    // The widest button decides: X was raised from 10 to 24, Y is 80, so the column is 80 wide and
    // two rows of 22 high.
    EXPECT_EQ (column.preferredWidth, 80);
    EXPECT_EQ (column.preferredHeight, 44);

    column.Clear();
    EXPECT_EQ (column.GetCount(), 0);
    EXPECT_EQ (column.preferredHeight, 44) << "Clear keeps the preferred size";
    // The layout starts again at the top although the preferred height is still 44; Z would
    // otherwise land below the removed rows.
    EXPECT_EQ (column.AddButton ("Z", false, false, 30)->getY(), 0);
}

TEST_F (BasicControls, ButtonGroupIndexesOutOfRangeAreHarmless)
{
    MyRadioButton group;
    // The second argument is the initial state, the third asks for a radio button. A starts on and
    // stands alone, so it can be switched off again below.
    group.AddButton ("A", true, false, 60);
    group.SetToggleState (5, true);
    group.SetToggleState (-1, true);
    EXPECT_EQ (group.GetToggleState (7), 0);
    EXPECT_EQ (group.GetButtonText (7), "");
    // Neither setter call touched A: an index past the end or below zero is ignored, and the
    // getters answer 0 or an empty text.
    EXPECT_EQ (group.GetSelectedIndex(), 0);
    group.SetToggleState (0, false);
    EXPECT_EQ (group.GetSelectedIndex(), -1);
}

TEST_F (BasicControls, RadioGroupFormsFromTwoButtonsAndReportsOffThenOn)
{
    RecordingListener listener;
    MyRadioButton group;
    group.SetListener (&listener);
    auto* a = group.AddButton ("A", true, true, 60);
    EXPECT_EQ (a->getRadioGroupId(), 0) << "a single radio button is an independent check box";
    auto* b = group.AddButton ("B", true, true, 60);
    // A's group id changes when B is added, from 0, which means no group to the framework, to the
    // id both then share.
    EXPECT_NE (a->getRadioGroupId(), 0);
    EXPECT_EQ (a->getRadioGroupId(), b->getRadioGroupId());
    EXPECT_FALSE (a->getToggleState()) << "of buttons added as on only the last stays on";
    EXPECT_TRUE (b->getToggleState());
    EXPECT_TRUE (listener.events.empty()) << "adding buttons notifies nobody";

    a->triggerClick();
    Settle();
    // B (index 1) reports 0 before A (index 0) reports 1, so between the two events a listener has
    // been told of no button that is on. The whole list is compared, so an event left over from
    // adding the buttons would fail here too.
    const std::vector<Event> expected = {
        { Event::toggle, &group, 0, {}, 1, 0, 2 },
        { Event::toggle, &group, 0, {}, 0, 1, 2 },
    };
    EXPECT_EQ (listener.events, expected);
}

TEST_F (BasicControls, PushButtonReportsClicksAndNamesItself)
{
    RecordingListener listener;
    MyButton button;
    button.SetButtonText ("Scan");
    EXPECT_EQ (button.getName(), "Scan");
    EXPECT_EQ (button.GetCaptionLabel().getName(), "Scan");
    button.GetButton().triggerClick();
    // The click is only posted by triggerClick. It has to be delivered before the listener is set,
    // or it would be counted with the second one.
    Settle();
    EXPECT_TRUE (listener.events.empty());
    button.SetListener (&listener);
    button.GetButton().triggerClick();
    Settle();
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].kind, Event::button);
    button.SetButtonText ("Rescan");
    EXPECT_EQ (button.getName(), "Scan") << "a named button keeps its name";
}

TEST_F (BasicControls, AddressBoxesClampWhatIsTyped)
{
    RecordingListener listener;
    MyIPComponent ip;
    ip.SetListener (&listener);
    ip.SetAddress (0x0164a8c0); // 192.168.100.1, first octet in the low byte
    EXPECT_EQ (ip.GetBox (0).getText(), "192");
    EXPECT_EQ (ip.GetBox (3).getText(), "1");
    EXPECT_EQ (ip.GetBox (1).getBounds(), juce::Rectangle<int> (50, 0, 45, 22));
    EXPECT_TRUE (listener.events.empty());

    auto& box = ip.GetBox (2);
    // Empties the box without a notification, so that "300" becomes its whole content and is not
    // added to the "100" already there.
    box.setText ({}, false);
    typeInto (box, "300");
    EXPECT_EQ (box.getText(), "255");
    // Guards the back() below, which needs an element. Only the last event is compared, so the
    // number of reports per edit is left open.
    ASSERT_FALSE (listener.events.empty());
    // Box 2 is bits 16 to 23, so 255 turns 0x0164a8c0 into 0x01ffa8c0. The casts cut the number to
    // 32 bits and compare them unsigned, which also holds for an address with its top bit set.
    EXPECT_EQ ((uint32_t) (int32_t) listener.events.back().number, 0x01ffa8c0u);
    box.selectAll();
    typeInto (box, {});
    EXPECT_EQ (box.getText(), "0") << "an emptied box shows 0";
    EXPECT_EQ (ip.GetAddress(), 0x0100a8c0u);

    MyMACComponent mac;
    mac.SetListener (&listener);
    // Box 0 shows the lowest byte, 05, and box 1 the next, 0e. The ffff at the top belongs to no
    // box.
    mac.SetAddress (0xffff0a0b0c0d0e05ull);
    EXPECT_EQ (mac.GetBox (0).getText(), "5") << "no leading zero";
    EXPECT_EQ (mac.GetBox (1).getText(), "E");
    EXPECT_EQ (mac.GetAddress(), 0x0a0b0c0d0e05ull) << "the upper 16 bits are ignored";
    auto& hex = mac.GetBox (5);
    hex.setText ({}, false);
    typeInto (hex, "ab");
    EXPECT_EQ (hex.getText(), "AB");
    // The list still holds the IP field's events, so the MAC field's report is looked for at the
    // end.
    EXPECT_EQ (listener.events.back().kind, Event::valueInt64);
    // Box 5 is bits 40 to 47, so the typed ab replaces 0a at the front of the address.
    EXPECT_EQ ((uint64_t) listener.events.back().number, 0xab0b0c0d0e05ull);
}

TEST_F (BasicControls, MultiLineFieldMarksItsLimits)
{
    RecordingListener listener;
    MyTextMulti field;
    field.SetListener (&listener);
    const auto orange = juce::Colours::orange;

    field.SetMaxLength (10);
    typeInto (field, "123456789");
    EXPECT_NE (field.findColour (juce::TextEditor::outlineColourId), orange);
    typeInto (field, "0");
    // The mark appears on reaching the limit, at the tenth character, not on passing it.
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), orange);
    EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), orange);
    typeInto (field, "X");
    EXPECT_EQ (field.getText(), "1234567890") << "the maximum length is enforced";
    field.moveCaretToEnd (false);
    field.deleteBackwards (false);
    Settle();
    // The colour set on the field itself is gone, not replaced by another one, so the outline
    // follows the look again.
    EXPECT_FALSE (field.isColourSpecified (juce::TextEditor::outlineColourId));
    EXPECT_EQ (listener.events.back().text, "123456789");

    MyTextMulti lines;
    lines.SetMaxLines (2);
    // The text is passed in and judged by itself, so the field can stay empty. Two breaks make
    // three lines against a limit of 2; the two lines of the next check equal the limit and are
    // not over it.
    EXPECT_TRUE (lines.IsOverLimits ("a\nb\n")) << "a trailing break adds a third, empty line";
    EXPECT_FALSE (lines.IsOverLimits ("a\nb"));
    lines.SetMaxLineLength (3);
    // Two lines are within the line limit, so only the four characters of "abcd" against 3 can
    // give this result.
    EXPECT_TRUE (lines.IsOverLimits ("abcd\nb"));
}
