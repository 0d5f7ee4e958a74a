// The rules of a command line (own or handed over by a second start).
#include "app/CommandLineHandler.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Plays the program's part: each case sets the two answers, and opened files and texts are
// recorded. The "reply:" prefix shows that the answer of the text processor reaches the caller.
class RecordingTarget : public CommandLineHandler::Target
{
public:
    bool IsStartedThroughApi() override { return api; }
    bool MayOpenFile() override { return mayOpen; }
    void OpenFile (const juce::File& file) override { opened.add (file.getFullPathName()); }
    juce::String ProcessTextCommand (const juce::String& text) override
    {
        texts.add (text);
        return "reply:" + text;
    }

    bool api = false, mayOpen = true;
    juce::StringArray opened, texts;
};
} // namespace

TEST (CommandLineHandler, RulesInOrder)
{
    CorvantixTest::TempFolder folder;
    // The space in the name makes the quotes in the command lines below matter.
    const auto program = folder.File ("with space.nc");
    ASSERT_TRUE (program.replaceWithText ("G0 X1\n"));
    const auto path = program.getFullPathName();

    using O = CommandLineHandler::Outcome;
    struct Case
    {
        juce::String line;
        bool api, mayOpen;
        O outcome;
        juce::String text;   // given to the text processor
        bool opened;
    };
    // A leading settings path is taken off whatever the case of its ending, and the rest is the
    // text: "isrunning" in one case, an empty text in the other, which must still reach the
    // processor. "hide" appears twice to show that a start through the API ignores it.
    const Case cases[] = {
        { "", false, true, O::ignored, {}, false },
        { "hide", true, true, O::ignored, {}, false },
        { "hide", false, true, O::textCommand, "hide", false },
        { "/p/Mill/Settings.settings isrunning", false, true, O::textCommand, "isrunning", false },
        { "/p/Mill/Settings.SETTINGS", false, true, O::textCommand, "", false },
        { "\"" + path + "\"", false, true, O::fileOpened, {}, true },
        { " \"" + path + "\" ", false, true, O::fileOpened, {}, true },
        { "\"" + path + "\"", false, false, O::fileRefused, {}, false },
        { "/no/such/file.nc", false, true, O::textCommand, "/no/such/file.nc", false },
        { "getversion", false, true, O::textCommand, "getversion", false },
    };
    for (const auto& c : cases)
    {
        // A new target for each case keeps the records of one line out of the next.
        RecordingTarget target;
        target.api = c.api;
        target.mayOpen = c.mayOpen;
        juce::String reply;
        EXPECT_EQ (CommandLineHandler (target).Process (c.line, reply), c.outcome) << c.line;
        // Outcomes other than a text command must leave the reply empty.
        EXPECT_EQ (reply, c.outcome == O::textCommand ? "reply:" + c.text : juce::String()) << c.line;
        // For the bare settings path this expects one recorded empty text, which differs from no
        // text at all.
        if (c.outcome == O::textCommand)
            EXPECT_EQ (target.texts, juce::StringArray (c.text)) << c.line;
        else
            EXPECT_TRUE (target.texts.isEmpty()) << c.line;
        // The refused file is a case with no opening: it exists, but the target does not allow it.
        EXPECT_EQ (target.opened.size(), c.opened ? 1 : 0) << c.line;
        if (c.opened)
        {
            EXPECT_EQ (target.opened[0], path);
        }
    }
}

TEST (CommandLineHandler, ASecondStartHandsOverRelativePathsMadeAbsolute)
{
    CorvantixTest::TempFolder folder;
    const auto program = folder.File ("part.nc");
    ASSERT_TRUE (program.replaceWithText ("G0 X1\n"));
    // The working directory belongs to the whole process, so it is kept here and put back for the
    // tests that follow.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.Folder().setAsCurrentWorkingDirectory());

    struct Case
    {
        juce::String line, forwarded;
    };
    // Only a path that leads to an existing file is rewritten, and its quotes are dropped. A
    // settings path followed by a command stays as typed.
    const Case cases[] = {
        { "./part.nc", program.getFullPathName() },
        { "\"./part.nc\"", program.getFullPathName() },
        { "./missing.nc", "./missing.nc" },       // the text processor gets it unchanged
        { "part.nc", "part.nc" },                 // no slash: a text command
        { "./Mill.settings getversion", "./Mill.settings getversion" },
        { "getversion", "getversion" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CommandLineHandler::ForForwarding (c.line), c.forwarded) << c.line;
    // The loop uses EXPECT, which carries on after a failure, so this line is still reached. It
    // also leaves the temporary folder before that folder's object is destroyed.
    previous.setAsCurrentWorkingDirectory();
}
