/*  What the table readers do with files that are not tables: bytes that are
    not UTF-8 in a rejected line, lines over the limit and files larger than
    any table (a device without end included). */

#include "interpreter/state/CoordSystemTableCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/TableFileCls.h"
#include "interpreter/state/ToolTableCls.h"

#include "TableTestSupport.h"
#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using CorvantixTest::ReadBytes;
using CorvantixTest::TempFolder;
using CorvantixTest::WriteBytes;

namespace
{
    // Lets each test run the same checks on both table types. Every call builds a fresh table, so
    // nothing carries over from one load to the next.
    struct Reader
    {
        const char* name;
        std::function<int (const std::wstring&)> load;
        std::function<bool (const std::wstring&)> saveAfterLoad;  ///< loads, changes nothing, saves to the load path
    };

    std::vector<Reader> Readers()
    {
        // The save is attempted only if the table holds a file after loading, so false can mean
        // either that no file is held or that the save failed.
        return {
            { "tool table", [] (const std::wstring& p) { ToolTableCls t; return t.Load (p); },
              [] (const std::wstring& p) { ToolTableCls t; t.Load (p); return t.HasFile() && t.Save(); } },
            { "coordinate systems", [] (const std::wstring& p) { CoordSystemTableCls t; return t.Load (p); },
              [] (const std::wstring& p) { CoordSystemTableCls t; t.Load (p); return t.HasFile() && t.Save(); } },
        };
    }
}

TEST (InterpStateTableRead, RejectedLinesWithAnyBytesAreLoggedWithinTheirText)
{
    TempFolder folder;
    const std::wstring path = folder.Path ("t.tbl");
    // Cut-off sequences, a lead byte before its end, stray continuation bytes.
    const std::string lines[] = { "\x80" "aaaaa\xe0.\xbe", "T1 D\xe0", "\xf4\x90\x80", "X\xc3" };

    for (const Reader& reader : Readers())
    {
        for (const std::string& line : lines)
        {
            // A new recorder for every line keeps the count of one below tied to this load alone.
            CorvantixTest::RecordingAppServices log;
            // No line feed is added, so "T1 D\xe0" ends the file in mid-sequence: e0 announces
            // three bytes, but nothing follows it. Decoding by the lead byte alone would run past
            // the text.
            WriteBytes (path, line);
            reader.load (path);
            const juce::StringArray found = log.LinesWith ({ "line 1 ", " and is kept unchanged: " });
            ASSERT_EQ (found.size(), 1) << reader.name;
            EXPECT_TRUE (found[0].startsWith ("|!")) << reader.name;
        }
    }
}

TEST (InterpStateTableRead, OverlongLinesAreKeptAndShownShort)
{
    TempFolder folder;
    const std::wstring path = folder.Path ("t.tbl");
    // The line begins like an ordinary tool entry, so its length of 7 + 4000 characters is what
    // gets it set aside.
    const std::string longLine = "T5 D2 ;" + std::string (4000, 'x');
    for (const Reader& reader : Readers())
    {
        CorvantixTest::RecordingAppServices log;
        WriteBytes (path, longLine + "\n");
        // A line that is kept unchanged does not count as a failure of the load, and the result
        // stays 0.
        EXPECT_EQ (reader.load (path), 0) << reader.name;
        const juce::StringArray found = log.LinesWith ({ "line 1 is too long and is kept unchanged: T5 D2 ;xxx" });
        ASSERT_EQ (found.size(), 1) << reader.name;
        // The log line must stay below 300 characters although the line it quotes has 4007, so the
        // quoted text has to be cut.
        EXPECT_LT (found[0].length(), 300) << reader.name;
        EXPECT_TRUE (found[0].endsWith ("...")) << reader.name;

        // The line itself is written back whole.
        EXPECT_TRUE (reader.saveAfterLoad (path)) << reader.name;
        // The shortening applies to the log only; saving must reproduce all 4007 characters and
        // the line feed.
        EXPECT_EQ (ReadBytes (path), longLine + "\n") << reader.name;
    }
}

TEST (InterpStateTableRead, FilesLargerThanAnyTableAreRefusedAndKept)
{
    TempFolder folder;
    const std::wstring big = folder.Path ("big.tbl");
    // A readable first line followed by spaces, one byte over the limit, so the size is the reason
    // for refusal and not the content.
    std::string bytes = "T1 D2\n";
    bytes.resize (TableFileCls::maxFileBytes + 1, ' ');
    WriteBytes (big, bytes);

    // The same content one byte shorter: exactly maxFileBytes is still accepted, which pins the
    // comparison to "larger than".
    std::string limit = "T1 D2\n";
    limit.resize (TableFileCls::maxFileBytes, ' ');
    const std::wstring atLimit = folder.Path ("limit.tbl");
    WriteBytes (atLimit, limit);

    for (const Reader& reader : Readers())
    {
        // The device never reaches an end and has no useful size to ask for beforehand, so the
        // bound must hold while bytes are being read. Without it this load would not return.
        for (const std::wstring& path : { big, std::wstring (L"/dev/zero") })
        {
            CorvantixTest::RecordingAppServices log;
            EXPECT_EQ (reader.load (path), TableFileCls::refusedFile) << reader.name;
            EXPECT_EQ (log.Count ("is larger than 8 MB, more than any table holds, and is not read"), 1) << reader.name;
        }
        // Nothing is written over the refused file.
        EXPECT_FALSE (reader.saveAfterLoad (big)) << reader.name;
        // Comparing the lengths is enough to notice a short table written over the padded file.
        EXPECT_EQ (ReadBytes (big).size(), bytes.size()) << reader.name;

        CorvantixTest::RecordingAppServices log;
        // Only acceptance matters here, so any result from 0 up will do for both readers.
        EXPECT_GE (reader.load (atLimit), 0) << reader.name;
        EXPECT_EQ (log.Count ("is larger than"), 0) << reader.name;
    }

    // The parameters file and the tool list imports read with the same bound.
    {
        CorvantixTest::RecordingAppServices log;
        Interpreter::ModalStateCls state;
        // A missing parameters file also gives -1 but leaves HasParametersFile() true, so that a
        // save can create it. After a refusal it must be false, which is what tells the two apart.
        EXPECT_EQ (state.LoadParameters (L"/dev/zero"), -1);
        EXPECT_FALSE (state.HasParametersFile());
        EXPECT_EQ (log.Count ("Parameters file /dev/zero is larger than 8 MB"), 1);
    }
    {
        CorvantixTest::RecordingAppServices log;
        ToolTableCls t;
        EXPECT_LE (t.ImportCsv (L"/dev/zero"), 0);
        EXPECT_LE (t.ImportTsv (big), 0);
        EXPECT_EQ (t.Count(), 0);
        // One message for each import, as both calls share this recorder.
        EXPECT_EQ (log.Count ("Tool list is larger than 8 MB"), 2);
    }
}
