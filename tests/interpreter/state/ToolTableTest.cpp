/*
 * Checks the tool table: reading and writing its line format, the operations on its records, and
 * the exchange as CSV and TSV. Load parses a file line by line into records keyed by tool number
 * and sets aside the lines it cannot take; SaveToFile writes the records back in ascending order.
 * Many tests therefore save what they loaded and compare bytes with an expected file, which covers
 * parser and writer together. Undefined numbers are NaN throughout and need std::isnan, since NaN
 * equals nothing, not even itself. Data files and temporary folders come from the shared test
 * support.
 */
#include "interpreter/state/ToolTableCls.h"

#include "TableTestSupport.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using CorvantixTest::DataPath;
using CorvantixTest::ReadBytes;
using CorvantixTest::TempFolder;

namespace
{
    /** Loads a file, saves it and answers what was written. */
    std::string LoadAndSave (const std::wstring& from, const TempFolder& temp, int& count)
    {
        // The target name is fixed, so a second call with the same folder overwrites the first
        // result. The source may be that very file, because loading is finished before saving
        // starts.
        ToolTableCls table;
        count = table.Load (from);
        const std::wstring to = temp.Path ("ToolTable.txt");
        EXPECT_TRUE (table.SaveToFile (to));
        return ReadBytes (to);
    }
}

TEST (InterpStateToolTable, FixtureLoadsSavesAndLoadsAgain)
{
    // Has to exist before the load, whose messages are read from it further down.
    CorvantixTest::RecordingAppServices logged;
    const std::string expected = ReadBytes (DataPath ("ToolTable_expected.txt"));
    ASSERT_FALSE (expected.empty());

    ToolTableCls table;
    EXPECT_EQ (table.Load (DataPath ("ToolTable_fixture.txt")), 9);
    EXPECT_TRUE (table.HasFile());

    const ToolEntry* t1 = table.Find (1);
    ASSERT_NE (t1, nullptr);
    EXPECT_EQ (t1->type, toolKindEndMill);
    EXPECT_EQ (t1->material, toolMaterialCarbide);
    EXPECT_EQ (t1->fluteCount, 3);
    EXPECT_EQ (t1->offset.Get (2), -12.5);
    EXPECT_EQ (t1->comment, "roughing cutter");
    // A feed or speed without a usable value reads as NaN, not as 0.
    EXPECT_TRUE (std::isnan (t1->feedZ));

    EXPECT_EQ (table.GetName (2), "ball; 1/8\"; long");
    EXPECT_EQ (table.Find (2)->type, toolKindBallNose);
    EXPECT_EQ (table.GetCoating (2), toolCoatingTiAlN);
    EXPECT_TRUE (table.IsMill (2));

    const ToolEntry* t3 = table.Find (3);
    EXPECT_EQ (t3->toolChangePos.Get (1), 200.0);
    EXPECT_EQ (t3->sensorOffset.x, 1.5);
    EXPECT_TRUE (t3->skipMeasure);
    EXPECT_FALSE (t3->skipChange);
    EXPECT_EQ (t3->taperAngle, 45);
    EXPECT_EQ (t3->coolant, 2);
    EXPECT_EQ (table.GetParam (3, 5), -3.0);
    EXPECT_TRUE (std::isnan (table.GetFeedZ (3)));

    EXPECT_TRUE (std::isnan (table.GetFeed (5)));
    EXPECT_TRUE (std::isnan (table.GetSpindleSpeed (5)));
    EXPECT_EQ (table.GetDiameter (7), 7.0);              // the later line replaced the first
    EXPECT_TRUE (table.IsProbe (11));
    EXPECT_EQ (table.GetMaterial (11), 0);
    EXPECT_TRUE (std::isnan (table.GetFeed (11)));
    EXPECT_EQ (table.GetLength (11), 0.0000004);         // kept, but too small to be written
    EXPECT_NE (table.Find (-1), nullptr);                // the line without a tool number
    EXPECT_EQ (table.Find (8), nullptr);

    ASSERT_EQ (table.GetKeptLines().size(), 5u);
    // The lines that were set aside carry their line number and their raw text, in file order.
    EXPECT_EQ (table.GetKeptLines()[0].lineNumber, 6);
    // One bad field costs the whole line: tool 12 is refused for tcy=nan although its diameter and
    // X offset are plain numbers.
    EXPECT_EQ (table.GetKeptLines()[4].text, "T12 D1 X0.5 tcx=1 tcy=nan;a tool-change axis that is no number");

    // Every line not taken as a record is reported with its line number.
    const std::string log = CorvantixTest::LogText (logged);
    for (const char* part : { "line 6 is not valid", "line 7 is not valid", "line 8 has no tool number",
                              "line 9 is not valid", "line 10 gives tool 7 again and replaces line 5",
                              "line 14 is not valid" })
        EXPECT_NE (log.find (part), std::string::npos) << part << "\n" << log;
    EXPECT_EQ (log.find ("line 13"), std::string::npos);   // a blank line is no data

    TempFolder temp;
    const std::wstring saved = temp.Path ("ToolTable.txt");
    ASSERT_TRUE (table.SaveToFile (saved));
    EXPECT_EQ (ReadBytes (saved), expected);

    // Loading what was written gives the same table and the same file.
    int count = 0;
    EXPECT_EQ (LoadAndSave (saved, temp, count), expected);
    // One less than the 9 of the fixture, although the written text is the same: what the save
    // leaves out cannot be counted again.
    EXPECT_EQ (count, 8);
}

TEST (InterpStateToolTable, CrLfAndGermanLocaleGiveTheSameFile)
{
    const std::string expected = ReadBytes (DataPath ("ToolTable_expected.txt"));
    TempFolder temp;

    const std::wstring crlf = temp.Path ("crlf.txt");
    // A carriage return left at a line's end would slip into a comment or spoil the last value,
    // and the saved bytes would differ.
    CorvantixTest::WriteBytes (crlf, CorvantixTest::WithCrLf (ReadBytes (DataPath ("ToolTable_fixture.txt"))));
    int count = 0;
    EXPECT_EQ (LoadAndSave (crlf, temp, count), expected);
    EXPECT_EQ (count, 9);

    // A kind name that ends a CRLF line without a comment is still recognised.
    ToolEntry entry;
    EXPECT_TRUE (entry.Parse ("T4 D2 typ=\"Spot Drill\"\r\n"));
    EXPECT_EQ (entry.type, toolKindSpotDrill);

    // German numbers use a decimal comma. If reading or writing followed the locale, 12.5 could be
    // read as 12 or written as 12,5. The guard has to stay alive for both steps, and without an
    // active locale the comparison would prove nothing, hence the assertion.
    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    ASSERT_TRUE (german.isActive());
    EXPECT_EQ (LoadAndSave (DataPath ("ToolTable_fixture.txt"), temp, count), expected);
    EXPECT_EQ (count, 9);
}

TEST (InterpStateToolTable, LineParsing)
{
    struct Case { const char* line; bool ok; };
    // A space promises a field, so a double space, a trailing one or one before the semicolon
    // makes the line invalid. A letter needs a number behind it, but text after the number, such
    // as mm, is ignored. An unknown name with an equals sign is skipped, whereas a known one needs
    // a value that fits: 1e12 is too large for the integer flute count.
    const Case cases[] =
    {
        { "", false },
        { ";only a comment", false },
        { "T5 ;space before the comment", false },
        { "T5  D1", false },
        { "T5 D1 ", false },
        { "T5 typ=End Mill", false },              // the unquoted second word is no letter word
        { "T5 Dx", false },
        { "T5 D", false },
        { "T5 R2", false },
        { "T5 stm=yes", false },
        { "T1e20", false },                        // no 32-bit tool number
        { "T5 fc=1e12", false },
        { "T5 Dnan", false },                      // not a finite number
        { "T5 Dinf", false },
        { "T5", true },
        { "T5 I1 J2 Q3", true },
        { "T5 D6.35mm", true },
        { "T5 unknown=3", true },
        { "T-1 D1", true },
    };

    for (const Case& c : cases)
    {
        ToolEntry e;
        EXPECT_EQ (e.Parse (c.line), c.ok) << c.line;
    }

    ToolEntry e;
    // Letters, names and quoted values are matched without regard to case. The first semicolon
    // starts the comment, and later ones belong to it.
    ASSERT_TRUE (e.Parse ("t5 d6.35mm x1 y2 z3 a4 b5 c6 u7 v8 w9 typ=\"v-bit\" mat=carbide cot=\"zrn\" stm=1e-13 stc=0 fc=2.5 ta=-1.5 sfd=0 sfz=-1 ssp=100;a;b"));
    EXPECT_EQ (e.number, 5);
    EXPECT_EQ (e.diameter, 6.35);
    // The letters x y z a b c u v w carry 1 to 9 in index order, so two swapped axes would show.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (e.offset.Get (i), i + 1.0);
    EXPECT_EQ (e.type, toolKindVBit);
    EXPECT_EQ (e.material, toolMaterialCarbide);
    EXPECT_EQ (e.coating, toolCoatingZrN);
    // A flag is set by a value other than 0, however small: 1e-13 counts, 0 does not.
    EXPECT_TRUE (e.skipMeasure);
    EXPECT_FALSE (e.skipChange);
    // Whole-number fields round halves away from zero: 2.5 gives 3 and -1.5 gives -2.
    EXPECT_EQ (e.fluteCount, 3);
    EXPECT_EQ (e.taperAngle, -2);
    // Zero and negative feeds count as not given: sfd=0 and sfz=-1 both end as NaN.
    EXPECT_TRUE (std::isnan (e.feed));
    EXPECT_TRUE (std::isnan (e.feedZ));
    EXPECT_EQ (e.spindleSpeed, 100.0);
    EXPECT_EQ (e.comment, "a;b");

    // A field given twice takes the later value; parsing starts from defaults.
    ASSERT_TRUE (e.Parse ("T6 D1 D2"));
    EXPECT_EQ (e.diameter, 2.0);
    EXPECT_EQ (e.type, 0);
    EXPECT_TRUE (std::isnan (e.spindleSpeed));
    EXPECT_TRUE (e.comment.empty());
}

TEST (InterpStateToolTable, LineWriting)
{
    ToolEntry e;
    e.number = 3;
    e.diameter = 6;
    e.offset[2] = -12.5;
    e.type = toolKindEndMill;
    e.material = toolMaterialCarbide;
    e.totalLength = 50;
    e.fluteCount = 3;
    e.feed = 800;
    e.spindleSpeed = 12000;
    e.comment = "roughing cutter";
    // The diameter and the nine offsets are written even when they are 0. The other fields appear
    // just when they hold a value, so the undefined feedZ leaves no trace. Real numbers keep at
    // least one decimal, while the flute count is written as a whole number.
    EXPECT_EQ (e.ToLine(), "T3 D6.0 X0.0 Y0.0 Z-12.5 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 typ=\"End Mill\" mat=\"Carbide\" "
                           "tln=50.0 fc=3 sfd=800.0 ssp=12000.0;roughing cutter");

    ToolEntry f;
    f.number = 1;
    f.diameter = std::numeric_limits<double>::quiet_NaN();      // written so that the line reads back
    // One undefined axis drops the whole tool-change position, the valid 5 included, because the
    // reader refuses a line with a NaN in it.
    f.toolChangePos = POSITION (5, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0, 0, 0);
    f.sensorOffset = VECTOR (0, 0, 0);
    f.type = 40;                                                 // no such kind
    f.coating = toolCoatingTiN;
    f.fluteCount = -2;
    // Would round to zero in the written decimals, so the field is left out.
    f.pitch = 1e-7;
    // The names count from 1, the array from 0: params[1] is written as par2.
    f.params[1] = 0.5;
    f.feedZ = std::numeric_limits<double>::infinity();
    // The comment is cut at the line break; otherwise its second half would be read back as a tool
    // 9.
    f.comment = "first line\nT9 D9";
    EXPECT_EQ (f.ToLine(), "T1 D0.0 X0.0 Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 cot=\"TiN\" par2=0.5;first line");

    ToolEntry back;
    EXPECT_TRUE (back.Parse (f.ToLine()));
    EXPECT_EQ (back.coating, toolCoatingTiN);

    // The buffer form cuts the line and always ends it with a NUL.
    char buffer[12];
    // Twelve bytes hold 11 characters and the NUL. The result is the number of characters written,
    // not the length of the full line.
    EXPECT_EQ (e.ToLine (buffer, sizeof (buffer)), 11);
    EXPECT_STREQ (buffer, "T3 D6.0 X0.");
    // One byte has room for the NUL alone, so the text is empty and the result 0.
    EXPECT_EQ (e.ToLine (buffer, 1), 0);
    EXPECT_STREQ (buffer, "");

    // A long comment is cut so that the line stays within the reader's limit.
    ToolTableCls table;
    table.Add (4)->comment = std::string (3000, 'c');
    TempFolder temp;
    ASSERT_TRUE (table.SaveToFile (temp.Path ("long.txt")));
    const std::string text = ReadBytes (temp.Path ("long.txt"));
    // The limit does not include the newline, which accounts for the extra byte.
    EXPECT_EQ (text.size(), (size_t) ToolTableCls::maxLineLength + 1);
    ToolTableCls reread;
    EXPECT_EQ (reread.Load (temp.Path ("long.txt")), 1);
}

TEST (InterpStateToolTable, TableOperations)
{
    ToolTableCls t;
    // A new table counts as modified. TakeModified answers the flag and clears it, so the second
    // call says false.
    EXPECT_TRUE (t.TakeModified());
    EXPECT_FALSE (t.TakeModified());

    ASSERT_NE (t.Add (5), nullptr);
    // A number already present gives null, not the existing record, so a caller cannot overwrite a
    // tool by adding it again.
    EXPECT_EQ (t.Add (5), nullptr);
    t.Add (1)->diameter = 3;
    t.Add (-1);
    t.Add (0);
    EXPECT_EQ (t.Count(), 4);

    std::vector<int> order;
    auto pos = t.GetStartPos();
    ToolEntry* record = nullptr;
    while (t.GetNext (pos, record))
        order.push_back (record->number);
    // The walk goes by ascending number although the tools were added as 5, 1, -1, 0.
    EXPECT_EQ (order, (std::vector<int> { -1, 0, 1, 5 }));
    // At the end GetNext answers false and sets the record to null; calling it again gives the
    // same.
    EXPECT_FALSE (t.GetNext (pos, record));
    EXPECT_EQ (record, nullptr);

    // Absent tools read as their absent values.
    EXPECT_TRUE (t.GetName (9).empty());
    EXPECT_TRUE (std::isnan (t.GetDiameter (9)));
    EXPECT_FALSE (t.GetOffset (9).IsAnyDefined());
    EXPECT_FALSE (t.GetSensorOffset (9).IsAnyDefined());
    EXPECT_EQ (t.GetFluteCount (9), 0);
    EXPECT_FALSE (t.IsMill (9));
    // Tool 1 exists, but 6 and -1 are no parameter indexes, so the answer is NaN. Index 0 is valid
    // and reads the default 0.
    EXPECT_TRUE (std::isnan (t.GetParam (1, 6)));
    EXPECT_TRUE (std::isnan (t.GetParam (1, -1)));
    EXPECT_EQ (t.GetParam (1, 0), 0.0);

    // The copy owns its records: setting the diameter to 9 in the source leaves the 3 in the copy.
    ToolTableCls copy;
    copy.CopyFrom (t);
    EXPECT_EQ (copy.Count(), 4);
    t.Find (1)->diameter = 9;
    EXPECT_EQ (copy.GetDiameter (1), 3.0);
    EXPECT_FALSE (copy.HasFile());

    // Tool 0 is written, a tool without a number is not.
    TempFolder temp;
    ASSERT_TRUE (t.SaveToFile (temp.Path ("t.txt")));
    const std::string text = ReadBytes (temp.Path ("t.txt"));
    EXPECT_EQ (text.find ("T-1"), std::string::npos);
    // The record numbered -1 comes first in the walk, yet the file begins with tool 0.
    EXPECT_EQ (text.find ("T0 "), 0u);

    // Erase answers how many records it removed, so an absent number gives 0 and is no error.
    EXPECT_EQ (t.Erase (5), 1);
    EXPECT_EQ (t.Erase (5), 0);

    t.Clear();
    EXPECT_EQ (t.Count(), 0);
    // The flag was last taken before the first Add, so it stands for the changes made since then.
    EXPECT_TRUE (t.TakeModified());

    // Load stores the path even when the file is missing, so Save creates it;
    // an empty table gives an empty file, which loads as 0 lines.
    EXPECT_EQ (t.Load (temp.Path ("ToolTable.txt")), -1);
    EXPECT_TRUE (t.HasFile());
    ASSERT_TRUE (t.Save());
    EXPECT_TRUE (temp.File ("ToolTable.txt").existsAsFile());
    EXPECT_EQ (temp.File ("ToolTable.txt").getSize(), 0);
    EXPECT_EQ (t.Load (temp.Path ("ToolTable.txt")), 0);
    EXPECT_EQ (t.LoadFromFile (nullptr), -1);

    // Saving leaves no temporary files behind.
    EXPECT_EQ (temp.Folder().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (InterpStateToolTable, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    TempFolder temp;
    ToolTableCls t;
    t.Add (1)->diameter = 2;

    CorvantixTest::RecordingAppServices logged;
    // The save does not create missing folders; it answers false and logs the path.
    EXPECT_FALSE (t.SaveToFile (temp.Path ("missing-folder/ToolTable.txt")));
    EXPECT_NE (CorvantixTest::LogText (logged).find ("Tool table not saved to"), std::string::npos);

    // A folder in the file's place stays as it is.
    ASSERT_TRUE (temp.File ("ToolTable.txt").createDirectory());
    temp.File ("ToolTable.txt").getChildFile ("inside.txt").replaceWithText ("keep");
    // The save must not clear the folder away to make room for the file. The text inside shows
    // that nothing was removed.
    EXPECT_FALSE (t.SaveToFile (temp.Path ("ToolTable.txt")));
    EXPECT_EQ (temp.File ("ToolTable.txt").getChildFile ("inside.txt").loadFileAsString(), "keep");

    // An empty path writes nothing and is no failure.
    EXPECT_TRUE (t.SaveToFile (L""));
    ToolTableCls noFile;
    // A table that never loaded a file has no path, so Save acts as with the empty path.
    EXPECT_TRUE (noFile.Save());
}

//==============================================================================
TEST (InterpStateToolExchange, CsvExport)
{
    ToolTableCls empty;
    const std::string header = empty.ToCsv();
    // A single newline means that an empty table exports just its header. The header's length is
    // used below to cut it off the longer texts.
    EXPECT_EQ (std::count (header.begin(), header.end(), '\n'), 1);
    EXPECT_EQ (header.substr (header.size() - 7), ",Spin,\n");

    ToolTableCls t;
    ToolEntry* e = t.Add (3);
    e->type = toolKindEndMill;
    e->diameter = 6;
    e->totalLength = 50;
    e->fluteCount = 3;
    e->material = toolMaterialCarbide;
    e->feed = 800;
    e->spindleSpeed = 12000;
    // A tool without a number is not exported: the expected text below holds the row of tool 3
    // alone.
    t.Add (-1);
    const std::string csv = t.ToCsv();
    // The diameter fills two columns. The undefined feedZ leaves its column empty instead of
    // writing a 0, which would read back as a real value.
    EXPECT_EQ (csv.substr (header.size()),
               "3,END MILL,End Mill,\"\",mm,6.0,6.0,0,0,0.0,mm,50.0,0.0,0.0,0.0,0.0,0,0.0,3,mm,0.0,Carbide,mm,F,800.0,,S,12000.0\n");

    ToolEntry* d = t.Add (4);
    d->type = toolKindSpadeDrill;          // a kind without a CSV name
    d->shankDiameter = 6;
    d->shoulderDiameter = 5;
    d->coating = toolCoatingTiN;           // a coating goes out only with a material
    const std::string withDrill = t.ToCsv();
    // The CSV name is empty for this kind, but its plain name still goes out. The undefined feed
    // and speed leave the columns after F and S empty. The 118 and 45 are not set in the entry:
    // they come with the drill kind, where the end mill row has 0.
    EXPECT_NE (withDrill.find ("\n4,,Spade Drill,\"\",mm,0.0,0.0,118,0,0.0,mm,0.0,0.0,6.0,0.0,5.0,45,0.0,0,mm,0.0,,mm,F,,,S,\n"),
               std::string::npos) << withDrill;

    TempFolder temp;
    ASSERT_TRUE (t.ExportCsv (temp.Path ("tools.csv")));
    EXPECT_EQ (ReadBytes (temp.Path ("tools.csv")), withDrill);
    EXPECT_FALSE (t.ExportCsv (temp.Path ("missing/tools.csv")));
}

TEST (InterpStateToolExchange, CsvRoundTripKeepsWhatTheFormatCarries)
{
    ToolTableCls t;
    ToolEntry* e = t.Add (12);
    e->type = toolKindBallNose;
    e->comment = "6mm, \"long\" ball";   // a comma and quotes survive the round trip
    e->diameter = 6.35;
    e->taperAngle = 7;
    e->cornerRadius = 3.175;
    e->totalLength = 60;
    e->length = 40;
    e->shankDiameter = 6;
    e->shoulderLength = 30;
    e->shoulderDiameter = 5.5;
    e->fluteLength = 20;
    e->fluteCount = 2;
    e->pitch = 1.25;
    e->material = toolMaterialCobalt;
    e->coating = toolCoatingAlTin;
    e->feed = 1200;
    e->feedZ = 300;
    e->spindleSpeed = 18000;
    // Not carried by the format:
    e->offset[2] = -5;
    e->toolChangePos[0] = 100;
    e->sensorOffset.x = 1;
    e->skipMeasure = true;
    e->coolant = 2;
    e->sizeX = 4;
    e->travel = 9;
    e->params[0] = 3;
    ToolEntry* g = t.Add (13);
    g->type = toolKindGunDrill;            // no CSV name: comes back as 0
    g->diameter = 2;

    TempFolder temp;
    ASSERT_TRUE (t.ExportCsv (temp.Path ("round.csv")));

    ToolTableCls back;
    // The import replaces a record with the same number as a whole, so this text must be gone
    // afterwards.
    back.Add (12)->comment = "replaced by the import";
    EXPECT_EQ (back.ImportCsv (temp.Path ("round.csv")), 2);
    // An import does not take over the path; otherwise a later Save would write the table's own
    // format over the CSV file.
    EXPECT_FALSE (back.HasFile());

    const ToolEntry* r = back.Find (12);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->type, toolKindBallNose);
    // The pointer e is read here after tool 13 was added, so adding a record must leave pointers
    // to the others valid.
    EXPECT_EQ (r->comment, e->comment);
    EXPECT_EQ (r->diameter, 6.35);
    EXPECT_EQ (r->taperAngle, 7);
    EXPECT_EQ (r->cornerRadius, 3.175);
    EXPECT_EQ (r->totalLength, 60.0);
    EXPECT_EQ (r->length, 40.0);
    EXPECT_EQ (r->shankDiameter, 6.0);
    EXPECT_EQ (r->shoulderLength, 30.0);
    EXPECT_EQ (r->shoulderDiameter, 5.5);
    EXPECT_EQ (r->fluteLength, 20.0);
    EXPECT_EQ (r->fluteCount, 2);
    EXPECT_EQ (r->pitch, 1.25);
    EXPECT_EQ (r->material, toolMaterialCobalt);
    EXPECT_EQ (r->coating, toolCoatingAlTin);
    EXPECT_EQ (r->feed, 1200.0);
    EXPECT_EQ (r->feedZ, 300.0);
    EXPECT_EQ (r->spindleSpeed, 18000.0);

    // From here on the fields the CSV has no column for: they come back as defaults, not as the
    // values set above.
    EXPECT_TRUE (r->offset.IsZero());
    EXPECT_TRUE (r->toolChangePos.IsZero());
    EXPECT_TRUE (r->sensorOffset.IsZero());
    EXPECT_FALSE (r->skipMeasure);
    EXPECT_EQ (r->coolant, 0);
    EXPECT_EQ (r->sizeX, 0.0);
    EXPECT_EQ (r->travel, 0.0);
    EXPECT_EQ (r->params[0], 0.0);
    EXPECT_EQ (back.Find (13)->type, toolKindUnknown);
}

TEST (InterpStateToolExchange, CsvImportFixture)
{
    ToolTableCls t;
    EXPECT_EQ (t.ImportCsv (DataPath ("tools_import.csv")), 3);

    const ToolEntry* a = t.Find (1);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->comment, "6mm, 3 flutes");
    EXPECT_EQ (a->type, toolKindEndMill);
    EXPECT_EQ (a->cornerRadius, 0.5);
    EXPECT_EQ (a->fluteCount, 3);
    EXPECT_EQ (a->material, toolMaterialCarbide);
    EXPECT_EQ (a->coating, toolCoatingTiAlN);
    EXPECT_EQ (a->feed, 800.0);
    EXPECT_EQ (a->feedZ, 300.0);
    EXPECT_EQ (a->spindleSpeed, 12000.0);

    const ToolEntry* b = t.Find (2);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->comment, "say \"hi\"");
    EXPECT_EQ (b->type, toolKindTwistDrill);
    EXPECT_EQ (b->material, toolMaterialHSS);
    // The circumference is divided by 1000 because the cutting speed is in metres: 100 /
    // 0.00942478 gives about 10610 revolutions per minute. The feeds follow from it: 10610 * 0.05
    // * 2 is about 1061 and 10610 * 0.02 * 2 about 424.
    const double rpm = 100 / (3.0 * 3.141592653589793 / 1000);   // cutting speed V at 3 mm
    EXPECT_NEAR (b->spindleSpeed, rpm, 1e-9);
    EXPECT_NEAR (b->feed, rpm * 0.05 * 2, 1e-9);                   // per tooth times teeth
    EXPECT_NEAR (b->feedZ, rpm * 0.02 * 2, 1e-9);

    const ToolEntry* c = t.Find (3);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->type, toolKindUnknown);                            // kind names are upper case
    // An unknown kind does not cost the record; its other columns are still read.
    EXPECT_EQ (c->diameter, 4.0);
    EXPECT_TRUE (std::isnan (c->feed));

    EXPECT_EQ (t.Find (5), nullptr);
    EXPECT_EQ (t.ImportCsv (L"/nonexistent/tools.csv"), -1);
    // Surrounding blanks, quotes and line ends are stripped and case is ignored. An unknown name
    // gives 0, the same as no material.
    EXPECT_EQ (ToolTableCls::MaterialIndex ("  \"cObAlT\" \n"), toolMaterialCobalt);
    EXPECT_EQ (ToolTableCls::MaterialIndex ("steel"), 0);
}

TEST (InterpStateToolExchange, TsvImportFixture)
{
    ToolTableCls t;
    EXPECT_EQ (t.ImportTsv (DataPath ("tools_import.tsv")), 3);
    EXPECT_EQ (t.GetName (1), "6mm flat");
    EXPECT_EQ (t.GetDiameter (1), 6.0);
    EXPECT_DOUBLE_EQ (t.GetDiameter (2), 6.35);
    EXPECT_EQ (t.GetDiameter (3), 0.0);            // a unit it does not know
    EXPECT_EQ (t.Find (4), nullptr);
    EXPECT_TRUE (std::isnan (t.GetFeed (1)));
    EXPECT_EQ (t.ImportTsv (L"/nonexistent/tools.tsv"), -1);

    TempFolder temp;
    CorvantixTest::WriteBytes (temp.Path ("crlf.tsv"),
                               CorvantixTest::WithCrLf (ReadBytes (DataPath ("tools_import.tsv"))));
    ToolTableCls u;
    EXPECT_EQ (u.ImportTsv (temp.Path ("crlf.tsv")), 3);

    CorvantixTest::WriteBytes (temp.Path ("empty-first.tsv"), "\nnumber\tdescription\n");
    // The first line should hold the column names, and here it is empty. The file could be read,
    // so the answer is 0 tools and not the -1 of a missing file.
    EXPECT_EQ (u.ImportTsv (temp.Path ("empty-first.tsv")), 0);
}
