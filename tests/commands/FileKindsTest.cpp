// The file kinds: what an extension opens as, and what the chooser of a kind
// filters, starts from and appends.
#include "commands/FileKinds.h"

#include <gtest/gtest.h>

using namespace FileKinds;

// The lookup takes the extension with its dot. The near misses at the end of the table show that
// neither a part of a known extension nor a longer one matches: ".dx" and ".dxff" both give
// kindGiven, as does "dxf" without the dot.
TEST (FileKinds, AnExtensionNamesItsKindWholeAndIgnoringCase)
{
    struct Case { const char* extension; int kind; };
    const Case cases[] = {
        { ".dxf", kindDxf }, { ".DXF", kindDxf }, { ".Dxf", kindDxf },
        { ".plt", kindPlt }, { ".hpgl2", kindPlt }, { ".hg", kindPlt },
        { ".svg", kindSvg },
        // The extension test knows more Gerber layers than the filter lists.
        { ".gbr", kindGerber }, { ".gm1", kindGerber }, { ".top", kindGerber }, { ".GTL", kindGerber },
        { ".drl", kindNcDrill }, { ".ncd", kindNcDrill },
        { ".csv", kindCsv }, { ".png", kindImage }, { ".jpg", kindImage },
        { ".mid", kindMidi }, { ".midi", kindMidi }, { ".py", kindPython },
        { ".zip", kindZip }, { ".settings", kindSettings }, { ".SETTINGS", kindSettings }, { "*", kindOpenable },
        // Programs: every other extension, none included; kind 2 never comes back.
        { ".gcode", kindGiven }, { ".nc", kindGiven }, { ".tap", kindGiven }, { "", kindGiven },
        { ".dx", kindGiven }, { ".dxff", kindGiven }, { "dxf", kindGiven }, { ".settings.bak", kindGiven },
        { ".jpeg", kindGiven },
    };
    // The extension is quoted in the message so that a failure of the empty one can be seen.
    for (const auto& c : cases)
        EXPECT_EQ (GetFileKind (c.extension), c.kind) << "\"" << c.extension << "\"";
}

TEST (FileKinds, OnlySettingsFilesAreNotOpenedAsProgramsOrImports)
{
    // Only the names matter here; the test creates none of these files. A name without an
    // extension counts as a program and is openable.
    EXPECT_TRUE (IsOpenableFileKind (juce::File ("/tmp/part.nc")));
    EXPECT_TRUE (IsOpenableFileKind (juce::File ("/tmp/part")));
    EXPECT_TRUE (IsOpenableFileKind (juce::File ("/tmp/archive.zip")));
    EXPECT_TRUE (IsOpenableFileKind (juce::File ("/tmp/drawing.DXF")));
    EXPECT_FALSE (IsOpenableFileKind (juce::File ("/tmp/Machine.settings")));
    EXPECT_EQ (GetFileKindOfFile (juce::File ("/tmp/layer.GBL")), kindGerber);

    // Import kinds are a narrower set than openable ones: a zip archive can be opened, as checked
    // above, but is not an import.
    for (int kind : { kindDxf, kindPlt, kindSvg, kindGerber, kindNcDrill, kindCsv, kindImage, kindMidi, kindPython })
        EXPECT_TRUE (IsImportKind (kind)) << kind;
    for (int kind : { kindGiven, kindOpenable, kindGCode, kindStl, kindZip, kindText, kindSettings })
        EXPECT_FALSE (IsImportKind (kind)) << kind;
}

TEST (FileKinds, EachKindGivesTheChooserItsExtensionFilterAndFolderRule)
{
    // A filter is a list of description and pattern pairs parted by bars, with the patterns of one
    // pair parted by semicolons. The default extension need not be the first pattern: G-code files
    // default to .nc although *.gcode leads their list.
    struct Case { int kind; const char* extension; const char* filter; bool lastFolder; };
    const Case cases[] = {
        { kindGCode, ".nc", "G-Code Files|*.gcode;*.nc;*.tap;*.cnc;*.iso;*.ncf;*.txt|All Files|*", true },
        { kindDxf, ".dxf", "DXF Files|*.dxf|All Files|*", true },
        { kindSvg, ".svg", "SVG Files|*.svg|All Files|*", false },
        { kindNcDrill, ".ncd", "NC Drill Files|*.ncd;*.nc;*.drl;*.drd;*.txt|All Files|*", true },
        { kindMidi, ".mid", "Midi Files|*.mid|All Files|*", false },
        { kindPython, ".py", "Phyton Files|*.py|All Files|*", false },
        { kindPoints, ".csv", "Point Files|*.csv;*.txt|All Files|*", false },
        { kindToolTableCsvTsv, ".csv", "ToolTable|*.txt;*.csv;*.tsv|ToolTable CSV|*.csv|ToolTable TSV|*.tsv|All Files|*", false },
        { kindSettings, ".settings", "Settings Files|*.settings|All Files|*", false },
    };
    // The texts are compared whole, so reordering the patterns of a filter fails here even when
    // the same files would be listed.
    for (const auto& c : cases)
    {
        const auto k = GetChooserKind (c.kind);
        EXPECT_EQ (k.defaultExtension, c.extension) << c.kind;
        EXPECT_EQ (k.filter, c.filter) << c.kind;
        EXPECT_EQ (k.lastFolder, c.lastFolder) << c.kind;
    }

    // Kind 0 leaves the caller's texts; 1 and every unknown kind: everything openable.
    EXPECT_TRUE (GetChooserKind (kindGiven).filter.isEmpty());
    // The cast gives the braced list a single element type, which the loop needs. 7 and 999 stand
    // for kinds without a chooser entry of their own and must behave like kindOpenable.
    for (int kind : { (int) kindOpenable, 7, 999 })
    {
        const auto k = GetChooserKind (kind);
        EXPECT_TRUE (k.defaultExtension.isEmpty()) << kind;
        // "All Files" leads this filter, whereas it closes the filters in the table above. The
        // G-code pair also starts with *.nc here and not with *.gcode.
        EXPECT_TRUE (k.filter.startsWith ("All Files|*|G-Code Files|*.nc;")) << kind;
        EXPECT_TRUE (k.filter.endsWith ("|Image Files|*.png;*.jpg")) << kind;
        EXPECT_TRUE (k.lastFolder) << kind;
    }
}

TEST (FileKinds, AOnePatternChooserListsTheFirstPairsPatterns)
{
    // The result is the text between the first and the second bar, so later pairs are dropped.
    EXPECT_EQ (FirstPatterns ("DXF Files|*.dxf|All Files|*"), "*.dxf");
    EXPECT_EQ (FirstPatterns (GetChooserKind (kindGCode).filter), "*.gcode;*.nc;*.tap;*.cnc;*.iso;*.ncf;*.txt");
    // The openable filter begins with "All Files|*", which makes its first pattern the one that
    // matches everything.
    EXPECT_EQ (FirstPatterns (GetChooserKind (kindOpenable).filter), "*");
    // Without a bar there is no pattern to take, be the text empty or a lone description, and the
    // result falls back to "*".
    EXPECT_EQ (FirstPatterns (""), "*");
    EXPECT_EQ (FirstPatterns ("Only a description"), "*");
}
