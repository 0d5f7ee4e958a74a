// Lamps and lamp rows, the panel base's frame, the value panels (value and
// second value, marker, override rows, wrapping text), the value display's
// formats and change rule, and the panel value editor's character rules.
#include "WidgetTestSupport.h"

#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "widgets/Comp_BasePanel.h"
#include "widgets/Comp_BasePanelOvrd.h"
#include "widgets/Comp_BaseText.h"
#include "widgets/Comp_BaseValue.h"
#include "widgets/Comp_LEDArr.h"
#include "widgets/Comp_Panel_Editor.h"

#include <cmath>
#include <limits>

using WidgetTest::Settle;

namespace
{
class PanelsAndLamps : public CorvantixTest::LookFixture {};

// NaN compares unequal to everything, itself included, so a plain old != new test sees a change
// every time. The tests below pin which widgets behave like that and which treat NaN after NaN as
// no change.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct CountingPanelListener : public Comp_BasePanel::PanelListener
{
    void PanelValueChanged (Comp_BasePanel*, double) override { ++changes; }
    void PanelButtonClicked (Comp_BasePanel*) override { ++clicks; }
    int changes = 0, clicks = 0;
};

/** An override row of a fixed height. */
struct Row : public Comp_BasePanelOvrd::Control
{
    explicit Row (bool use) : Control (0), inUse (use) {}
    bool IsInUse() const override { return inUse; }
    // A hidden row reports 0, so it adds nothing when row heights are summed, even if the sum does
    // not ask for visibility itself.
    int GetPreferredHeight() override { return isVisible() ? 33 : 0; }
    bool inUse;
};

/** The editor's text after text is typed at the caret (change notifications delivered). */
juce::String typeInto (Comp_Panel_Editor& editor, const juce::String& text)
{
    // An insertion replaces the selection if there is one, so a caller that wants to type at a
    // certain place has to set the caret first.
    editor.GetEditor().insertTextAtCaret (text);
    // The text editor reports its change through a posted message. Without this pass GetText would
    // return the raw insertion, before the character rules had run on it.
    Settle();
    return editor.GetText();
}
}

TEST_F (PanelsAndLamps, LampLabelFontAndDrawing)
{
    Comp_LED lamp;
    // A one-character label gets 1.4 times the height of a two-character one: 12.6 against 9.0 at
    // size 20, 22.4 against 16.0 at size 32. The share of the lamp size is not fixed either: 9.0 /
    // 20 is 0.45, but 16.0 / 32 is 0.5.
    const struct { int size; const char* label; float height; } fonts[] = {
        { 20, "12", 9.0f }, { 20, "5", 12.6f }, { 32, "12", 16.0f }, { 32, "5", 22.4f },
    };
    for (const auto& f : fonts)
    {
        lamp.SetSize (f.size);
        lamp.SetLabel (f.label);
        EXPECT_NEAR (lamp.GetLabelFont().getHeight(), f.height, 1e-4) << f.size << " " << f.label;
    }
    // -2 is a case of its own and not the start of a range: -5 lies beyond it and still gives the
    // colour of -1.
    EXPECT_EQ (lamp.GetBackgroundColour (-1), lamp.GetBackgroundColour (-5)) << "both blank";
    EXPECT_NE (lamp.GetBackgroundColour (-2), lamp.GetBackgroundColour (-1));
    EXPECT_EQ (lamp.GetBackgroundColour (0), juce::Colour (MySettings.uiLEDColorRed));
    // The argument has to stay a floating-point number all the way. Cut to an integer, 0.5 would
    // become 0 and pick the red.
    EXPECT_EQ (lamp.GetBackgroundColour (0.5), juce::Colour (MySettings.uiLEDColorBlue));

    // With no label, a pixel found below comes from the lamp itself and not from its text.
    lamp.SetLabel ({});
    lamp.SetState (true);
    lamp.setSize (20, 1);
    const auto flat = CorvantixTest::RenderComponent (lamp);
    bool drawn = false;
    for (int x = 0; x < flat.getWidth(); ++x)
        drawn = drawn || flat.getPixelAt (x, 0).getAlpha() != 0;
    EXPECT_FALSE (drawn) << "a lamp 1 px high draws nothing";
    lamp.setSize (20, 2);
    const auto thin = CorvantixTest::RenderComponent (lamp);
    // EXPECT_FALSE does not end the test, and the loops below only ever set the flag. Left as it
    // was, a pixel from the first image would also pass the second check.
    drawn = false;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < thin.getWidth(); ++x)
            drawn = drawn || thin.getPixelAt (x, y).getAlpha() != 0;
    EXPECT_TRUE (drawn) << "from 2 px high it draws";
}

TEST_F (PanelsAndLamps, LampRowCountsFromTheRightInGroupsOfFour)
{
    Comp_LEDArr row;
    row.SetLEDSize (20);
    row.SetPerRow (4);
    row.SetShownCount (8);
    row.setSize (200, 60);
    // Distances from the row's right edge to a lamp's left edge. The pitch is 16 although a lamp
    // is 20 wide, so neighbours overlap by 4. Lamp 3 sits at 200 - 68 = 132, and lamp 4 starts the
    // second line at offset 20 again, 20 px lower.
    const int offsets[] = { 20, 36, 52, 68 };
    for (int i = 0; i < 8; ++i)
    {
        auto* led = row.GetLED (i);
        EXPECT_EQ (200 - led->getX(), offsets[i % 4]) << i;
        EXPECT_EQ (led->getY(), i < 4 ? 5 : 25) << i;
        EXPECT_TRUE (led->isVisible());
    }
    // The shown count switches visibility and removes nothing: lamp 8 exists but is hidden.
    // Indices run from 0 to 31 while labels count from 1, so a caller walking the row has to stop
    // at the null pointer after index 31.
    EXPECT_FALSE (row.GetLED (8)->isVisible());
    EXPECT_EQ (row.GetLED (31)->GetLabel(), "32");
    EXPECT_EQ (row.GetLED (32), nullptr);

    Comp_LEDArr line;
    line.SetLEDSize (20);
    line.setSize (400, 30);
    // No SetPerRow here, so lamp 4 stays on the first line: 20 + 64 + 5 = 89 from the right, which
    // puts its left edge at 311. Four lamps to a line, as above, never show this gap.
    EXPECT_EQ (400 - line.GetLED (4)->getX(), 20 + 4 * 16 + 5) << "a gap after each group of four";
}

TEST_F (PanelsAndLamps, FrameStylesDrawInsideTheInsets)
{
    MySettings.uiGap2 = 4;
    Comp_Base panel (Comp_Base::frameLineBottom);
    panel.setSize (40, 10);
    const auto image = CorvantixTest::RenderComponent (panel);
    EXPECT_EQ (image.getPixelAt (3, 9).getAlpha(), 0) << "the bottom line starts uiGap2 from the left";
    EXPECT_NE (image.getPixelAt (4, 9).getAlpha(), 0);

    panel.SetInsetTop (50);
    // The inset of 50 is held to the height of 10, so the rectangle starts at the bottom edge with
    // height 0 and never gets a negative height.
    EXPECT_EQ (panel.GetInsetBounds(), juce::Rectangle<int> (0, 10, 40, 0)) << "an inset beyond the height leaves none";
    // The cast covers the product alone, so the fraction is cut before the 2 is added: a size of
    // 30 would give 25.5, then 25, then 27.
    EXPECT_EQ (panel.GetPreferredHeight(), (int) (MySettings.uiPositionSize * 0.85f) + 2);
}

TEST_F (PanelsAndLamps, ValuePanelShowsValuesAndItsMarker)
{
    CountingPanelListener listener;
    Comp_BasePanel panel;
    panel.SetPanelListener (&listener);
    EXPECT_EQ (panel.GetValueLabel().getText(), "---");
    panel.SetValue (12.5);
    panel.SetValue (12.5);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (panel.GetValueLabel().getText(), "12.500");
    panel.SetValue (notANumber);
    panel.SetValue (notANumber);
    // One change from 12.5, whose repeat was not counted, plus one for each of the two NaN calls.
    EXPECT_EQ (listener.changes, 3) << "NaN always counts as new";
    EXPECT_EQ (panel.GetValueLabel().getText(), "---");

    panel.setSize (203, 60);
    panel.SetValue2 (50);
    panel.ShowValueLabel (true);
    EXPECT_EQ (panel.GetValue2Label().getText(), "50.000");
    panel.SetBarMinimum (0);
    panel.SetBarMaximum (100);
    panel.SetBarVisible (true);
    // The first value is still NaN here, so the marker follows the second one. The width of 203
    // less the marker's own 3 leaves 200 px of travel, and 50 in 0 to 100 puts the left edge at
    // 100. The marker ends at 57, 3 px above the bottom.
    EXPECT_EQ (panel.GetMarkerBounds(), juce::Rectangle<float> (100.0f, 52.0f, 3.0f, 5.0f));
    panel.SetBarMaximum (0.00005);
    EXPECT_TRUE (panel.GetMarkerBounds().isEmpty()) << "a range of 0.00005 draws no marker";
    // The switch acts on the second value's label, and turning it off empties the text instead of
    // just hiding the label.
    panel.ShowValueLabel (false);
    EXPECT_TRUE (panel.GetValue2Label().getText().isEmpty());
}

TEST_F (PanelsAndLamps, IconButtonClicksWithTheLeftButtonOnly)
{
    CountingPanelListener listener;
    WidgetTest::DesktopPage page (100, 100, 300, 80);
    Comp_BasePanel panel;
    panel.SetPanelListener (&listener);
    page.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 300, 60);
    auto& button = panel.GetButton();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at (10, 10);
    for (const auto mods : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::leftButtonModifier })
    {
        const juce::MouseEvent down (source, at, juce::ModifierKeys (mods), 0, 0, 0, 0, 0, &button, &button,
                                     juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        // Both passes send the same release without modifiers, so the button has to tell left from
        // right when the mouse goes down.
        const juce::MouseEvent up (source, at, juce::ModifierKeys(), 0, 0, 0, 0, 0, &button, &button,
                                   juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        button.mouseDown (down);
        button.mouseUp (up);
        Settle();
    }
    EXPECT_EQ (listener.clicks, 1) << "the right click did nothing";
}

TEST_F (PanelsAndLamps, OverridePanelShowsRowsInUse)
{
    // The factory is called with the row's index, so rows 0 and 2 are in use and row 1 is not.
    // That gives the 2 * 33 expected below.
    Comp_BasePanelOvrd panel (3, [] (int i) { return std::make_unique<Row> (i != 1); });
    juce::Component column;
    column.addAndMakeVisible (panel);
    // The qualified name switches off virtual dispatch and yields the base's height, which is the
    // header without the rows. A plain call would run the override and count the rows too.
    const int header = ((Comp_Base&) panel).Comp_Base::GetPreferredHeight();
    panel.ShowControls (true, false);
    EXPECT_EQ (panel.GetPreferredHeight(), header + 2 * 33);
    EXPECT_FALSE (panel.GetControl (1)->isVisible());
    // Calling the handler directly stands for a click on the header button. The rows were showing,
    // so it folds them away.
    panel.buttonClicked (&panel.GetButton());
    EXPECT_FALSE (panel.IsShowingControls());
    EXPECT_EQ (panel.GetPreferredHeight(), header);
    panel.setVisible (false);
    EXPECT_EQ (panel.GetPreferredHeight(), 0);
}

TEST_F (PanelsAndLamps, WrappingTextGrowsByLines)
{
    Comp_BaseText text (true);
    const int line = (int) (text.GetTitleFont().getHeight() + 2);
    EXPECT_EQ (text.GetPreferredHeight(), 2 * line) << "without a width: caption and one line";
    text.setSize (120, 10);
    // At a width of 120 this needs at least three lines, which with the caption makes the 4 * line
    // expected below. The component's own height of 10 plays no part; the preferred height follows
    // from the width.
    text.SetText ("G0 G17 G21 G40 G49 G54 G64 G80 G90 G94 M5 M9");
    const int wrapped = text.GetPreferredHeight();
    EXPECT_GE (wrapped, 4 * line);
    text.setSize (2000, 10);
    EXPECT_EQ (text.GetPreferredHeight(), 2 * line);

    Comp_BaseText single (false);
    // This mode rounds once, over both lines together, while the wrapping one cuts each line
    // first. With a font height of 15.6 that is 35 here (17.6 * 2 = 35.2) against 2 * 17 = 34
    // there, so the two formulas can't be swapped.
    EXPECT_EQ (single.GetPreferredHeight(), (int) std::round ((single.GetTitleFont().getHeight() + 2) * 2));
}

TEST_F (PanelsAndLamps, ValueDisplayFormats)
{
    // A code of 0 or more is the number of decimals, with ties going to the even digit (2.5 gives
    // 2, 3.5 gives 4). Negative codes pick other forms: -2 is 32-bit hexadecimal, where -1 wraps
    // to all ones, -1 is true for anything but zero, even 0.5, and -3 is one decimal with an s.
    // The table lists the code first, but FormatValue takes the value first.
    const struct { int code; double value; const char* text; } cases[] = {
        { 3, 2.0004, "2.000" }, { 0, 2.5, "2" }, { 0, 3.5, "4" }, { -2, 255, "0x000000FF" }, { -2, -1, "0xFFFFFFFF" },
        { -1, 0, "False" }, { -1, 0.5, "True" }, { -3, 5.34, "5.3s" }, { 2, notANumber, "---" },
        { 3, 123456.7894, "123456.789" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Comp_BaseValue::FormatValue (c.value, c.code), c.text) << c.code << " " << c.value;
    // The text depends on the machine's time zone, so the expected string is formatted here and
    // not written out.
    EXPECT_EQ (Comp_BaseValue::FormatValue (0, -4), juce::Time (0).formatted ("%Y-%m-%d %H:%M:%S"));
}

TEST_F (PanelsAndLamps, ValueDisplayRewritesOnlyRealChanges)
{
    double source = 1.0;
    Comp_BaseValue display;
    EXPECT_EQ (display.GetPreferredHeight(), 25);
    // The display is given an address and rereads it in RefreshUI, so the variable has to outlive
    // the display. It is declared first for that reason.
    display.SetValueSource (&source);
    display.RefreshUI();
    EXPECT_EQ (display.GetValueLabel().getText(), "1.000");
    // No format yields this text, so it works as a probe: if it is still there after a refresh,
    // the label was not rewritten.
    display.SetValueText ("marker");
    // Doubles near 1 lie about 2e-16 apart, so this really is a different number and the tolerance
    // is what gets tested.
    source = 1.0 + 1e-14;
    display.RefreshUI();
    EXPECT_EQ (display.GetValueLabel().getText(), "marker") << "a change below 1e-13 is none";
    source = notANumber;
    display.RefreshUI();
    EXPECT_EQ (display.GetValueLabel().getText(), "---");
    display.SetValueText ("marker");
    display.RefreshUI();
    EXPECT_EQ (display.GetValueLabel().getText(), "marker") << "NaN after NaN is no change";

    display.SetFormat (display.GetFormat());
    EXPECT_EQ (display.GetValueLabel().getText(), "marker") << "the same format rewrites nothing";
    source = 7;
    display.RefreshUI();
    // The refresh has already written 7 with three decimals. SetFormat has to rewrite the label
    // itself, since no refresh follows.
    display.SetFormat (0);
    EXPECT_EQ (display.GetValueLabel().getText(), "7");
}

TEST_F (PanelsAndLamps, PanelEditorKeepsNumbersWellFormed)
{
    MySettings.enableExprEval = 0;
    // A caretAfter of -1 means the caret is not checked.
    struct Case { const char* start; int caret; const char* typed; const char* result; int caretAfter; };
    const Case cases[] = {
        { "15", 1, "x", "15", 1 },      // a letter is refused, the caret steps back over it
        { "12", 1, "-", "12", 1 },      // 1-2 becomes 12, the caret where the '-' was
        { "-5", 2, "-", "-5", 2 },      // -5- becomes -5
        { "1.5", 3, ".", "1.5", 3 },    // a point after the point goes again
        { "1.5", 0, ".", ".15", 2 },    // a point in front replaces the old one
        { "1.5", 0, ",", "1.5", 0 },    // a comma in front goes
        { "15", 0, ",", ".15", -1 },    // a comma into 15 at the front: no 0 added
    };
    for (const auto& c : cases)
    {
        Comp_Panel_Editor editor (0, 669, "X - To Value", c.start, true);
        // The editor selects all its text on its first change. That has to be over before the
        // caret is set, or the late selection would undo it and the typed character would replace
        // the whole start text.
        Settle();
        editor.GetEditor().setCaretPosition (c.caret);
        EXPECT_EQ (typeInto (editor, c.typed), c.result) << c.start << " + " << c.typed;
        if (c.caretAfter >= 0)
        {
            EXPECT_EQ (editor.GetEditor().getCaretPosition(), c.caretAfter) << c.start << " + " << c.typed;
        }
    }

    MySettings.enableExprEval = 1;
    Comp_Panel_Editor expressions (-1, 996, {}, "", true);
    Settle();
    // Typed into an empty field, a leading point gets its 0, unlike the comma put in front of 15
    // above.
    EXPECT_EQ (typeInto (expressions, ".5"), "0.5");
    expressions.GetEditor().setText ({}, true);
    Settle();
    // An unfinished expression has to be let through, since it is typed piece by piece. The rule
    // looks at the characters and not at whether the expression can be evaluated yet.
    EXPECT_EQ (typeInto (expressions, "=2*"), "=2*");
    EXPECT_EQ (typeInto (expressions, "x"), "=2*") << "the letter is refused";

    // The setting is still 1, so it is the last constructor argument that keeps expressions out.
    // Both characters arrive in one insertion, and the 2 goes together with the refused '*'.
    Comp_Panel_Editor plain (-1, 996, {}, "", false);
    Settle();
    EXPECT_EQ (typeInto (plain, "2*"), "") << "without expressions '*' is refused";
}

TEST_F (PanelsAndLamps, PanelEditorTitleAndSize)
{
    // The index picks the axis letter, and -1 means no axis. The dash appears only between a
    // letter and a text, so an empty text leaves the bare letter.
    EXPECT_EQ (Comp_Panel_Editor::MakeTitle (2, "Axis To ..."), "Z - Axis To ...");
    EXPECT_EQ (Comp_Panel_Editor::MakeTitle (-1, "Set"), "Set");
    EXPECT_EQ (Comp_Panel_Editor::MakeTitle (0, {}), "X");

    Comp_Panel_Editor editor (0, 669, "To Value", "12.5", true);
    EXPECT_EQ (editor.getName(), "edit");
    EXPECT_EQ (editor.getHeight(), MySettings.uiPositionSize + 34);
    EXPECT_EQ (editor.GetEditorHomeBounds().getY(), 3 + 22 + 8);
    EXPECT_EQ (editor.GetTitle().getText(), "X - To Value");
    Settle();
    EXPECT_EQ (editor.GetEditor().getHighlightedRegion().getLength(), 4) << "the first change selects all";
    // The field shrinks from the left: its right edge stays at the home width while its own width
    // becomes smaller.
    EXPECT_EQ (editor.GetEditor().getRight(), editor.GetEditorHomeBounds().getWidth()) << "fitted to the text";
    EXPECT_LT (editor.GetEditor().getWidth(), editor.GetEditorHomeBounds().getWidth());
}

TEST_F (PanelsAndLamps, PanelEditorsKeepTheirOwnLastText)
{
    MySettings.enableExprEval = 0;
    Comp_Panel_Editor first (0, 669, {}, "12", false);
    Settle();
    // Both editors are alive at once, and this one starts with a text that has to be refused. If
    // the last good text were shared between them, the fallback here would be the 12 of the first
    // editor, and the q typed into the first one below could bring back the second one's text.
    Comp_Panel_Editor second (1, 669, {}, "7a", false);
    Settle();
    EXPECT_NE (second.GetText(), "12") << "no text left over from another editor";
    first.GetEditor().setCaretPosition (2);
    EXPECT_EQ (typeInto (first, "q"), "12");
}
