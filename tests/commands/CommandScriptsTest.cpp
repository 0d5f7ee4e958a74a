// Command scripts: their files, the text-file helpers, the script-running
// convention with its editing keys, and the transformation history.
#include "CommandsFixture.h"

#include "commands/CommandTextFiles.h"
#include "text/KeyCodes.h"

using namespace CorvantixTest;

namespace
{
// The path matters as much as the id, because the name of the script file is derived from it.
constexpr CommandID offsetXToZero = 712;   // "Machine/Work Position/Offset/Axis To Zero/X"

class CommandScripts : public CommandsTest
{
protected:
    CommandScripts()
    {
        // The defaults describe a machine on which a script can run, so a test changes just the
        // condition it is about. UpdateCommandStates comes last, once host and records exist,
        // because a command that is not enabled refuses its script.
        host.SetIdleMachine();
        host.started = true;
        host.builtInScript = "G10 L20 P0 X0\nM30";
        Build();
        commands->UpdateCommandStates (0, 0);
    }

    // The command path turned into a file name: slashes become dots and spaces become underscores,
    // so the whole path fits into one name without subfolders.
    juce::File ScriptFile() { return profile.File ("Scripts/Machine.Work_Position.Offset.Axis_To_Zero.X.gcode"); }
};
}

TEST_F (CommandScripts, FileNames)
{
    EXPECT_EQ (commands->GetCommandScriptFile (&Record (offsetXToZero)), ScriptFile());
    // M is written in upper case and o in lower case; on a file system that distinguishes case,
    // another spelling would not be found.
    EXPECT_EQ (commands->GetMCodeScriptFile (100), profile.File ("Scripts/M100.gcode"));
    EXPECT_EQ (commands->GetOCodeScriptFile (100), profile.File ("Scripts/o100.gcode"));
    EXPECT_EQ (commands->GetCommandScriptFile (nullptr), juce::File());
}

TEST_F (CommandScripts, SaveTextFileKeepsOrReplaces)
{
    const auto existing = profile.File ("kept.txt");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    // Keeping an existing file counts as success, so true does not mean that the text was written.
    EXPECT_TRUE (CommandsCls::SaveTextFile (existing, "new", false));
    EXPECT_EQ (existing.loadFileAsString(), "old");

    // The text mixes all three kinds of line end. Each becomes one CR LF, an existing pair is not
    // doubled, and the last line gets no end added.
    EXPECT_TRUE (CommandsCls::SaveTextFile (existing, "a\nb\r\nc\rd", true));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (existing.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "a\r\nb\r\nc\r\nd");

    // Missing parent folders are created on the way, two levels of them here.
    const auto deep = profile.File ("new/folder/file.gcode");
    EXPECT_TRUE (CommandsCls::SaveTextFile (deep, "G0\n", false));
    EXPECT_EQ (deep.loadFileAsString(), "G0\r\n");

    // A folder that cannot be made: a file stands in its way.
    const auto blocker = profile.File ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (CommandsCls::SaveTextFile (profile.File ("blocker/file.gcode"), "G0", true));

    // A missing file reads as empty text, which callers cannot tell from an empty file.
    EXPECT_EQ (CommandsCls::LoadTextFile (profile.File ("none.gcode")), "");
}

TEST_F (CommandScripts, TheProfileScriptReplacesTheBuiltInOne)
{
    EXPECT_TRUE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    ASSERT_EQ (host.startedCode.size(), 1u);
    EXPECT_EQ (host.startedCode[0], host.builtInScript);

    // The file is looked up at each run and not kept from the first one, so an edit takes effect
    // the next time the command runs.
    ASSERT_TRUE (ScriptFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (ScriptFile().replaceWithText ("G0 X5"));
    EXPECT_TRUE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    ASSERT_EQ (host.startedCode.size(), 2u);
    EXPECT_EQ (host.startedCode[1], "G0 X5");

    // Emptied again, the built-in script applies again.
    ASSERT_TRUE (ScriptFile().replaceWithText (""));
    EXPECT_TRUE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    EXPECT_EQ (host.startedCode.back(), host.builtInScript);
}

TEST_F (CommandScripts, CtrlAltShiftExportsOnceAndOpensWithoutRunning)
{
    host.modifiers = KeyCodes::ctrlModifier | KeyCodes::altModifier | KeyCodes::shiftModifier;
    // False means here that no script was started, although the export and the opening succeeded.
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    EXPECT_TRUE (host.startedCode.empty());
    ASSERT_TRUE (ScriptFile().existsAsFile());
    juce::MemoryBlock bytes;
    ScriptFile().loadFileAsData (bytes);
    // The built-in text has a bare line feed; the export goes out with CR LF.
    EXPECT_EQ (bytes.toString(), "G10 L20 P0 X0\r\nM30");
    ASSERT_EQ (host.openedDocuments.size(), 1u);
    EXPECT_EQ (host.openedDocuments[0], ScriptFile());

    // A second time the edited file is only opened.
    ASSERT_TRUE (ScriptFile().replaceWithText ("edited"));
    // The export does not overwrite, otherwise pressing the keys again would discard the
    // operator's changes.
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    EXPECT_EQ (ScriptFile().loadFileAsString(), "edited");
    EXPECT_EQ (host.openedDocuments.size(), 2u);
    EXPECT_TRUE (host.editorShownFor.empty());
}

TEST_F (CommandScripts, CtrlAltOpensTheEditor)
{
    host.modifiers = KeyCodes::ctrlModifier | KeyCodes::altModifier;
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    // Without Shift the same keys lead to the editor, and no script file is created by opening it.
    EXPECT_EQ (host.editorShownFor, std::vector<CommandID> { offsetXToZero });
    EXPECT_TRUE (host.startedCode.empty());
    EXPECT_FALSE (ScriptFile().exists());

    // Not offered to a host program, nor by handlers that offer no editing: the script runs.
    host.startedThroughApi = true;
    // Ctrl and Alt are still held for both calls, so the script runs because editing is not
    // offered and not because the keys were released.
    EXPECT_TRUE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    host.startedThroughApi = false;
    EXPECT_TRUE (commands->RunCommandScript (offsetXToZero, false, nullptr));
    EXPECT_EQ (host.startedCode.size(), 2u);
}

TEST_F (CommandScripts, NothingRunsWhenRefused)
{
    // Each condition is put back before the next is broken, so each refusal has a single cause. In
    // this first case the code does reach the host, which declines it.
    host.engineTakesCode = false;
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    EXPECT_EQ (host.CountLog ("did not take"), 1);

    host.engineTakesCode = true;
    host.readyForCommand = false;
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));

    host.readyForCommand = true;
    Record (offsetXToZero).enabled = false;
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));

    Record (offsetXToZero).enabled = true;
    host.builtInScript.clear();
    EXPECT_FALSE (commands->RunCommandScript (offsetXToZero, true, nullptr));
    EXPECT_EQ (host.CountLog ("has no script"), 1);
    // The one entry comes from the first attempt; the other three were refused before any code was
    // handed over.
    EXPECT_EQ (host.startedCode.size(), 1u);
}

TEST_F (CommandScripts, OpenFileExternallyOnlyExistingFiles)
{
    EXPECT_FALSE (commands->OpenFileExternally (profile.File ("missing.gcode")));
    EXPECT_TRUE (host.openedDocuments.empty());
    const auto file = profile.File ("there.gcode");
    ASSERT_TRUE (file.replaceWithText ("G0"));
    EXPECT_TRUE (commands->OpenFileExternally (file));
    EXPECT_EQ (host.openedDocuments.size(), 1u);
}

TEST_F (CommandScripts, UndoRestoresTransformations)
{
    auto& t = host.transformation;
    // Twelve numbers in groups of three; the last group is the origin, here a shift of 5 along X
    // with unchanged axes.
    const double shifted[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0 };   // columns: X, Y, Z images, origin

    commands->PushTransformMatrix (nullptr);      // the identity
    // A push equal to the newest entry adds nothing, so a single undo step is enough to get past
    // it.
    commands->PushTransformMatrix (nullptr);      // the same again: one entry
    EXPECT_EQ (commands->GetTransformHistory().GetSize(), 1);

    ASSERT_TRUE (t.SetMatrix (shifted));
    // A stored pair is 32 numbers: the matrix in 0 to 15 and its inverse in 16 to 31. Both are
    // needed, because undo brings back the inverse too.
    double pair[32];
    std::copy (t.GetMatrix().m, t.GetMatrix().m + 16, pair);
    std::copy (t.GetInverse().m, t.GetInverse().m + 16, pair + 16);
    commands->PushTransformMatrix (pair);
    EXPECT_EQ (commands->GetTransformHistory().GetSize(), 2);

    // Clears the live transformation, so the shift found after the pop can only come from the
    // history.
    t.Reset();
    EXPECT_TRUE (commands->PopTransformMatrix());
    EXPECT_EQ (t.GetShiftX(), 5.0);
    // Element 3 holds the X shift; the inverse has to undo the shift of 5, hence -5.
    EXPECT_EQ (t.GetInverse()[3], -5.0);
    EXPECT_TRUE (commands->PopTransformMatrix());
    EXPECT_FALSE (t.IsActive());
    // With the history empty, the call answers false and leaves the current transformation as it
    // is.
    EXPECT_FALSE (commands->PopTransformMatrix());
    EXPECT_FALSE (t.IsActive());
}
