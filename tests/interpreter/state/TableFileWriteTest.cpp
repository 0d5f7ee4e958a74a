#include "interpreter/state/TableFileCls.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

// A table that cannot be written says why in the writer's own words, which
// go into the log line, and leaves what was in the way untouched.
TEST (TableFileWrite, FailuresGiveTheWritersReason)
{
    CorvantixTest::TempFolder dir;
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
        std::string error;
        EXPECT_FALSE (TableFileCls::WriteReplacing (c.path, "abc", error));
        EXPECT_EQ (error, c.reason);
    }
    EXPECT_EQ (dir.File ("taken").getChildFile ("keep").loadFileAsString(), "x");

    std::string error = "stale";
    EXPECT_TRUE (TableFileCls::WriteReplacing (dir.Path ("t.tbl"), "abc\n", error));
    EXPECT_EQ (error, "");
    EXPECT_EQ (dir.File ("t.tbl").loadFileAsString(), "abc\n");
}
