// The profile's text files are read only when they are regular files.
#include "text/TextFileLines.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST (TextFileLines, OnlyARegularFileWithinTheLimitIsRead)
{
    CorvantixTest::TempFolder temp;
    const auto file = temp.File ("Language.txt");
    const auto path = file.getFullPathName().toStdString();
    const auto text = temp.File ("text.txt");
    ASSERT_TRUE (text.replaceWithText ("one\ntwo\n"));

    struct Case
    {
        const char* what;
        // Run inside the loop rather than while the table is built, because the cases share one
        // path and each needs it free.
        std::function<bool()> make;
        TextFileLines::Status status;
    };
    const Case cases[] = {
        { "nothing", [] { return true; }, TextFileLines::Status::Missing },
        { "a FIFO", [&] { return ::mkfifo (path.c_str(), 0600) == 0; }, TextFileLines::Status::Unreadable },
        { "a link to a device", [&] { return ::symlink ("/dev/zero", path.c_str()) == 0; }, TextFileLines::Status::Unreadable },
        { "a folder", [&] { return file.createDirectory().wasOk(); }, TextFileLines::Status::Unreadable },
        { "a link to a regular file", [&] { return ::symlink (text.getFullPathName().toRawUTF8(), path.c_str()) == 0; },
          TextFileLines::Status::Read },
    };
    // The two removals complement each other: unlink takes away a file, link or FIFO, rmdir an
    // empty folder. The call that does not apply fails, and its result is ignored.
    for (const auto& k : cases)
    {
        ::unlink (path.c_str());
        ::rmdir (path.c_str());
        ASSERT_TRUE (k.make()) << k.what;
        // Opening a FIFO that has no writer would normally wait, and /dev/zero never reaches an
        // end.
        const auto lines = TextFileLines::Read (file, 100, 1000);     // returns: neither blocks nor grows
        EXPECT_EQ (lines.GetStatus(), k.status) << k.what;
        // "one\ntwo\n" counts as two lines; the final line end does not open an empty third.
        EXPECT_EQ (lines.GetLines().size(), k.status == TextFileLines::Status::Read ? 2u : 0u) << k.what;
    }

    ::unlink (path.c_str());
    // The link left by the last case is removed first, so this creates a regular file. Its 1001
    // characters exceed 1000 but not 2000, so it is the last argument of Read that turns it down.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 1001)));
    EXPECT_EQ (TextFileLines::Read (file, 2000, 1000).GetStatus(), TextFileLines::Status::TooLarge);
}
