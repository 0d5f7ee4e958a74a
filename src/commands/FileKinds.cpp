/*
 * Maps file kinds to what a file chooser needs, and file extensions to kinds, from two constant
 * tables. GetChooserKind looks a kind up in the chooser table, while GetFileKind searches the
 * extension table and feeds the tests for files. The tables are independent: a new kind may need a
 * row in both, and an entry in IsImportKind if an importer handles it. Nothing here changes after
 * start-up.
 */
#include "commands/FileKinds.h"

#include <initializer_list>

namespace FileKinds
{
namespace
{
// One chooser entry per kind. After the kind, the members stand in the order of ChooserKind's,
// which GetChooserKind relies on when it fills that struct by position.
struct ChooserRow
{
    int kind;
    const char* extension;
    const char* filter;
    bool lastFolder;
    const char* saveName;
    ChooserKind::SaveNameFrom saveNameFrom;
};

constexpr auto fromKind = ChooserKind::SaveNameFrom::kind;
constexpr auto fromProgram = ChooserKind::SaveNameFrom::program;
constexpr auto fromProfile = ChooserKind::SaveNameFrom::profile;

// The filter texts are shown to the operator and handed to the desktop's
// chooser as written.
const ChooserRow chooserRows[] = {
    { kindGCode, ".nc", "G-Code Files|*.gcode;*.nc;*.tap;*.cnc;*.iso;*.ncf;*.txt|All Files|*", true, "Program", fromProgram },
    { kindDxf, ".dxf", "DXF Files|*.dxf|All Files|*", true, "Program", fromProgram },
    { kindPlt, ".plt", "PLT/HPGL Files|*.plt;*.plo;*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|All Files|*", true, "Program", fromProgram },
    { kindSvg, ".svg", "SVG Files|*.svg|All Files|*", false, "Drawing", fromKind },
    { kindGerber, ".gbr",
      "Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;*.smc;*.sms;*.ssc;*.sss|All Files|*",
      true, "Board", fromKind },
    { kindNcDrill, ".ncd", "NC Drill Files|*.ncd;*.nc;*.drl;*.drd;*.txt|All Files|*", true, "Drill", fromKind },
    { kindCsv, ".csv", "CSV Files|*.csv|All Files|*", true, "Program", fromProgram },
    { kindImage, ".png", "Image Files|*.png;*.jpg|All Files|*", true, "Image", fromKind },
    { kindMidi, ".mid", "Midi Files|*.mid|All Files|*", false, "Music", fromKind },
    { kindStl, ".stl", "STL Files|*.stl|All Files|*", false, "Points", fromKind },
    { kindPython, ".py", "Phyton Files|*.py|All Files|*", false, "Script", fromKind },
    { kindText, ".txt", "Text Files|*.txt|All Files|*", false, "Text", fromKind },
    { kindZip, ".zip", "Zip Files|*.zip|All Files|*", false, "Profile", fromProfile },
    { kindPoints, ".csv", "Point Files|*.csv;*.txt|All Files|*", false, "Points", fromKind },
    { kindCoordinateSystems, ".txt", "CoordinateSystems|*.txt|All Files|*", false, "CoordinateSystems", fromKind },
    { kindToolTable, ".txt", "ToolTable|*.txt|All Files|*", false, "ToolTable", fromKind },
    { kindToolTableCsv, ".csv", "ToolTable|*.txt;*.csv|ToolTable CSV|*.csv|All Files|*", false, "ToolTable", fromKind },
    { kindToolTableCsvTsv, ".csv", "ToolTable|*.txt;*.csv;*.tsv|ToolTable CSV|*.csv|ToolTable TSV|*.tsv|All Files|*",
      false, "ToolTable", fromKind },
    { kindSettings, ".settings", "Settings Files|*.settings|All Files|*", false, "Settings", fromProfile },
};

// Used for kindOpenable and unknown kinds, which have no chooser row. "All Files" stands first, so
// FirstPatterns gives "*" for it.
const char* const everythingFilter =
    "All Files|*|G-Code Files|*.nc;*.tap;*.cnc;*.iso;*.gcode;*.ncf;*.txt|DXF Files|*.dxf"
    "|PLT/HPGL Files|*.plt;*.plo;*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|SVG Files|*.svg"
    "|Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;*.smc;*.sms;*.ssc;*.sss"
    "|NC Drill Files|*.ncd;*.nc;*.drl;*.drd|CSV Files|*.csv|Image Files|*.png;*.jpg";

// The extensions that lead to one kind, each with its dot. The lists stay valid because the table
// has static storage, and so have the arrays behind them.
struct ExtensionRow
{
    int kind;
    std::initializer_list<const char*> extensions;
};

// The extension test knows more Gerber layers than the chooser's filter lists.
const ExtensionRow extensionRows[] = {
    { kindDxf, { ".dxf" } },
    { kindPlt, { ".plt", ".plo", ".hg", ".hgl", ".hpg", ".hpgl", ".hpgl2" } },
    { kindSvg, { ".svg" } },
    { kindGerber, { ".gbr", ".grb", ".gko", ".gm1", ".gbo", ".gbs", ".gbp", ".gto", ".gts", ".gtp", ".top", ".bot",
                    ".cmp", ".sol", ".plc", ".pls", ".stc", ".sts", ".smc", ".sms", ".ssc", ".sss", ".gbl", ".gtl" } },
    { kindNcDrill, { ".drl", ".drd", ".ncd" } },
    { kindCsv, { ".csv" } },
    { kindImage, { ".png", ".jpg" } },
    { kindMidi, { ".mid", ".midi" } },
    { kindPython, { ".py" } },
    { kindZip, { ".zip" } },
    { kindSettings, { ".settings" } },
    { kindOpenable, { "*" } },
};
} // namespace

ChooserKind GetChooserKind (int kind)
{
    // Must come before the fallback below, which would otherwise replace the caller's own
    // extension and filter with those for everything openable.
    if (kind == kindGiven)
        return {};
    for (const auto& row : chooserRows)
        if (row.kind == kind)
            return { row.extension, row.filter, row.lastFolder, row.saveName, row.saveNameFrom };
    return { {}, everythingFilter, true, "Program", fromProgram };
}

// Rows are searched in order and the first match wins, so an extension should stand in one row
// only. Whole comparison keeps ".nc" apart from ".ncd": the first matches no row and gives 0, the
// second gives kindNcDrill.
int GetFileKind (const juce::String& extension)
{
    for (const auto& row : extensionRows)
        for (const char* e : row.extensions)
            if (extension.equalsIgnoreCase (e))
                return row.kind;
    return kindGiven;
}

int GetFileKindOfFile (const juce::File& file)
{
    // The extension arrives with its dot, so "part.DXF" is looked up as ".DXF" and gives kindDxf.
    // A name without an extension gives an empty text, which matches no row and counts as a G-code
    // program.
    return GetFileKind (file.getFileExtension());
}

bool IsOpenableFileKind (const juce::File& file)
{
    // Relies on the numbering of the kinds: settings are 1001, above the limit of 1000, while an
    // unlisted extension gives 0 and passes.
    return GetFileKindOfFile (file) <= lastOpenableKind;
}

bool IsImportKind (int kind) noexcept
{
    // Listed one by one because the numbers form no range: kindStl (21) lies between kindMidi and
    // kindPython and is no import. A zip is recognised by GetFileKind but is also false here.
    switch (kind)
    {
        case kindDxf: case kindPlt: case kindSvg: case kindGerber: case kindNcDrill:
        case kindCsv: case kindImage: case kindMidi: case kindPython:
            return true;
        default:
            return false;
    }
}

juce::String FirstPatterns (const juce::String& filter)
{
    juce::StringArray pieces;
    // Only "|" separates, so "ToolTable|*.txt;*.csv|All Files|*" keeps "*.txt;*.csv" together as
    // the second piece. The empty last argument gives quote characters no special meaning.
    pieces.addTokens (filter, "|", {});
    // The size test covers an empty filter or a description without patterns; both end as "*".
    const juce::String patterns = pieces.size() >= 2 ? pieces[1].trim() : juce::String();
    return patterns.isNotEmpty() ? patterns : juce::String ("*");
}
}
