/*
 * Checks the text file behind the coordinate-system table: which lines are accepted, how a table
 * is written, and that writing is stable. Two tests push one fixture through Load and Save and
 * compare the result byte for byte with an expected file, also with CRLF line ends and under a
 * German locale. The third covers single lines and the rules for adding, iterating, clearing and
 * failing to save. Save takes no path, so a Load has to come first for anything to reach the disk.
 */
#include "interpreter/state/CoordSystemTableCls.h"

#include "TableTestSupport.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using CorvantixTest::DataPath;
using CorvantixTest::ReadBytes;
using CorvantixTest::TempFolder;

TEST (InterpStateCoordTable, FixtureLoadsSavesAndLoadsAgain)
{
    CorvantixTest::RecordingAppServices logged;
    const std::string expected = ReadBytes (DataPath ("CoordinateSystem_expected.txt"));
    ASSERT_FALSE (expected.empty());

    CoordSystemTableCls table;
    EXPECT_EQ (table.Load (DataPath ("CoordinateSystem_fixture.txt")), 7);

    EXPECT_EQ (table.GetOffset (1).Get (0), -120.5);
    EXPECT_EQ (table.Find (1)->comment, "fixture left");
    EXPECT_EQ (table.GetOffset (2).Get (0), 11.0);        // the later line replaced the first
    EXPECT_EQ (table.Find (2)->comment, "system 2 again");
    EXPECT_TRUE (table.GetOffset (3).IsZero());
    EXPECT_EQ (table.GetRotation (3), 0.0);
    EXPECT_EQ (table.GetOffset (4).Get (8), 9.0);           // lower-case letters read alike
    EXPECT_EQ (table.GetRotation (4), -10.5);
    EXPECT_NE (table.Find (0), nullptr);                    // kept in memory, never written as an entry
    EXPECT_NE (table.Find (-1), nullptr);
    // An unknown system reads as an undefined offset and a NaN rotation, which keeps it distinct
    // from system 3, present with real zeros.
    EXPECT_FALSE (table.GetOffset (5).IsAnyDefined());
    EXPECT_TRUE (std::isnan (table.GetRotation (5)));

    const std::string log = CorvantixTest::LogText (logged);
    for (const char* part : { "line 5 is not valid", "line 6 is not valid", "line 7 is not valid",
                              "line 8 has no coordinate-system number", "line 9 has no coordinate-system number",
                              "line 10 gives coordinate system 2 again and replaces line 2",
                              "line 12 is not valid", "line 13 is not valid" })
        EXPECT_NE (log.find (part), std::string::npos) << part << "\n" << log;

    // The comment of system 2's first line kept its further semicolons.
    CoordSystemTableCls::Data d;
    ASSERT_TRUE (d.Parse ("N2 X10 Y20 Z-5.25 R90;rotated; with ; more semicolons"));
    EXPECT_EQ (d.comment, "rotated; with ; more semicolons");

    // Save writes to the path the table was loaded from, so load a copy of the
    // fixture and save it in place.
    TempFolder temp;
    CorvantixTest::WriteBytes (temp.Path ("copy.txt"), ReadBytes (DataPath ("CoordinateSystem_fixture.txt")));
    CoordSystemTableCls again;
    EXPECT_EQ (again.Load (temp.Path ("copy.txt")), 7);
    ASSERT_TRUE (again.Save());
    EXPECT_EQ (ReadBytes (temp.Path ("copy.txt")), expected);

    // What was written loads as the same table and is written the same again.
    CoordSystemTableCls third;
    // The count falls from 7 to 6, yet the bytes must not change: what Save has written must
    // survive another load and save as it is.
    EXPECT_EQ (third.Load (temp.Path ("copy.txt")), 6);
    ASSERT_TRUE (third.Save());
    EXPECT_EQ (ReadBytes (temp.Path ("copy.txt")), expected);
}

TEST (InterpStateCoordTable, CrLfAndGermanLocaleGiveTheSameFile)
{
    const std::string expected = ReadBytes (DataPath ("CoordinateSystem_expected.txt"));
    TempFolder temp;

    CorvantixTest::WriteBytes (temp.Path ("crlf.txt"),
                               CorvantixTest::WithCrLf (ReadBytes (DataPath ("CoordinateSystem_fixture.txt"))));
    CoordSystemTableCls crlf;
    EXPECT_EQ (crlf.Load (temp.Path ("crlf.txt")), 7);
    EXPECT_EQ (crlf.Find (1)->comment, "fixture left");     // the carriage return is not part of it
    ASSERT_TRUE (crlf.Save());
    EXPECT_EQ (ReadBytes (temp.Path ("crlf.txt")), expected);

    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    // German number format has a decimal comma, which would spoil values such as -120.5 if reading
    // or writing followed it. Without an active locale the rest would prove nothing, hence ASSERT.
    ASSERT_TRUE (german.isActive());
    CorvantixTest::WriteBytes (temp.Path ("de.txt"), ReadBytes (DataPath ("CoordinateSystem_fixture.txt")));
    CoordSystemTableCls de;
    EXPECT_EQ (de.Load (temp.Path ("de.txt")), 7);
    ASSERT_TRUE (de.Save());
    EXPECT_EQ (ReadBytes (temp.Path ("de.txt")), expected);
}

TEST (InterpStateCoordTable, LineParsingAndWriting)
{
    struct Case { const char* line; bool ok; };
    const Case cases[] =
    {
        { "N3", true },
        { "n3 x1", true },
        { "N3 X1.5mm", true },
        { "", false },
        { "N3  X1", false },
        { "N3 X1 ;comment", false },
        { "N3 X", false },
        { "N3 I1", false },
        { "N3 X=1", false },
        { "N3 Xnan", false },
        { "N1e20", false },
    };
    for (const Case& c : cases)
    {
        CoordSystemTableCls::Data d;
        EXPECT_EQ (d.Parse (c.line), c.ok) << c.line;
    }

    CoordSystemTableCls::Data d;
    d.number = 7;
    d.offset = POSITION (1, -2.5, 0, 0, 0, 0, 0, 0, std::numeric_limits<double>::quiet_NaN());
    d.rotation = 45;
    d.comment = "vice\nN8 X1";
    // The NaN in the ninth place is written as W0.0, and whole numbers keep one decimal. The
    // comment ends at its line break; otherwise "N8 X1" would come back as an entry of its own on
    // the next load.
    EXPECT_EQ (d.ToLine(), "N7 X1.0 Y-2.5 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R45.0;vice");

    CoordSystemTableCls t;
    t.Add (0);
    t.Add (2)->offset[0] = 5;
    // Add answers null for a number already present and leaves that entry as it was, X 5 included,
    // whereas a repeated line in a file replaces the earlier one.
    EXPECT_EQ (t.Add (2), nullptr);
    std::vector<int> order;
    auto pos = t.GetStartPos();
    CoordSystemTableCls::Data* e = nullptr;
    while (t.GetNext (pos, e))
        order.push_back (e->number);
    EXPECT_EQ (order, (std::vector<int> { 0, 2 }));

    TempFolder temp;
    EXPECT_EQ (t.Load (temp.Path ("CoordinateSystem.txt")), -1);   // merges; the path is set
    ASSERT_TRUE (t.Save());
    EXPECT_EQ (ReadBytes (temp.Path ("CoordinateSystem.txt")),
               "N2 X5.0 Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R0.0\n");

    t.Clear();
    EXPECT_FALSE (t.HasFile());
    EXPECT_EQ (t.Count(), 0);
    EXPECT_TRUE (t.Save());                                          // no path: nothing to do
    EXPECT_EQ (t.LoadFromFile (nullptr), -1);

    CorvantixTest::RecordingAppServices logged;
    CoordSystemTableCls bad;
    // The path is taken although its folder does not exist, so Save has a target, cannot write it
    // and returns false with a log message. The table without a path above returned true instead.
    bad.Load (temp.Path ("no-such-folder/CoordinateSystem.txt"));
    bad.Add (1);
    EXPECT_FALSE (bad.Save());
    EXPECT_NE (CorvantixTest::LogText (logged).find ("Coordinate-system table not saved"), std::string::npos);
}
