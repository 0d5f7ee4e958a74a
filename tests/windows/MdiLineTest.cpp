// The MDI line driven through its own interface against the simulated
// machine: how typed text is normalised, what each kind of text does (G-code
// moves the simulator, "=" logs results, "/" runs a command, "//" only right
// after a choice), the refusals with their warning texts, and the value of a
// bracketed expression logged when the job ends. Keys and focus: input/.
#include "globals/SimulatedMachine.h"
#include "support/gui/LookFixture.h"
#include "windows/mdi/Comp_MDIPanel.h"

#include <gtest/gtest.h>

using PanelsTest::SimulatedMachine;

namespace
{
struct Warning
{
    juce::String title, message;
};

class MdiLine : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        MyGlobals.LogClear();
        panel.setSize (400, 60);
        mdi().SetWarningShower ([this] (const juce::String& t, const juce::String& m) { warnings.push_back ({ t, m }); });
    }

    Comp_MDI& mdi() { return panel.GetMDI(); }

    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        for (int i = 0; i < MyGlobals.GetLogLineCount(); ++i)
        {
            juce::String l;
            MyGlobals.GetLogLine (i, l);
            lines.add (l);
        }
        return lines;
    }

    /** The program's run settings as start-up applies them (traverse speeds and the like). */
    static void applyProgramSettings() { MyGlobals.program.ApplySettings (std::wstring(), MySettings); }

    static void pump (int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    Comp_MDIPanel panel;
    std::vector<Warning> warnings;
};
} // namespace

TEST_F (MdiLine, TypedTextIsNormalisedLineByLine)
{
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        { "g1x10,5", "G1X10.5" },
        { "  \n\n g0 x1", "G0 X1" },                        // leading blanks and empty lines vanish
        { "g0 x1\n(a comment, kept)\n!msg, a\n/home", "G0 X1\n(a comment, kept)\n!msg, a\n/home" },
        { "=a,b\ng1 x1,5", "=a,b\ng1 x1,5" },               // an expression text changes nothing, later lines neither
        { "g0\n", "G0\n" },                                 // a text ending in a line break keeps its empty last line
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (Comp_MDI::NormaliseLines (c.typed).joinIntoString ("\n"), c.shown);
    }
    EXPECT_EQ (Comp_MDI::NormaliseLines ("g0\n").size(), 2);
    EXPECT_EQ (Comp_MDI::NormaliseLines ("").size(), 0);

    // The line applies it to what is typed, and its height follows its lines.
    const int oneLine = mdi().GetPreferredHeight();
    mdi().setText ("g1x1,5\ng0 y2", true);
    pump();
    EXPECT_EQ (mdi().getText(), "G1X1.5\nG0 Y2");
    EXPECT_EQ (mdi().GetLineCount(), 2);
    EXPECT_EQ (mdi().GetPreferredHeight(), 2 * MySettings.uiGCodeMDITextSize + 10);
    EXPECT_EQ (oneLine, MySettings.uiGCodeMDITextSize + 10) << "an empty line is one line high";
}

TEST_F (MdiLine, GCodeRunsOnTheSimulatorAndEntersTheHistory)
{
    SimulatedMachine machine;
    applyProgramSettings();
    mdi().executeLine ("G90 G0 X10");
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return SimulatedMachine::IsIdle()
                                                        && std::abs (SimulatedMachine::MotorPosition (0) - 10.0) < 1e-6; },
                                            10000))
        << "X " << SimulatedMachine::MotorPosition (0) << " " << logLines().joinIntoString ("|");
    EXPECT_TRUE (warnings.empty());
    ASSERT_EQ (mdi().GetHistoryCount(), 1);
    EXPECT_EQ (mdi().GetHistoryText (0), "G90 G0 X10");

    // Several lines run as one job.
    mdi().executeLine ("G0 X2\n\nG0 Y3");
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return SimulatedMachine::IsIdle()
                                                        && std::abs (SimulatedMachine::MotorPosition (1) - 3.0) < 1e-6; },
                                            10000));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 2.0, 1e-6);
    EXPECT_EQ (mdi().GetHistoryText (0), "G0 X2\n\nG0 Y3");
}

TEST_F (MdiLine, RefusalsShowTheirWarningAndLeaveNoHistory)
{
    // No controller yet.
    mdi().executeLine ("G0 X1");
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0].title, "Error");
    EXPECT_EQ (warnings[0].message, "Controller is not connected!");

    SimulatedMachine machine;
    applyProgramSettings();
    // A G-code error: the interpreter's own text.
    mdi().executeLine ("G1 X");
    ASSERT_EQ (warnings.size(), 2u);
    EXPECT_EQ (warnings[1].title, "Error in G-Code!");
    EXPECT_TRUE (warnings[1].message.isNotEmpty());

    // A program runs: the line is refused at once, nothing waits to run later.
    ASSERT_TRUE (SimulatedMachine::Run ("G90 G1 X50 F300"));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return SimulatedMachine::MotorPosition (0) > 0.5; }, 5000));
    mdi().executeLine ("G0 Y5");
    ASSERT_EQ (warnings.size(), 3u);
    EXPECT_EQ (warnings[2].title, "Machine is running!");
    EXPECT_EQ (warnings[2].message, "Motion engine is not ready!");
    EXPECT_EQ (mdi().GetHistoryCount(), 0);
    MyGlobals.motionEngine.RequestStop();
    ASSERT_TRUE (SimulatedMachine::WaitFor (SimulatedMachine::IsIdle, 10000));
    SimulatedMachine::WaitFor ([] { return false; }, 300);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (1), 0.0, 1e-9) << "the refused line never ran";
}

TEST_F (MdiLine, ExpressionsLogTheirResultsAndABracketedLineLogsItsValueAtTheJobEnd)
{
    mdi().executeLine ("==1+2*3");
    auto lines = logLines();
    ASSERT_TRUE (lines.contains ("Expression:"));
    EXPECT_TRUE (lines.contains ("  1+2*3 = 7")) << lines.joinIntoString ("|");
    EXPECT_EQ (mdi().GetHistoryText (0), "==1+2*3") << "the whole text goes to the history";

    MyGlobals.LogClear();
    mdi().executeLine ("=1+");
    EXPECT_TRUE (logLines().contains ("|!|b|iExpression Error:"));
    EXPECT_EQ (mdi().GetHistoryCount(), 1) << "a failed expression is not added";

    SimulatedMachine machine;
    applyProgramSettings();
    MyGlobals.LogClear();
    mdi().executeLine ("[ 2.5*4 ]");
    EXPECT_TRUE (warnings.empty()) << warnings[0].message;
    ASSERT_TRUE (SimulatedMachine::WaitFor ([this] { return logLines().contains ("  2.5*4 = 10"); }, 10000))
        << logLines().joinIntoString ("|");
    EXPECT_TRUE (logLines().contains ("GCode:"));
}

TEST_F (MdiLine, AHandTypedEntryRunsNothingAndShiftReturnStopsAtTwentyFiveLines)
{
    // A "//" text typed by hand runs nothing and is not recorded; the line is emptied.
    mdi().setText ("//Edit Program", true);
    pump();
    mdi().grabKeyboardFocus();
    EXPECT_TRUE (mdi().keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &mdi()));
    EXPECT_EQ (mdi().getText(), juce::String());
    EXPECT_EQ (mdi().GetHistoryCount(), 0);

    // Shift+Return adds a line up to 25 lines, and is used up after that as well.
    juce::String many;
    for (int i = 0; i < 24; ++i)
        many << "G0 X" << i << "\n";
    many << "G0 X24";
    mdi().setText (many, true);
    pump();
    ASSERT_EQ (mdi().GetLineCount(), 25);
    mdi().moveCaretToEnd();
    EXPECT_TRUE (mdi().keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), &mdi()));
    pump();
    EXPECT_EQ (mdi().GetLineCount(), 25);

    // Up on a single line with an empty history is the editor's.
    mdi().setText ("G0", true);
    pump();
    EXPECT_FALSE (mdi().keyPressed (juce::KeyPress (juce::KeyPress::upKey), &mdi()));
    EXPECT_EQ (mdi().GetHistoryBox(), nullptr);
}

namespace
{
/** The blinking caret inside a component, or null. */
juce::CaretComponent* findCaret (juce::Component& c)
{
    if (auto* caret = dynamic_cast<juce::CaretComponent*> (&c))
        return caret;
    for (auto* child : c.getChildren())
        if (auto* found = findCaret (*child))
            return found;
    return nullptr;
}
} // namespace

TEST_F (MdiLine, TheCaretBlinksOnlyWhileTheLineHasTheFocus)
{
    // The caret's blink is a timer of its own: a line that waits without the
    // focus keeps none, and typing brings it back where the text ends.
    panel.addToDesktop (0);
    panel.setVisible (true);
    mdi().setText ("G0 X1", true);
    pump();
    EXPECT_EQ (findCaret (mdi()), nullptr) << "the line has no focus and keeps no caret";

    for (int i = 0; i < 60 && ! mdi().hasKeyboardFocus (true); ++i)
    {
        panel.toFront (true);
        mdi().grabKeyboardFocus();
        pump();
    }
    ASSERT_TRUE (mdi().hasKeyboardFocus (true));
    auto* caret = findCaret (mdi());
    ASSERT_NE (caret, nullptr);
    mdi().moveCaretToTop (false);
    const int atStart = caret->getX();
    mdi().moveCaretToEnd();
    EXPECT_GT (caret->getX(), atStart) << "the caret follows the text";

    mdi().giveAwayKeyboardFocus();
    pump();
    ASSERT_FALSE (mdi().hasKeyboardFocus (true));
    EXPECT_EQ (findCaret (mdi()), nullptr) << "the focus has gone and the caret with it";
    EXPECT_EQ (mdi().getText(), "G0 X1");
}
