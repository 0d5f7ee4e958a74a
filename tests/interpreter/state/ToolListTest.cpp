/*
 * Checks how a list of tools is filled from a table, edited, stored back and exchanged with files
 * and the clipboard. Small helpers build entries and put them into a table; most tests then merge
 * that table into a list and compare the tool numbers, which shows content and ascending order at
 * once. The second argument of MergeFromTable picks the kind of merge: false replaces the numbers
 * 1 to 499 as a whole, true touches just the numbers the table brings. An import works the first
 * way, so a failed read has to stop before the merge.
 */
#include "interpreter/state/ToolListCls.h"
#include "interpreter/state/ToolTableCls.h"

#include "support/RecordingAppServices.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using CorvantixTest::TempFolder;

namespace
{
ToolEntry tool (int32_t number, const std::string& name, double diameter = 6, double zOffset = 0)
{
    ToolEntry t;
    t.number = number;
    t.comment = name;
    t.diameter = diameter;
    t.offset[2] = zOffset;
    return t;
}

// A number may be put into a table once: Add answers null for a number the table already holds.
void put (ToolTableCls& table, const ToolEntry& t)
{
    *table.Add (t.number) = t;
}

std::vector<int32_t> numbers (const ToolListCls& list)
{
    std::vector<int32_t> n;
    for (const auto& t : list.GetTools())
        n.push_back (t.number);
    return n;
}

void write (const std::wstring& path, const std::string& text)
{
    juce::File (juce::String (path.c_str())).replaceWithText (text);
}
} // namespace

TEST (ToolList, AWholeTableReplacesToolsOneTo499AndKeepsTheOthers)
{
    ToolTableCls first;
    for (int32_t n : { 0, 3, 12, 500, 999, 1200 })
        put (first, tool (n, "t" + std::to_string (n)));
    ToolListCls list;
    list.MergeFromTable (first, false);
    EXPECT_EQ (numbers (list), (std::vector<int32_t> { 0, 3, 12, 500, 999, 1200 }));

    // Tools 3 and 12 lie in 1 to 499 and are missing here, so they go. 0, 999 and 1200 are outside
    // that range and stay. 500 is outside it too, but the table brings it, so its entry is
    // replaced and the diameter becomes 10.
    ToolTableCls second;
    put (second, tool (7, "t7"));
    put (second, tool (500, "other", 10));
    list.MergeFromTable (second, false);
    EXPECT_EQ (numbers (list), (std::vector<int32_t> { 0, 7, 500, 999, 1200 }));
    EXPECT_EQ (list.GetAt (list.IndexOf (500))->diameter, 10);

    // By number: everything else stays.
    ToolTableCls third;
    put (third, tool (3, "t3"));
    list.MergeFromTable (third, true);
    EXPECT_EQ (numbers (list), (std::vector<int32_t> { 0, 3, 7, 500, 999, 1200 }));
}

TEST (ToolList, TheSameNameKeepsWhatWasSetOnThisMachineAnotherNameReplacesAll)
{
    ToolEntry listed = tool (5, "Drill 5", 5, -42.5);
    listed.toolChangePos[0] = 100;
    listed.sensorOffset = VECTOR (1, 2, 3);
    listed.skipMeasure = true;
    listed.params[3] = 7;
    ToolTableCls start;
    put (start, listed);
    ToolListCls list;
    list.MergeFromTable (start, false);

    // Number and comment both match the listed tool, so the diameter comes from the table, while
    // the offset stays at -42.5 although the table says 0.
    ToolTableCls same;
    put (same, tool (5, "Drill 5", 5.5, 0));
    list.MergeFromTable (same, true);
    // The reference is read before the next merge; after that the entry is fetched again through
    // GetAt.
    const ToolEntry& kept = *list.GetAt (0);
    EXPECT_EQ (kept.diameter, 5.5);
    EXPECT_EQ (kept.offset[2], -42.5);
    EXPECT_EQ (kept.toolChangePos[0], 100);
    EXPECT_EQ (kept.sensorOffset.z, 3);
    EXPECT_TRUE (kept.skipMeasure);
    EXPECT_EQ (kept.params[3], 7);

    // Same number but another comment counts as a different tool: the old offsets and flags must
    // not pass on to it.
    ToolTableCls other;
    put (other, tool (5, "Mill 5", 8, -1));
    list.MergeFromTable (other, true);
    EXPECT_EQ (list.GetAt (0)->offset[2], -1);
    EXPECT_FALSE (list.GetAt (0)->skipMeasure);
}

TEST (ToolList, StoringMakesTheTableHoldTheListAndKeepsToolsFrom1000Up)
{
    ToolTableCls table;
    for (int32_t n : { 1, 2, 1500 })
        put (table, tool (n, "t"));
    put (table, tool (-3, "no number"));
    ToolListCls list;
    list.MergeFromTable (table, false);
    // Tool 2 is still in the table and tool 20 is only in the list, so storing has to erase as
    // well as add.
    ASSERT_TRUE (list.RemoveAt (list.IndexOf (2)));
    ASSERT_GE (list.Add (tool (20, "new", 3, -10)), 0);
    list.StoreToTable (table);

    EXPECT_NE (table.Find (1), nullptr);
    EXPECT_EQ (table.Find (2), nullptr);
    ASSERT_NE (table.Find (20), nullptr);
    EXPECT_EQ (table.Find (20)->offset[2], -10);
    EXPECT_NE (table.Find (1500), nullptr);
    EXPECT_NE (table.Find (-3), nullptr);
}

TEST (ToolList, AddRefusesNumbersOutsideTheRangeOrTakenAndUpdateNeedsTheNumber)
{
    ToolListCls list;
    EXPECT_EQ (list.Add (tool (-1, "")), -1);
    EXPECT_EQ (list.Add (tool (1000, "")), -1);
    // Add answers the index at which the entry was inserted. After 9 is in, 0 goes before it to
    // index 0 and 4 goes between them to index 1, which keeps the list sorted.
    EXPECT_EQ (list.Add (tool (9, "a")), 0);
    EXPECT_EQ (list.Add (tool (9, "b")), -1);
    EXPECT_EQ (list.Add (tool (0, "zero")), 0);
    EXPECT_EQ (list.Add (tool (4, "four")), 1);
    EXPECT_EQ (numbers (list), (std::vector<int32_t> { 0, 4, 9 }));
    // Update looks the entry up by its number and answers its index, here 2 in 0, 4, 9, or -1 when
    // the number is not listed.
    EXPECT_EQ (list.Update (tool (9, "renamed", 2)), 2);
    EXPECT_EQ (list.GetAt (2)->comment, "renamed");
    EXPECT_EQ (list.Update (tool (8, "none")), -1);
}

TEST (ToolList, AnImportThatFailsOrReadsNoToolLeavesTheListAsItWas)
{
    CorvantixTest::RecordingAppServices logged;
    TempFolder temp;
    ToolTableCls table;
    // Tools 1 and 2 lie in the range a whole merge replaces, so merging an empty result would
    // remove them; 600 would survive even then.
    for (int32_t n : { 1, 2, 600 })
        put (table, tool (n, "t"));
    ToolListCls list;
    list.MergeFromTable (table, false);
    const auto before = numbers (list);

    EXPECT_EQ (list.Import (temp.Path ("missing.txt")), ToolListCls::ImportResult::unreadable);
    write (temp.Path ("empty.txt"), "");
    EXPECT_EQ (list.Import (temp.Path ("empty.txt")), ToolListCls::ImportResult::noTools);
    write (temp.Path ("junk.csv"), "this is, no tool list\n");
    EXPECT_EQ (list.Import (temp.Path ("junk.csv")), ToolListCls::ImportResult::noTools);
    // The content is a valid tool line, so the extension alone is the reason for the refusal.
    write (temp.Path ("tools.doc"), "T1 D3\n");
    EXPECT_EQ (list.Import (temp.Path ("tools.doc")), ToolListCls::ImportResult::unknownKind);
    EXPECT_EQ (numbers (list), before);

    // The upper-case extension is accepted like the lower-case one. Tools 1 and 2 make way for 7,
    // and 600 stays.
    write (temp.Path ("TOOLS.TXT"), "T7 D3 Z-12;seven\n");
    EXPECT_EQ (list.Import (temp.Path ("TOOLS.TXT")), ToolListCls::ImportResult::merged);
    EXPECT_EQ (numbers (list), (std::vector<int32_t> { 7, 600 }));
}

TEST (ToolList, ExportsReadBackByTheImportInEveryFormat)
{
    CorvantixTest::RecordingAppServices logged;
    TempFolder temp;
    ToolListCls list;
    ToolEntry mill = tool (3, "Mill\twith a tab", 6.35, -20);
    mill.type = toolKindEndMill;
    mill.totalLength = 50.8;
    list.Add (mill);
    list.Add (tool (11, "Drill 11", 4.2, -31));

    for (const char* name : { "out.tsv", "OUT.CSV", "out.txt", "noextension" })
    {
        SCOPED_TRACE (name);
        const std::wstring path = temp.Path (name);
        ASSERT_TRUE (list.Export (path));
        ToolTableCls read;
        const std::wstring ext = ToolListCls::LowerExtension (path);
        // A name without an extension is read by Load, like .txt, because the export writes the
        // tool table's own line format for it.
        const int count = ext == L".tsv" ? read.ImportTsv (path) : ext == L".csv" ? read.ImportCsv (path) : read.Load (path);
        ASSERT_EQ (count, 2);
        ASSERT_NE (read.Find (3), nullptr);
        EXPECT_NEAR (read.Find (3)->diameter, 6.35, 1e-9);
        EXPECT_NEAR (read.Find (11)->diameter, 4.2, 1e-9);
        EXPECT_EQ (read.Find (11)->comment, "Drill 11");
        // Tabs separate the TSV columns, so a tab inside the name has to go out as a space or the
        // later columns would shift.
        if (ext == L".tsv")
        {
            EXPECT_EQ (read.Find (3)->comment, "Mill with a tab");
            EXPECT_NEAR (read.Find (3)->totalLength, 50.8, 1e-9);
        }
    }

    // The TSV round trip through the dialog's own import.
    ToolListCls back;
    // Needs the out.tsv written by the loop above.
    ASSERT_EQ (back.Import (temp.Path ("out.tsv")), ToolListCls::ImportResult::merged);
    EXPECT_EQ (numbers (back), (std::vector<int32_t> { 3, 11 }));
}

TEST (ToolList, ThePasteTakesOnlyOneWholeToolLineAndKeepsTheNumber)
{
    ToolEntry parsed;
    // Blank text, two tool lines and text that is no tool line are refused; a paste fills a single
    // entry.
    for (const char* refused : { "", "   ", "\n", "T1 D2\nT2 D3", "this is no tool" })
        EXPECT_FALSE (ToolListCls::ParseClipboard (refused, parsed)) << '"' << refused << '"';

    ToolListCls list;
    list.Add (tool (4, "four", 4, -4));
    // The trailing line break does not count as a second line. The pasted number 77 is dropped:
    // the entry at index 0 keeps its 4 and takes the rest.
    ASSERT_TRUE (ToolListCls::ParseClipboard ("T77 D12.5 Z-3;copied\r\n", parsed));
    ASSERT_TRUE (list.PasteAt (0, parsed));
    EXPECT_EQ (list.GetAt (0)->number, 4);
    EXPECT_EQ (list.GetAt (0)->diameter, 12.5);
    EXPECT_EQ (list.GetAt (0)->comment, "copied");
    // The list has one entry, so index 1 is past its end.
    EXPECT_FALSE (list.PasteAt (1, parsed));

    // The comment alone is longer than the limit, so the text is cut to exactly maxClipboardBytes.
    ToolEntry longName = tool (1, std::string (5000, 'x'));
    EXPECT_EQ (ToolListCls::FormatClipboard (longName).size(), ToolListCls::maxClipboardBytes);
    ToolEntry copy;
    ASSERT_TRUE (ToolListCls::ParseClipboard (ToolListCls::FormatClipboard (list.GetTools()[0]), copy));
    EXPECT_EQ (copy.comment, "copied");
}

TEST (ToolList, ChangingTheTypeClearsOnlyTheFieldsTheNewTypeDoesNotUse)
{
    ToolEntry t = tool (1, "x", 10);
    t.totalLength = 60;
    t.cornerRadius = 1;
    t.taperAngle = 30;
    t.fluteCount = 4;
    t.pitch = 1.5;
    t.coolant = 2;

    // A ball nose uses the taper angle, but neither the corner radius nor the pitch.
    t.type = toolKindBallNose;
    ClearFieldsUnusedByType (t);
    EXPECT_EQ (t.cornerRadius, 0);
    EXPECT_EQ (t.taperAngle, 30);
    EXPECT_EQ (t.pitch, 0);

    // The pitch was cleared by the step before, so it is set again to show that a tap keeps it.
    t.type = toolKindTapCut;
    t.pitch = 1.5;
    ClearFieldsUnusedByType (t);
    EXPECT_EQ (t.fluteCount, 0);
    EXPECT_EQ (t.taperAngle, 0);
    EXPECT_EQ (t.pitch, 1.5);

    t.type = toolKindUnknown;
    ClearFieldsUnusedByType (t);
    EXPECT_EQ (t.diameter, 10);   // the diameter is the tool's, whatever its type
    EXPECT_EQ (t.totalLength, 0);
    EXPECT_EQ (t.coolant, 0);

    const ToolTypeFields probe = GetToolTypeFields (toolKindProbe);
    EXPECT_TRUE (probe.probe && probe.sizeZ && probe.length);
    EXPECT_FALSE (probe.shankDiameter || probe.fluteCount);
    EXPECT_FALSE (GetToolTypeFields (toolKindBore).fluteLength);
    EXPECT_TRUE (GetToolTypeFields (toolKindAnnularCutter).fluteCount);
}
