#include "core/ReplacingFileWriter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

using Corvantix::ReplacingFileWriter;

// The tables put the writer's error text into their log lines (see the table
// file tests), so each failure must name its own reason and a success must
// leave none.
TEST (ReplacingFileWriter, SaysWhyAWriteFailedAndKeepsTheTarget)
{
    CorvantixTest::TempFolder dir;

    {
        ReplacingFileWriter writer (dir.Path ("new.txt"));
        EXPECT_TRUE (writer.Write (std::string ("abc\n")));
        EXPECT_TRUE (writer.Commit());
        EXPECT_EQ (writer.GetErrorText(), "");
        EXPECT_EQ (dir.File ("new.txt").loadFileAsString(), "abc\n");
    }

    ASSERT_TRUE (dir.File ("taken").createDirectory());
    dir.File ("taken").getChildFile ("keep").replaceWithText ("x");

    struct Case
    {
        const char* name;
        std::wstring path;
        std::string reason;
    };
    const Case cases[] = {
        { "folder in the way", dir.Path ("taken"), "the path is a folder" },
        { "missing folder", dir.Path ("no/such/folder/f.txt"), std::generic_category().message (ENOENT) },
        { "empty path", L"", "the path does not name a file" },
        { "zero inside the path", dir.Path ("x") + std::wstring (L"\0y", 2), "the path does not name a file" },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReplacingFileWriter writer (c.path);
        EXPECT_FALSE (writer.IsOpen());
        EXPECT_FALSE (writer.Write (std::string ("abc")));
        EXPECT_FALSE (writer.Commit());
        // The first failure is the reason, not the writes refused after it.
        EXPECT_EQ (writer.GetErrorText(), c.reason);
    }

    EXPECT_EQ (dir.File ("taken").getChildFile ("keep").loadFileAsString(), "x");
    EXPECT_EQ (dir.Folder().getNumberOfChildFiles (juce::File::findFiles), 1);   // new.txt alone
}
