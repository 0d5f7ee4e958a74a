// The state tab and its panel files: which files become tabs and in which
// order, the line grammar, a small panel file with good and bad lines, and
// the rules that keep the current tab across rebuilds.
#include "panels/Comp_StateParams.h"
#include "panels/Comp_StateTab.h"
#include "panels/Comp_ValueExpr.h"
#include "panels/Comp_ValueIOInput.h"
#include "panels/Comp_ValueIOOutput.h"
#include "panels/Comp_ValueLabel.h"
#include "panels/Comp_ValueParam.h"
#include "panels/StatePanelFile.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"

using CorvantixTest::TempFolder;

namespace
{
// Sets the global flag once the base fixture is up and clears it before the base goes down, so
// that no later test starts with it set.
class StateTab : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        MyGlobals.initialised.store (true);
    }
    void TearDown() override
    {
        MyGlobals.initialised.store (false);
        LookFixture::TearDown();
    }
};

// An ASSERT leaves just the function it stands in, so this helper must return void; the calling
// test then goes on with the failure recorded.
void write (const TempFolder& t, const char* name, const juce::String& text)
{
    ASSERT_TRUE (t.File (name).replaceWithText (text));
}

// Reduces the files found to their names and keeps their order, so one comparison checks both.
juce::StringArray names (const std::vector<StatePanelFile::Found>& found)
{
    juce::StringArray n;
    for (const auto& f : found)
        n.add (f.name);
    return n;
}
}

TEST_F (StateTab, FilesAreFoundInTheOrderOfTheirNumbers)
{
    TempFolder t;
    // Written out of order on purpose: the result must follow the numbers and not the order of
    // creation. "Statex" has no number and is not a panel file.
    for (const char* name : { "State1.txt", "State3.txt", "State2_Spindle.txt", "State29.txt", "State31.txt",
                              "State4_.txt", "State5.TXT", "Statex.txt" })
        write (t, name, "");
    // The text after the underscore is the name; without an underscore it is the file name, and
    // with nothing after it the name is empty. Numbers below 30 may have gaps: State29 is found
    // although 5 to 28 are missing. From 30 on the search ends at the first missing number.
    EXPECT_EQ (names (StatePanelFile::FindFiles (t.Folder())),
               juce::StringArray ({ "State1", "Spindle", "State3", "", "State29" }))
        << "State31 lies beyond the first gap from 30 on; State5.TXT does not end in .txt";

    TempFolder none;
    EXPECT_TRUE (StatePanelFile::FindFiles (none.Folder()).empty());
    // A folder that does not exist gives an empty list, just like an empty one.
    EXPECT_TRUE (StatePanelFile::FindFiles (t.File ("missing")).empty());
}

TEST_F (StateTab, LinesSplitIntoFieldsFormatsCaptionsAndAttributes)
{
    // Blanks and tabs separate, and several in a row count as one. Quotes hold a field together
    // and stay in it; the later parsing steps take them off.
    EXPECT_EQ (StatePanelFile::SplitFields ("param  _hw_speed\t1 \"Spindle on\" color=#00FF00"),
               juce::StringArray ({ "param", "_hw_speed", "1", "\"Spindle on\"", "color=#00FF00" }));
    EXPECT_EQ (StatePanelFile::SplitFields ("param _x typ=B name=\"Spindle on\""),
               juce::StringArray ({ "param", "_x", "typ=B", "name=\"Spindle on\"" }));
    EXPECT_EQ (StatePanelFile::Key ("name:"), "name");

    // Letters stand for special formats and map to fixed negative codes. A "typ=" in front and
    // quotes around are taken off first. A number is passed on as it is, with its sign, and text
    // that is neither gives 0.
    const std::pair<const char*, int> formats[] = { { "B", -1 }, { "typ=X", -2 }, { "T", -3 }, { "\"DT\"", -4 },
                                                    { "C", -5 }, { "2", 2 }, { "-7", -7 }, { "abc", 0 } };
    for (const auto& f : formats)
        EXPECT_EQ (StatePanelFile::ParseFormat (f.first), f.second) << f.first;
    EXPECT_EQ (StatePanelFile::ParseCaption ("name=\"Spindle on\""), "Spindle on");

    juce::Colour c;
    ASSERT_TRUE (StatePanelFile::ParseColour ("#00FF00", c));
    EXPECT_EQ (c, juce::Colour (0xff00ff00));
    // The first two digits would be the alpha value 80; it is replaced by ff, so the same green
    // comes out as above.
    ASSERT_TRUE (StatePanelFile::ParseColour ("0x8000FF00", c));
    EXPECT_EQ (c, juce::Colour (0xff00ff00)) << "always opaque";
    EXPECT_FALSE (StatePanelFile::ParseColour ("00FF00", c));
    // Sizes are held within 20 to 100: 10 is raised to 20 and 500 lowered to 100.
    EXPECT_EQ (StatePanelFile::ParseSize ("10"), 20);
    EXPECT_EQ (StatePanelFile::ParseSize ("500"), 100);

    // The 2 is the index of the first field to read, so "a" and "b" are passed over. A word
    // without "=" becomes an attribute with just a name. The first "=" splits, so a second one
    // belongs to the value: "x==y" gives "=y".
    const auto attributes = StatePanelFile::ParseAttributes ({ "a", "b", "size=30", "bare", "led=ER,,ES", "x==y" }, 2);
    ASSERT_EQ (attributes.size(), 4u);
    EXPECT_EQ (attributes[1].name, "bare");
    EXPECT_EQ (attributes[2].value, "ER,,ES");
    EXPECT_EQ (attributes[3].value, "=y");
}

TEST_F (StateTab, APanelFileLoadsItsGoodLinesAndReportsTheBadOnes)
{
    TempFolder t;
    // Problems are reported by line number, counted from 1 with comments, gaps and name lines
    // included. The bad lines are 5, 8 and 12, so a line added above them moves the numbers
    // expected below.
    write (t, "State1.txt",
           "; a comment\n"
           "name Feed\n"
           "param _hw_speed 1 Speed\n"
           "param _x typ=B name=\"Spindle on\"\n"
           "bogus line here\n"
           "---\n"
           "---\n"
           "loner\n"
           "expr \"1+2\" X Sum color=#00FF00 colorname=00FF00\n"
           "label Heading size=30\n"
           "io output size=10\n"
           "io nothing\n"
           "name Speed\n");
    // Read before the panel is built, as the constructor loads the file and logs what it could not
    // use.
    const int logLines = MyGlobals.GetLogLineCount();
    Comp_StateParams panel (t.File ("State1.txt"), "State1");
    EXPECT_EQ (panel.GetPanelName(), "Speed") << "the last name line wins";

    ASSERT_EQ (panel.GetProblems().size(), 3u);
    EXPECT_EQ (panel.GetProblems()[0].line, 5);
    EXPECT_EQ (panel.GetProblems()[1].line, 8);
    EXPECT_EQ (panel.GetProblems()[2].line, 12);
    EXPECT_GE (MyGlobals.GetLogLineCount(), logLines + 1);

    // Three parameter and expression lines, a label, an output and two gaps make seven. A gap
    // takes an index but has no component, so entries 2 and 3 are null and the expression is entry
    // 4. Bad lines and name lines take no index.
    ASSERT_EQ (panel.GetEntryCount(), 7);
    auto* speed = dynamic_cast<Comp_ValueParam*> (panel.GetEntry (0));
    ASSERT_NE (speed, nullptr);
    EXPECT_EQ (speed->GetKey(), "_hw_speed");
    EXPECT_EQ (speed->GetFormat(), 1);
    EXPECT_EQ (speed->GetCaption(), "Speed");
    auto* on = dynamic_cast<Comp_ValueParam*> (panel.GetEntry (1));
    ASSERT_NE (on, nullptr);
    EXPECT_EQ (on->GetFormat(), Comp_BaseValue::formatBool);
    EXPECT_EQ (on->GetCaption(), "Spindle on");
    EXPECT_EQ (panel.GetEntry (2), nullptr);
    EXPECT_EQ (panel.GetEntry (3), nullptr);
    auto* sum = dynamic_cast<Comp_ValueExpr*> (panel.GetEntry (4));
    ASSERT_NE (sum, nullptr);
    EXPECT_EQ (sum->GetFormat(), Comp_BaseValue::formatHex);
    EXPECT_EQ (sum->GetTextColour(), juce::Colour (0xff00ff00));
    EXPECT_TRUE (sum->IsTextColourFixed());
    EXPECT_FALSE (sum->IsValueColourFixed()) << "a colour without 0x or # is ignored";
    auto* label = dynamic_cast<Comp_ValueLabel*> (panel.GetEntry (5));
    ASSERT_NE (label, nullptr);
    // 30 lies within the allowed sizes and is used unchanged.
    EXPECT_EQ (label->GetCaptionLabel().getFont().getHeight(), 30.0f);
    EXPECT_TRUE (label->GetCaptionLabel().getFont().isBold());
    auto* output = dynamic_cast<Comp_ValueIOOutput*> (panel.GetEntry (6));
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->GetLedSize(), 20) << "sizes below 20 are raised";

    // The appearance follows the settings except for the colours the file fixed.
    MySettings.uiStateColorValue = 0xff123456;
    panel.UpdateAppearance();
    EXPECT_EQ (sum->GetTextColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (speed->GetTextColour(), juce::Colour (0xff123456));

    // Two gaps of 15 pixels and the visible displays with their gaps.
    int expected = 2 * StatePanelFile::gapHeight;
    for (int i : { 0, 1, 4, 5, 6 })
        expected += panel.GetEntry (i)->GetPreferredHeight() + MySettings.uiGap2;
    EXPECT_EQ (panel.GetPreferredHeight(), expected);

    // Quotes around the parameter's name are dropped for the menu.
    EXPECT_EQ (Comp_StateParams::MenuNameText ("\"_hw_speed\""), "Name: _hw_speed");
    EXPECT_EQ (Comp_StateParams::MenuValueText (12.5), "12.5");
    // The same dashes as a display shows for a parameter that has no value.
    EXPECT_EQ (Comp_StateParams::MenuValueText (std::nan ("")), "---");
}

TEST_F (StateTab, TabsComeFromTheWindowsAndTheFilesAndKeepTheCurrentTab)
{
    TempFolder t;
    write (t, "State1.txt", "param _x\n");
    write (t, "State2_Spindle.txt", "label Spindle\n");
    write (t, "State3.txt", "name Feed\n");
    write (t, "State4_.txt", "label nameless\n");
    // The two windows come before the files and take the indexes 0 and 1, so the stored tab 3 is
    // "Spindle".
    MySettings.uiStateGCode = 1;
    MySettings.uiStateIO = 1;
    MySettings.displayStateTab = 3;
    Comp_StateTab tab;
    tab.setSize (300, 400);
    tab.LoadPanelsFrom (t.Folder());
    ASSERT_EQ (tab.GetTabCount(), 5);
    // State4_.txt has an empty name and gets no tab. State3.txt is listed as "Feed" because its
    // name line replaces the file name.
    EXPECT_EQ (tab.getTabNames(), juce::StringArray ({ "GCode", "IO", "State1", "Spindle", "Feed" }));
    EXPECT_EQ (tab.GetCurrentTab(), 3) << "the first build selects the stored tab";
    EXPECT_EQ (MySettings.displayStateTab, 3);

    tab.SetCurrentTab (4);
    EXPECT_EQ (MySettings.displayStateTab, 4);
    // Five tabs have the indexes 0 to 4.
    tab.SetCurrentTab (7);
    EXPECT_EQ (MySettings.displayStateTab, 4) << "an index beyond the tabs is ignored";

    // Same count, setting beyond the tabs: back to 0.
    MySettings.displayStateTab = 7;
    tab.LoadPanelsFrom (t.Folder());
    EXPECT_EQ (MySettings.displayStateTab, 0);

    // A changed count: back to 0 as well.
    write (t, "State5.txt", "label more\n");
    // 2 would be a valid index among the six tabs, so the return to 0 comes from the changed count
    // alone.
    MySettings.displayStateTab = 2;
    tab.LoadPanelsFrom (t.Folder());
    EXPECT_EQ (tab.GetTabCount(), 6);
    EXPECT_EQ (MySettings.displayStateTab, 0);

    MySettings.uiStateGCode = 0;
    MySettings.uiStateIO = 0;
    TempFolder empty;
    tab.LoadPanelsFrom (empty.Folder());
    // Loading removes the tabs; the visibility is checked after this call has brought it up to
    // date.
    tab.UpdateAppearance();
    EXPECT_EQ (tab.GetTabCount(), 0);
    EXPECT_FALSE (tab.isVisible()) << "no windows and no files: the tab hides itself";
}

TEST_F (StateTab, ParameterMenuOffersNameAndValueOfParameterDisplaysOnly)
{
    TempFolder t;
    write (t, "State1.txt", "param _hw_speed 1 Speed\nlabel Heading\n");
    Comp_StateParams panel (t.File ("State1.txt"), "State1");
    panel.setBounds (0, 0, 300, 200);
    panel.resized();
    // A menu left open by an earlier test would be counted by the checks below.
    juce::PopupMenu::dismissAllActiveMenus();
    auto* param = panel.GetEntry (0);
    auto* label = panel.GetEntry (1);
    ASSERT_NE (param, nullptr);
    ASSERT_NE (label, nullptr);
    // Builds a right click whose event component is the given display and hands it to the panel,
    // which decides by that component whether to open a menu. The menu appears by way of the
    // message loop, so the loop runs for 50 ms before the open modal components are counted.
    auto rightClick = [&] (juce::Component& on)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5, 5 },
                                  juce::ModifierKeys::rightButtonModifier, 0, 0, 0, 0, 0, &on, &on,
                                  juce::Time::getCurrentTime(), { 5, 5 }, juce::Time::getCurrentTime(), 1, false);
        panel.mouseDown (e);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    };
    // The label comes first: a menu opened for the parameter would still be counted.
    EXPECT_EQ (rightClick (*label), 0);
    EXPECT_EQ (rightClick (*param), 1);
    // The loop runs again so that the menu has closed before the panel is destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST_F (StateTab, TheCurrentTabShowsTheValuesItsFileNames)
{
    TempFolder t;
    // Both files show the same parameter, so a difference between the two panels can only come
    // from which of them was refreshed.
    write (t, "State1_Mine.txt", "param _mine 2 Mine\nexpr \"1.5 * 4\" 1 Four\nexpr \"1/\" 3 Broken\n");
    write (t, "State2.txt", "param _mine 2 Other\n");
    // With both windows off, tab 0 is the first file's panel and GetPanel (0) belongs to it.
    MySettings.uiStateGCode = 0;
    MySettings.uiStateIO = 0;
    MySettings.displayStateTab = 0;
    auto& params = MyGlobals.program.modalState.parameters;
    // The parameters are global and outlive the test, so the entry is removed again at its end.
    params.SetValue ("_mine", true, true, 1.5, -1, 0, Corvantix::NameValueCls::unitNone, 0);

    juce::Component page;
    page.setBounds (0, 0, 320, 300);
    page.addToDesktop (0);
    // The page has to be visible with a window of its own, otherwise JUCE would not count the tab
    // in it as showing.
    page.setVisible (true);
    Comp_StateTab tab;
    page.addAndMakeVisible (tab);
    tab.setBounds (page.getLocalBounds());
    tab.LoadPanelsFrom (t.Folder());
    tab.UpdateAppearance();
    ASSERT_EQ (tab.getTabNames(), juce::StringArray ({ "Mine", "State2" }));
    tab.RefreshUI();

    auto* panel = tab.GetPanel (0);
    ASSERT_NE (panel, nullptr);
    ASSERT_EQ (panel->GetEntryCount(), 3);
    auto* mine = dynamic_cast<Comp_ValueParam*> (panel->GetEntry (0));
    auto* four = dynamic_cast<Comp_ValueExpr*> (panel->GetEntry (1));
    auto* broken = dynamic_cast<Comp_ValueExpr*> (panel->GetEntry (2));
    // All three casts are checked at once, as the lines below use the pointers without a further
    // test.
    ASSERT_TRUE (mine != nullptr && four != nullptr && broken != nullptr);
    // The second field of a line gives the decimals: 1.5 with format 2 reads "1.50", and 6 with
    // format 1 reads "6.0".
    EXPECT_EQ (mine->GetValueLabel().getText(), "1.50");
    EXPECT_EQ (four->GetValueLabel().getText(), "6.0");
    EXPECT_FALSE (broken->GetError().isEmpty());
    EXPECT_EQ (broken->GetValueLabel().getText(), broken->GetError()) << "the error in place of the value";

    // Only the current tab is refreshed.
    params.SetValue ("_mine", true, true, 2.25, -1, 0, Corvantix::NameValueCls::unitNone, 0);
    auto* other = dynamic_cast<Comp_ValueParam*> (tab.GetPanel (1)->GetEntry (0));
    ASSERT_NE (other, nullptr);
    tab.RefreshUI();
    EXPECT_EQ (mine->GetValueLabel().getText(), "2.25");
    EXPECT_EQ (other->GetValueLabel().getText(), "---");
    params.Remove ("_mine");
}
