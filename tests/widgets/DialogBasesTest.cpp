// The dialog base and the custom dialog: button sizes and places, Return and
// Escape, results and closing, apply mode; the custom dialog's size, layout
// cursor, items and values; building it from a program's dialog definition
// or from the dialog the motion engine shows; and its window reporting how it
// ended. Windows go on the desktop.
#include "WidgetTestSupport.h"

#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/gui/LookFixture.h"
#include "widgets/Comp_DlgCustom.h"
#include "widgets/Comp_TabViewport.h"
#include "widgets/DlgCustomBuilder.h"
#include "widgets/DlgCustomWindow.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cmath>

using WidgetTest::Settle;

namespace
{
// The tests climb through three layers: the button base class through RecordingDialog,
// Comp_DlgCustom with its items, and DlgCustomBuilder and DlgCustomWindow, which build such a
// dialog and report its end. ShownDialog puts a content into a modal window and keeps the result
// it closes with. Closing and simulated clicks are delivered through the message loop, so Settle
// has to run before their effects are checked. Layout, units and apply mode depend on the global
// MySettings, which a test sets first where it relies on them.
class DialogBases : public CorvantixTest::LookFixture {};

/** A dialog that records its hooks. */
class RecordingDialog : public Comp_WithButtons
{
public:
    RecordingDialog (bool apply, bool showCancel, int bw = 0, int bh = 0)
        : Comp_WithButtons (false, apply, true, showCancel, bw, bh)
    {
    }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    bool OnKeyPressed (const juce::KeyPress&, juce::Component*) override
    {
        ++otherKeys;
        // Reporting the key as handled is what lets keyPressed return true for Shift+Return as
        // well, which the key test expects.
        return true;
    }
    // The area arrives with the frame and the button row already taken off; it is recorded and
    // left unchanged.
    void ResizedContent (juce::Rectangle<int>& area) override { content = area; }

    int oks = 0, cancels = 0, otherKeys = 0;
    juce::Rectangle<int> content;
};

/** Shows a content in a dialog window as the program does and enters the modal state. */
struct ShownDialog
{
    // The content stays the property of the test. It has to be declared before this object, so
    // that the window is gone before the content is destroyed.
    explicit ShownDialog (FormContent& content)
    {
        auto* form = new Form_Comp (&content, false);
        window = new MyDocumentWindow (form, false, false, false, false, 400, 300, false);
        window->setVisible (true);
        // The callback writes into this object, so the object has to exist until the modal state
        // has ended and its callback has run.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }));
    }
    ~ShownDialog()
    {
        // A dialog that closed by itself has deleted its window and the SafePointer is null; only
        // a window still open is deleted here.
        if (auto* w = window.getComponent())
            delete w;
        // Deleting a modal window can leave its callback waiting in the message queue. It is let
        // through now, while result can still be written.
        Settle();
    }
    juce::Component::SafePointer<MyDocumentWindow> window;
    // -1 means that no result has come yet; the results seen in these tests are 0 for the title
    // bar, 1 for Cancel and 2 for OK.
    int result = -1;
};

Interpreter::DlgDataCls::Definition programDialog()
{
    // What the comment commands of a measuring program leave behind:
    // (dlgname,Probe setup,w=300) (dlg,Info|text,typ=label) (dlg,Depth,def=2,min=0,max=10,dec=1)
    // (dlg,Mode|Off|On|Auto,typ=checkbox,def=2) (dlg,Tool number,dec=0,def=12345,max=99999)
    Interpreter::DlgDataCls data;
    // The tests address the items by their order of definition: 0 is the label, 1 Depth, 2 Mode
    // and 3 Tool number. Adding an item in between shifts the values they pass and read.
    data.DefineHeader ("Probe setup,w=300");
    data.DefineItem ("Measure the hole,typ=label", L"", nullptr);
    data.DefineItem ("Depth,def=2,min=0,max=10,dec=1", L"", nullptr);
    data.DefineItem ("Mode|Off|On|Auto,typ=checkbox,def=2", L"", nullptr);
    data.DefineItem ("Tool number,dec=0,def=12345,max=99999", L"", nullptr);
    return data.GetDefinition();
}
}

TEST_F (DialogBases, ButtonSizesAreKeptInTheirRange)
{
    // A size of 0 asks for the standard button, 70 by 26.
    RecordingDialog small (false, true, 0, 0);
    EXPECT_EQ (small.GetButtonWidth(), 70);
    EXPECT_EQ (small.GetButtonHeight(), 26);
    EXPECT_EQ (small.GetInsetBottom(), 35);
    // Both limits in one dialog: a width of 200 is cut to 140, a height of 10 is raised to 26.
    RecordingDialog big (false, true, 200, 10);
    EXPECT_EQ (big.GetButtonWidth(), 140);
    EXPECT_EQ (big.GetButtonHeight(), 26);
    EXPECT_EQ (big.GetOkButton().getButtonText(), "OK");
    EXPECT_EQ (big.GetCancelButton().getButtonText(), "Cancel");
    EXPECT_EQ (big.GetPreferredHeight(), -1);
}

TEST_F (DialogBases, ButtonsSitBottomRightInsideTheFrame)
{
    MySettings.uiGap = 4;
    MySettings.uiOutlineThick = 2;
    RecordingDialog dialog (false, true);
    dialog.setBounds (0, 0, 400, 300);
    // Cancel ends 15 pixels from the right edge (315 + 70 = 385) and 5 from the bottom (269 + 26 =
    // 295). OK ends at 305, 10 to the left of Cancel.
    EXPECT_EQ (dialog.GetCancelButton().getBounds(), juce::Rectangle<int> (315, 269, 70, 26));
    EXPECT_EQ (dialog.GetOkButton().getBounds(), juce::Rectangle<int> (235, 269, 70, 26));
    // The content keeps 5 pixels from the left, top and right, and reaches down to the top of the
    // buttons: 5 + 264 = 269.
    EXPECT_EQ (dialog.content, juce::Rectangle<int> (5, 5, 390, 264));

    RecordingDialog okOnly (false, false);
    okOnly.setBounds (0, 0, 400, 300);
    // Without a Cancel button, OK moves into the corner place that Cancel has otherwise.
    EXPECT_EQ (okOnly.GetOkButton().getX(), 315);
}

TEST_F (DialogBases, ReturnAndEscapeActAsTheButtonsAndCloseTheWindow)
{
    // Each row gives the key, the expected counts of the three hooks and the modal result.
    // Shift+Return is not taken as OK: it goes on to OnKeyPressed and the window stays open, hence
    // the -1.
    const struct { int key; juce::ModifierKeys mods; int oks, cancels, others, result; } cases[] = {
        { juce::KeyPress::escapeKey, {}, 0, 1, 0, 1 },
        { juce::KeyPress::returnKey, {}, 1, 0, 0, 2 },
        { juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0, 0, 1, -1 },
    };
    for (const auto& c : cases)
    {
        RecordingDialog dialog (false, false); // Escape works without a Cancel button too
        dialog.setSize (300, 200);
        ShownDialog shown (dialog);
        EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (c.key, c.mods, 0), &dialog));
        Settle();
        EXPECT_EQ (dialog.oks, c.oks);
        EXPECT_EQ (dialog.cancels, c.cancels);
        EXPECT_EQ (dialog.otherKeys, c.others);
        EXPECT_EQ (shown.result, c.result);
        EXPECT_EQ (shown.window == nullptr, c.result != -1) << "the window closes with its result";
    }
}

TEST_F (DialogBases, CloseButtonCountsAsCancel)
{
    RecordingDialog dialog (false, true);
    dialog.setSize (300, 200);
    ShownDialog shown (dialog);
    shown.window->closeButtonPressed();
    Settle();
    EXPECT_EQ (dialog.cancels, 1);
    // The cancel hook runs as it does for Escape, but the modal result is 0 and not 1. Code that
    // looks at the result has to expect both.
    EXPECT_EQ (shown.result, 0);
}

TEST_F (DialogBases, ApplyModeKeepsTheWindowOpen)
{
    MySettings.uiDialogOptionApply = 1;
    RecordingDialog dialog (true, true);
    EXPECT_EQ (dialog.GetOkButton().getButtonText(), "Apply");
    EXPECT_EQ (dialog.GetCancelButton().getButtonText(), "Close");
    dialog.setSize (300, 200);
    ShownDialog shown (dialog);
    // The second click would find no dialog to act on if the first had closed it; OnOK has to run
    // for each.
    dialog.buttonClicked (&dialog.GetOkButton());
    dialog.buttonClicked (&dialog.GetOkButton());
    Settle();
    EXPECT_EQ (dialog.oks, 2);
    EXPECT_NE (shown.window, nullptr);

    RecordingDialog plain (false, true);
    EXPECT_EQ (plain.GetOkButton().getButtonText(), "OK") << "apply mode needs the dialog's consent";
}

TEST_F (DialogBases, UnitsOfTheDisplay)
{
    MySettings.units = 1;
    // In inches, the stored millimetres are divided by 25.4 for display, and FromDisplayUnits
    // multiplies back: 2 * 25.4 = 50.8. In millimetres the value passes unchanged.
    EXPECT_DOUBLE_EQ (Comp_WithButtons::ToDisplayUnits (25.4), 1.0);
    EXPECT_DOUBLE_EQ (Comp_WithButtons::FromDisplayUnits (2.0), 50.8);
    EXPECT_EQ (Comp_WithButtons::GetUnitsSuffix(), "in");
    MySettings.units = 0;
    EXPECT_DOUBLE_EQ (Comp_WithButtons::ToDisplayUnits (25.4), 25.4);
    EXPECT_EQ (Comp_WithButtons::GetUnitsSuffix(), "mm");
}

TEST_F (DialogBases, CustomDialogSizeFromItsArguments)
{
    // Zero takes the standard size, 260 by 132. A width of 200 is kept, but 189 is too small and
    // falls back to 260 instead of being raised to the nearest allowed width. Buttons 40 high add
    // 40 - 26 = 14 to the height, which gives 146, and buttons 100 wide push a width of 300 to
    // 330.
    const struct { int options, width, height, bw, bh, w, h; bool cancel; } cases[] = {
        { 0, 0, 0, 0, 0, 260, 132, true },
        { 1, 0, 0, 0, 0, 260, 132, false },
        { 0, 200, 0, 0, 0, 200, 132, true },
        { 0, 189, 150, 0, 0, 260, 150, true },
        { 0, 300, 0, 100, 40, 330, 146, true },
    };
    for (const auto& c : cases)
    {
        Comp_DlgCustom dialog ("Probe", c.options, c.width, c.height, c.bw, c.bh);
        EXPECT_EQ (dialog.getWidth(), c.w) << c.width << " " << c.bw;
        EXPECT_EQ (dialog.getHeight(), c.h) << c.height << " " << c.bh;
        EXPECT_EQ (dialog.GetCancelButton().isVisible(), c.cancel);
        EXPECT_EQ (dialog.GetTitle(), "Probe");
        EXPECT_EQ (dialog.getName(), "Probe");
    }
}

TEST_F (DialogBases, ItemsWithoutAPlaceStackBelowEachOther)
{
    Comp_DlgCustom dialog ("Labels");
    // Each Add call returns the index of its new item, the key that GetItem and GetValue take.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (dialog.AddLabel ("Line", Comp_DlgCustom::autoPosition, -1, 0, 0, 0), i);
    EXPECT_EQ (dialog.GetItem (0)->getBounds(), juce::Rectangle<int> (10, 10, 150, 22));
    // A width and height of 0 give a label of 150 by 22, and the cursor leaves 10 pixels below
    // each item: 10 + 22 + 10 = 42.
    EXPECT_EQ (dialog.GetItem (1)->getBounds(), juce::Rectangle<int> (10, 42, 150, 22));
    EXPECT_EQ (dialog.GetItem (2)->getBounds(), juce::Rectangle<int> (10, 74, 150, 22));
    dialog.FitToContent();
    // The last label ends at 74 + 22 = 96, and the fitted height leaves 80 more below it. The
    // labels need far less than 260 in width, so the width stays at the standard.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 260, 176));

    // An item placed explicitly moves the cursor's x too.
    dialog.AddLabel ("Right", 120, -1, 0, 0, 0x102030);
    // Only x was given, so y still comes from the cursor: 74 + 22 + 10 = 106.
    EXPECT_EQ (dialog.GetItem (3)->getPosition(), juce::Point<int> (120, 106));
    // The colour is passed without alpha digits and comes out opaque.
    EXPECT_EQ (dialog.GetItem (3)->findColour (juce::Label::textColourId), juce::Colour (0xff102030));
    dialog.AddLabel ("Next", Comp_DlgCustom::autoPosition, -1, 0, 0, 0);
    EXPECT_EQ (dialog.GetItem (4)->getX(), 120);
    // The widest reach counts: 120 + 150 for the label, and a margin of 10.
    EXPECT_EQ (dialog.GetContentWidth(), 280);
}

TEST_F (DialogBases, CustomDialogValuesFollowTheItems)
{
    Comp_DlgCustom dialog ("Values");
    const int label = dialog.AddLabel ("Note", -32768, -1, 0, 0, 0);
    const int radio = dialog.AddCheckbox ("Mode", { "A", "B", "C" }, 2, -32768, -1, 0, 0, 0);
    // Without choices the item is a single check box, and any number other than 0, here 5, should
    // tick it.
    const int check = dialog.AddCheckbox ("", {}, 5, -32768, -1, 0, 0, 0);
    const int input = dialog.AddInput ("Depth", 2, -32768, 3.14159, 0, 10, -1, 0, 0, 0);
    // The input starts from NaN, that is without a value. It shows 0, which lies within -5 to 5,
    // and not the lower limit.
    const int empty = dialog.AddInput ("", 1, -32768, std::nan (""), -5, 5, -1, 0, 0, 0);

    // NaN is the answer for an item that holds no value and for an index out of range on either
    // side. It compares unequal even to itself, so it has to be tested with isnan.
    EXPECT_TRUE (std::isnan (dialog.GetValue (label)));
    EXPECT_TRUE (std::isnan (dialog.GetValue (-1)));
    EXPECT_TRUE (std::isnan (dialog.GetValue (99)));
    EXPECT_EQ (dialog.GetValue (radio), 2);
    EXPECT_EQ (dialog.GetValue (check), 1) << "a single check box holds 1 or 0";
    EXPECT_DOUBLE_EQ (dialog.GetValue (input), 3.14);
    EXPECT_EQ (dialog.GetValue (empty), 0);

    auto* group = dynamic_cast<MyRadioButton*> (dialog.GetItem (radio));
    ASSERT_NE (group, nullptr);
    // Values of a choice count from 1, the button index from 0: value 2 is button 1, and the click
    // on button 2 below gives 3.
    EXPECT_EQ (group->GetSelectedIndex(), 1);
    // The caption takes 80 pixels after the left margin of 10.
    EXPECT_EQ (group->getX(), 90) << "the caption shifts the group right";
    EXPECT_EQ (group->GetCaption(), "Mode:");
    group->GetButton (2)->triggerClick();
    // triggerClick only posts the click, so the value changes once the messages have run.
    Settle();
    EXPECT_EQ (dialog.GetValue (radio), 3);

    auto* box = dynamic_cast<MyRadioButton*> (dialog.GetItem (check));
    ASSERT_NE (box, nullptr);
    box->GetButton (0)->triggerClick();
    Settle();
    EXPECT_EQ (dialog.GetValue (check), 0);

    auto* slider = dynamic_cast<MySlider*> (dialog.GetItem (input));
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->GetTextBox()->getText(), "3.14");
    // The synchronous notification makes the slider take the text within this call, so its value,
    // rounded to two decimals, can be read at once.
    slider->GetTextBox()->setText ("7.777", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (dialog.GetValue (input), 7.78);
}

TEST_F (DialogBases, ProgramDialogIsBuiltItemForItem)
{
    const auto definition = programDialog();
    // The values go in one for each item, in order. The label needs a placeholder too, or the
    // later ones would move to the wrong item.
    auto dialog = DlgCustomBuilder::Build (definition, { 0, 2, 2, 12345 }, nullptr);
    ASSERT_EQ (dialog->GetItemCount(), 4);
    EXPECT_EQ (dialog->GetTitle(), "Probe setup");
    // Items without a width have the width -32768: 150 for inputs, 100 per choice.
    EXPECT_EQ (dialog->GetContentWidth(), 10 + 80 + 3 * 100 + 10);
    EXPECT_NE (dynamic_cast<MySlider*> (dialog->GetItem (1)), nullptr);
    EXPECT_NE (dynamic_cast<MyRadioButton*> (dialog->GetItem (2)), nullptr);
    auto* tool = dynamic_cast<MySlider*> (dialog->GetItem (3));
    ASSERT_NE (tool, nullptr);
    EXPECT_EQ (tool->GetTextBox()->getText(), "12345") << "values over 10,000 keep their digits";
    EXPECT_EQ (dialog->GetValue (2), 2);

    const auto values = DlgCustomBuilder::ConfirmedValues (definition, *dialog);
    ASSERT_EQ (values.size(), 4u);
    // The 0 passed in for the label does not come back: a label has no value, but it keeps its
    // place so that the indexes still match the definition.
    EXPECT_TRUE (std::isnan (values[0]));
    EXPECT_EQ (values[1], 2);
    EXPECT_EQ (values[3], 12345);
}

TEST_F (DialogBases, EngineDialogIsBuiltItemForItem)
{
    // The motion engine hands over the dialog with its values settled and its
    // pictures named; the dialog shown from it must match the program's.
    using Item = MotionEngineDialogs::CustomItem;
    MotionEngineDialogs::CustomDialog shown;
    shown.title = "Probe setup";
    shown.options = Comp_DlgCustom::optionNoCancel;
    auto add = [&shown] (int32_t kind, const juce::String& caption, double value, int32_t decimals)
    {
        Item item;
        item.kind = kind;
        item.caption = caption;
        item.value = value;
        item.decimals = decimals;
        // The upper limit has to lie above the tool number, or 12345 would be cut to it.
        item.maximum = 99999;
        item.x = item.y = item.width = item.height = Comp_DlgCustom::autoPosition;
        shown.items.push_back (item);
        // The pointer leads into the vector and may dangle after the next push_back, so a caller
        // may use it only at once, as the two assignments below do.
        return &shown.items.back();
    };
    add (Item::kindLabel, "Measure the hole", 0, 0);
    add (Item::kindInput, "Tool number", 12345, 0);
    add (Item::kindChoice, "Mode", 2, 0)->choices = { "Off", "On", "Auto" };
    add (Item::kindPicture, "probe.png", 0, 0)->builtInPicture = "probe";

    juce::StringArray picturesAsked;
    auto dialog = DlgCustomBuilder::BuildShown (shown, [&] (const Item& item)
    {
        picturesAsked.add (item.builtInPicture);
        return juce::Image (juce::Image::RGB, 20, 10, true);
    });
    ASSERT_EQ (dialog->GetItemCount(), 4);
    EXPECT_EQ (dialog->GetTitle(), "Probe setup");
    // The loader was called once, for the picture alone, and received the built-in name and not
    // the caption with its file ending.
    EXPECT_EQ (picturesAsked, juce::StringArray ("probe"));
    auto* tool = dynamic_cast<MySlider*> (dialog->GetItem (1));
    ASSERT_NE (tool, nullptr);
    EXPECT_EQ (tool->GetTextBox()->getText(), "12345") << "values over 10,000 keep their digits";
    EXPECT_NE (dynamic_cast<MyRadioButton*> (dialog->GetItem (2)), nullptr);
    const auto values = DlgCustomWindow::ValuesOf (*dialog);
    // There is one value for each item, the label and the picture included, so the indexes of the
    // values are those of the items.
    ASSERT_EQ (values.size(), 4u);
    EXPECT_EQ (values[1], 12345);
    EXPECT_EQ (values[2], 2);

    auto withoutLoader = DlgCustomBuilder::BuildShown (shown, nullptr);
    EXPECT_EQ (withoutLoader->GetItemCount(), 4) << "a picture that cannot be had leaves the dialog whole";
}

TEST_F (DialogBases, WindowReportsOnceHowTheDialogEnded)
{
    for (const bool ok : { true, false })
    {
        // These variables stand outside the inner block because the window may still report while
        // it is destroyed, and the callback writes to them by reference.
        int reports = 0, result = -1;
        std::vector<double> values;
        {
            DlgCustomWindow window (DlgCustomBuilder::Build (programDialog(), { 0, 4, 3, 5 }, nullptr),
                                    [&] (int r, const std::vector<double>& v)
                                    {
                                        ++reports;
                                        result = r;
                                        values = v;
                                    });
            ASSERT_TRUE (window.IsOpen());
            EXPECT_EQ (window.GetWindow()->getName(), "Probe setup");
            EXPECT_TRUE (window.GetWindow()->isCurrentlyModal());
            window.Press (ok);
            Settle();
            EXPECT_FALSE (window.IsOpen());
        }
        // The messages run once more after the window is gone, so that a second report from its
        // destruction would be counted.
        Settle();
        EXPECT_EQ (reports, 1);
        EXPECT_EQ (result, ok ? 2 : 1);
        ASSERT_EQ (values.size(), 4u);
        // The values are handed over on Cancel too; the receiver has to look at the result before
        // it uses them.
        EXPECT_EQ (values[1], 4);
    }

    int reports = 0, result = -1;
    {
        DlgCustomWindow window (DlgCustomBuilder::Build (programDialog(), {}, nullptr),
                                [&] (int r, const std::vector<double>&) { ++reports; result = r; });
        // A plain dialog window ends with 0 here, as CloseButtonCountsAsCancel shows.
        // DlgCustomWindow turns that into 1, so its callback sees one code for every way of
        // cancelling.
        window.GetWindow()->closeButtonPressed();
        Settle();
    }
    EXPECT_EQ (reports, 1);
    EXPECT_EQ (result, 1) << "the title bar's close button counts as Cancel";

    reports = 0;
    {
        DlgCustomWindow window (DlgCustomBuilder::Build (programDialog(), {}, nullptr),
                                [&] (int r, const std::vector<double>&) { ++reports; result = r; });
    }
    Settle();
    EXPECT_EQ (reports, 1) << "a window destroyed while open reports Cancel once";
    EXPECT_EQ (result, 1);
}

TEST_F (DialogBases, TabViewportRemembersItsScrollOnlyForKnownTabs)
{
    // The content is declared outside the loop and outlives the three viewports that show it in
    // turn.
    juce::Component content;
    content.setSize (200, 2000);
    // -1 and 30 lie outside the tabs whose scroll is kept, 3 lies inside.
    for (const int tab : { -1, 30, 3 })
    {
        // The slot is cleared in each pass, so that a value left from earlier cannot pass for one
        // just stored.
        MySettings.displayStateTabScroll[3] = 0;
        Comp_TabViewport viewport (&content);
        viewport.setSize (200, 300);
        // The tab and the flag have to be set before the view moves, because the position is
        // stored as part of the move.
        viewport.tabIndex = tab;
        viewport.rememberScroll = true;
        viewport.setViewPosition (0, 120);
        EXPECT_EQ (MySettings.displayStateTabScroll[3], tab == 3 ? 120 : 0) << tab;
        EXPECT_EQ (viewport.GetContent(), &content);
    }
    EXPECT_EQ (content.getParentComponent(), nullptr) << "the viewport never keeps its content";
}
