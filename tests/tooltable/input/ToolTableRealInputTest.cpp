// The tool table driven with real input on the X server: opened from the
// main window's Machine menu, a tool added by typing its number, its type
// chosen, its diameter and length typed, speeds and feeds computed and set,
// Update and OK; the tool is then in the profile's "ToolTable.txt" and the
// next run of the interpreter applies its length with G43.
#include "input/XDo.h"
#include "app/ShellLifecycle.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/TempFolder.h"
#include "support/gui/input/MainWindowFixture.h"
#include "tooltable/Comp_ToolTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr int commandEditToolTable = 640;

// Runs the message loop in slices of 10 ms until done returns true, and returns false once limitMs
// has passed. The condition is tested before the clock, so one that already holds costs no wait.
// Real input reaches the window as messages on this thread; a plain sleep would keep it from being
// handled.
bool pumpUntil (const std::function<bool()>& done, int limitMs = 15000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

/** The item of an open popup menu whose accessible title is text, or null. */
juce::Component* findMenuItem (const juce::String& text)
{
    // JUCE opens a popup menu as a desktop window of its own, not as a child of the main window,
    // so the search covers the desktop's windows and their direct children. The item lives only as
    // long as its menu, which is why callers look it up again instead of keeping the pointer.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            for (auto* child : window->getChildren())
                if (auto* handler = child->getAccessibilityHandler())
                    if (handler->getTitle() == text && child->isShowing())
                        return child;
    return nullptr;
}

class ToolTableRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    ToolTableRealInput() : MainWindowFixture (Options().At ({ 40, 40, 1000, 700 }).Profile ("Tools").Started()) {}

    /** A profile whose tool table has one tool. */
    void SetUpSettings() override
    {
        // Written before LoadDataFiles so that the load finds it. The one row the dialog starts
        // with, the selected row 1 after Add and the count of 2 read back from the file all rest
        // on this single tool.
        toolFile().replaceWithText ("T1 D3 Z-10;one\n");
        MyGlobals.program.LoadDataFiles (MyGlobals.GetProfileFolder().getFullPathName().toWideCharPointer());
        MySettings.fsMaterial = 1000;
        MySettings.fsSpindleMax = 24000;
    }

    void TearDown() override
    {
        // The tool table belongs to the global MyGlobals and outlives the window, so it is emptied
        // once the base fixture has gone; otherwise tool 7 would still be there for the next test
        // in this process.
        MainWindowFixture::TearDown();
        MyGlobals.program.modalState.toolTable.Clear();
    }

    juce::File toolFile() const { return MyGlobals.GetProfileFolder().getChildFile ("ToolTable.txt"); }
    MyDocumentWindow* toolWindow() { return shell->GetMainForm()->GetToolWindows().GetWindow (ToolWindows::Kind::toolTable); }
    // Looked up afresh on each call: null while the window is not open, when its content is no
    // Component, or when no direct child is a Comp_ToolTable. Tests can therefore poll it while
    // the window opens.
    Comp_ToolTable* dialog()
    {
        if (toolWindow() == nullptr)
            return nullptr;
        if (auto* form = dynamic_cast<juce::Component*> (toolWindow()->GetContent()))
            for (auto* child : form->getChildren())
                if (auto* d = dynamic_cast<Comp_ToolTable*> (child))
                    return d;
        return nullptr;
    }

    // The click gives the text box the focus, ctrl+a selects the old text so that typing replaces
    // it, and Return commits the value. A failed ASSERT leaves only this helper, not the test, so
    // callers follow it with a wait on the edited tool's value.
    void typeInto (MySlider& field, const juce::String& text)
    {
        ASSERT_TRUE (field.isShowing());
        ASSERT_TRUE (XDo::ClickCentre (*field.GetTextBox()));
        XDo::Pump (100);
        ASSERT_TRUE (XDo::Key ("ctrl+a"));
        ASSERT_TRUE (XDo::Type (text));
        ASSERT_TRUE (XDo::Key ("Return"));
        XDo::Pump (150);
    }

    // The index counts from 0 along the tab bar; the test uses 1 for the offsets, 4 for the
    // parameters and 5 for speeds and feeds. The click is handled later by the message loop, so
    // the tab's controls may be used only after the current index has changed.
    void clickTab (int index)
    {
        auto& bar = dialog()->GetTabs().getTabbedButtonBar();
        ASSERT_TRUE (XDo::ClickCentre (*bar.getTabButton (index)));
        ASSERT_TRUE (pumpUntil ([this, index] { return dialog()->GetTabs().getCurrentTabIndex() == index; }));
        XDo::Pump (150);
    }

};
} // namespace

TEST_F (ToolTableRealInput, AddAToolFromTheMenuComputeItsFeedsAndTheNextRunUsesItsLength)
{
    // Machine, then Tools, then "Edit Tool Table ...".
    shell->GetCommands().UpdateCommandStates (commandEditToolTable, commandEditToolTable);
    juce::MenuBarComponent* bar = nullptr;
    for (auto* child : shell->GetMainWindow()->getChildren())
        if (auto* b = dynamic_cast<juce::MenuBarComponent*> (child))
            bar = b;
    ASSERT_NE (bar, nullptr);
    // A point 20 pixels from the left edge falls on the first title of the bar. Either of the two
    // items proves that its menu is open.
    ASSERT_TRUE (XDo::Click (*bar, { 20, bar->getHeight() / 2 }));
    ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("Exit") != nullptr || findMenuItem ("Open ...") != nullptr; }));
    // Three Right keys carry the open menu from the first title to the fourth, so a menu inserted
    // before Machine changes this count. The pause lets each menu open before the next key
    // arrives.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (XDo::Key ("Right"));
        XDo::Pump (150);
    }
    ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("Tools") != nullptr; }));
    ASSERT_TRUE (XDo::ClickCentre (*findMenuItem ("Tools")));
    ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("Edit Tool Table ...") != nullptr; }));
    ASSERT_TRUE (XDo::ClickCentre (*findMenuItem ("Edit Tool Table ...")));
    ASSERT_TRUE (pumpUntil ([this] { return dialog() != nullptr && toolWindow()->isShowing(); }));
    XDo::Pump (300);
    // These references point into the open window and must not be used once OK has closed it.
    auto& d = *dialog();
    auto& general = d.GetTabs().general;
    ASSERT_EQ (d.getNumRows(), 1);

    // A new number clears the editor; Add makes it a tool.
    typeInto (general.number, "7");
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetEditedTool().number == 7 && d.addButton.isEnabled(); }));
    ASSERT_TRUE (XDo::ClickCentre (d.addButton));
    ASSERT_TRUE (pumpUntil ([&d] { return d.getNumRows() == 2 && d.GetListBox().getSelectedRow() == 1; }));

    // End Mill, 10 mm, carbide, three flutes.
    ASSERT_TRUE (XDo::ClickCentre (general.type));
    ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("End Mill") != nullptr; }));
    ASSERT_TRUE (XDo::ClickCentre (*findMenuItem ("End Mill")));
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetEditedTool().type == toolKindEndMill; }));
    typeInto (general.diameter, "10");
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetEditedTool().diameter == 10; }));

    clickTab (4);
    auto& params = d.GetTabs().params;
    ASSERT_TRUE (XDo::ClickCentre (params.material));
    ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("Carbide") != nullptr; }));
    ASSERT_TRUE (XDo::ClickCentre (*findMenuItem ("Carbide")));
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetEditedTool().material == toolMaterialCarbide; }));
    typeInto (params.fields[Comp_ToolTablePanelParams::fluteCount], "3");
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetEditedTool().fluteCount == 3; }));

    // Its length: the Z offset that G43 applies.
    clickTab (1);
    typeInto (d.GetTabs().offset.axes[2], "-25.5");
    // An exact comparison of doubles works here because -25.5 has an exact binary form.
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetEditedTool().offset[2] == -25.5; }));

    // Speeds and feeds for cast aluminium, set into the tool.
    clickTab (5);
    auto& sf = d.GetTabs().speedFeed;
    ASSERT_TRUE (pumpUntil ([&sf] { return sf.calcButton.isEnabled(); }));
    ASSERT_TRUE (XDo::ClickCentre (sf.calcButton));
    XDo::Pump (200);
    // Only the sign of the computed speed is checked, and below that it reaches the edited tool
    // unchanged, so new cutting data does not break the test.
    ASSERT_GT (sf.lastSpindle, 0);
    ASSERT_TRUE (XDo::ClickCentre (sf.setButton));
    ASSERT_TRUE (pumpUntil ([&d, &sf] { return d.GetEditedTool().spindleSpeed == sf.lastSpindle; }));
    // Kept as a copy because it is compared with the stored tool after the window has closed.
    const double feed = d.GetEditedTool().feed;
    EXPECT_GT (feed, 0);

    // An edit passes through three places: the edited tool, the dialog's list after Update, and
    // the program's table and file after OK. Each is checked before the next step.
    ASSERT_TRUE (XDo::ClickCentre (d.updateButton));
    ASSERT_TRUE (pumpUntil ([&d] { return d.GetList().GetAt (1)->offset[2] == -25.5; }));
    ASSERT_TRUE (XDo::ClickCentre (d.GetOkButton()));
    ASSERT_TRUE (pumpUntil ([this] { return toolWindow() == nullptr; }));

    const ToolEntry* stored = MyGlobals.program.modalState.toolTable.Find (7);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->diameter, 10);
    EXPECT_EQ (stored->offset[2], -25.5);
    EXPECT_EQ (stored->feed, feed);
    // A fresh table read from disk shows that the tool was written out and not just kept in
    // memory. The 2 counts the seeded tool 1 and the new tool 7.
    ToolTableCls reread;
    ASSERT_EQ (reread.Load (toolFile().getFullPathName().toWideCharPointer()), 2) << toolFile().loadFileAsString();
    ASSERT_NE (reread.Find (7), nullptr);
    EXPECT_EQ (reread.Find (7)->offset[2], -25.5);
    EXPECT_EQ (reread.Find (7)->type, toolKindEndMill);

    // The next run: G43 H7 lifts Z by the new length.
    const std::string program = "G21 G90\nG0 X0 Y0 Z0\nG43 H7 G0 Z0\nG0 X5\nM30\n";
    // The load is waited for separately, and the program text is passed as a bare pointer; the
    // string stays alive until WaitForLoad has returned.
    MyGlobals.program.LoadMemory (nullptr, nullptr, &MyGlobals.toolpath, false, program.data(), (int) program.size(),
                                  L"g43.nc", true);
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    ASSERT_TRUE (MyGlobals.program.success);
    bool lengthApplied = false;
    for (int i = 0; i < MyGlobals.toolpath.GetVertexCount(); ++i)
        if (const auto* v = MyGlobals.toolpath.GetVertex (i))
            lengthApplied = lengthApplied || (std::fabs (v->Z + 25.5f) < 1e-3f && std::fabs (v->X - 5.0f) < 1e-3f);
    EXPECT_TRUE (lengthApplied) << "the move after G43 H7 runs at Z -25.5";
}
