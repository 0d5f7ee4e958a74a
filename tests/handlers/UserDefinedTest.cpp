// The user command and generator lists: the folder scan and the header
// lines that name a G-code or Python file.
#include "handlers/user/UserDefinedCls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Writes small files into a temporary folder and checks what ParseHeader reads from each. A file
// without a usable name line falls back to its file name, less the leading digit groups:
// "12_34_drill.nc" gives "drill", and "123_.nc" leaves an empty name. An empty or missing file is
// not listed.
TEST (UserDefined, HeaderLinesNameTheFile)
{
    struct Case
    {
        const char* file;
        const char* text;
        bool listed;
        const char* name;
        const char* description;
        const char* exec;
        int number;
    };
    // The rows fix where the header ends and which line wins. The first code line ends it, so "Too
    // late" is ignored, while "%", semicolon comments and blank lines are passed over. The first
    // name counts, not a later one. A blank after the bracket, as in "( name", makes it no name
    // line. Python files use "# key = value" and split at the first equals sign, so exec keeps
    // "teeth=12" whole.
    const Case cases[] = {
        { "01_face.nc", "(name, Face mill, 42)\n(desc Faces the stock, both ways)\nG0 X0\n", true, "Face mill", "Faces the stock, both ways", "", 42 },
        { "a.nc", "(NAME Capitals)\nG0\n", true, "Capitals", "", "", 0 },
        { "b.nc", "( name Not a name line)\n(desc D)\nG0\n", true, "b", "D", "", 0 },
        { "12_34_drill.nc", "G0 X1\n(name Too late)\n", true, "drill", "", "", 0 },
        { "123_.nc", "G0\n", true, "", "", "", 0 },
        { "c.nc", "%\n; a comment\n\n   (name After header lines)\n", true, "After header lines", "", "", 0 },
        { "d.nc", "(name Number, x7)\n", true, "Number", "", "", 0 },
        { "e.nc", "(desc first)\n(name Second))) \n(name Third)\n", true, "Second", "first", "", 0 },
        { "f.txt", "(name Any extension is G-code)\n", true, "Any extension is G-code", "", "", 0 },
        { "g.py", "#!/usr/bin/env python3\n# name = Gear\n## desc = Makes a gear\n# exec = teeth=12\n# name = Later\n", true, "Gear", "Makes a gear", "teeth=12", 0 },
        { "h.PY", "#names = Prefix counts\nimport os\n# desc = after code\n", true, "Prefix counts", "", "", 0 },
        { "i.py", "# nothing\n# name =\n", true, "i", "", "", 0 },
        { "empty.nc", "", false, "", "", "", 0 },
    };
    CorvantixTest::TempFolder folder;
    for (const auto& c : cases)
    {
        const auto file = folder.File (c.file);
        ASSERT_TRUE (file.replaceWithText (c.text));
        bool found = false;
        juce::String name, description, exec;
        // Starts at -1 so that an expected 0 proves that ParseHeader wrote the number.
        int32_t number = -1;
        EXPECT_EQ (UserDefinedCls::ParseHeader (file, found, name, description, exec, number), c.listed) << c.file;
        // For a file that is not listed the other results are left unchecked.
        if (! c.listed)
            continue;
        EXPECT_EQ (name, c.name) << c.file;
        EXPECT_EQ (description, c.description) << c.file;
        EXPECT_EQ (exec, c.exec) << c.file;
        EXPECT_EQ (number, c.number) << c.file;
    }
    // Set to true beforehand, so that the check below shows that a missing file resets it.
    bool found = true;
    juce::String name, description, exec;
    int32_t number = 0;
    EXPECT_FALSE (UserDefinedCls::ParseHeader (folder.File ("missing.nc"), found, name, description, exec, number));
    EXPECT_FALSE (found);
}

TEST (UserDefined, TheFolderScanListsVisibleFilesInPathOrder)
{
    CorvantixTest::TempFolder profile;
    UserDefinedCodeCls commands;
    EXPECT_EQ (commands.Reload (profile.Folder()), 0) << "no folder, no items";

    // Three of these belong to the command list. The hidden file is skipped, the subfolder is not
    // entered, and gen.nc lies in the generators' folder.
    for (const auto* name : { "UserCmd/20_b.nc", "UserCmd/10_a.py", "UserCmd/.hidden.nc", "UserCmd/Sub/c.nc", "UserCmd/B.nc",
                              "UserGen/gen.nc" })
    {
        ASSERT_TRUE (profile.File (name).create().ok());
        ASSERT_TRUE (profile.File (name).replaceWithText ("G0\n"));
    }
    // An empty file adds nothing to the count, in line with the header test.
    ASSERT_TRUE (profile.File ("UserCmd/empty.nc").create().ok());

    ASSERT_EQ (commands.Reload (profile.Folder()), 3);
    // By character code: digits before capitals.
    EXPECT_EQ (commands.GetItem (0)->name, "a");
    // The numeric prefix decides the place in the list but is not part of the name: 20_b.nc
    // becomes "b".
    EXPECT_EQ (commands.GetItem (1)->name, "b");
    EXPECT_EQ (commands.GetItem (2)->name, "B");
    EXPECT_EQ (commands.GetItem (2)->path, profile.File ("UserCmd/B.nc").getFullPathName());
    // An index outside the list yields null on either side, so callers can ask without checking
    // the count first.
    EXPECT_EQ (commands.GetItem (3), nullptr);
    EXPECT_EQ (commands.GetItem (-1), nullptr);

    // An item a reader holds stays valid while the list is rebuilt.
    const auto held = commands.GetItem (0);
    ASSERT_TRUE (profile.File ("UserCmd/10_a.py").deleteFile());
    EXPECT_EQ (commands.Reload (profile.Folder()), 2);
    EXPECT_EQ (held->name, "a");

    // The same profile folder gives a different list here: this class reads UserGen where the
    // other reads UserCmd.
    UserDefinedGenCls generators;
    EXPECT_EQ (generators.Reload (profile.Folder()), 1);
    generators.Clear();
    EXPECT_EQ (generators.GetCount(), 0);
}
