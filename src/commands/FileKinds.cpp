#include "commands/FileKinds.h"

#include <initializer_list>

namespace FileKinds
{
namespace
{
struct ChooserRow
{
    int kind;
    const char* extension;
    const char* filter;
    bool lastFolder;
};

// The filter texts are shown to the operator and handed to the desktop's
// chooser as written.
const ChooserRow chooserRows[] = {
    { kindGCode, ".nc", "G-Code Files|*.gcode;*.nc;*.tap;*.cnc;*.iso;*.ncf;*.txt|All Files|*", true },
    { kindDxf, ".dxf", "DXF Files|*.dxf|All Files|*", true },
    { kindPlt, ".plt", "PLT/HPGL Files|*.plt;*.plo;*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|All Files|*", true },
    { kindSvg, ".svg", "SVG Files|*.svg|All Files|*", false },
    { kindGerber, ".gbr",
      "Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;*.smc;*.sms;*.ssc;*.sss|All Files|*",
      true },
    { kindNcDrill, ".ncd", "NC Drill Files|*.ncd;*.nc;*.drl;*.drd;*.txt|All Files|*", true },
    { kindCsv, ".csv", "CSV Files|*.csv|All Files|*", true },
    { kindImage, ".png", "Image Files|*.png;*.jpg|All Files|*", true },
    { kindMidi, ".mid", "Midi Files|*.mid|All Files|*", false },
    { kindStl, ".stl", "STL Files|*.stl|All Files|*", false },
    { kindPython, ".py", "Phyton Files|*.py|All Files|*", false },
    { kindText, ".txt", "Text Files|*.txt|All Files|*", false },
    { kindZip, ".zip", "Zip Files|*.zip|All Files|*", false },
    { kindPoints, ".csv", "Point Files|*.csv;*.txt|All Files|*", false },
    { kindCoordinateSystems, ".txt", "CoordinateSystems|*.txt|All Files|*", false },
    { kindToolTable, ".txt", "ToolTable|*.txt|All Files|*", false },
    { kindToolTableCsv, ".csv", "ToolTable|*.txt;*.csv|ToolTable CSV|*.csv|All Files|*", false },
    { kindToolTableCsvTsv, ".csv", "ToolTable|*.txt;*.csv;*.tsv|ToolTable CSV|*.csv|ToolTable TSV|*.tsv|All Files|*",
      false },
    { kindSettings, ".settings", "Settings Files|*.settings|All Files|*", false },
};

const char* const everythingFilter =
    "All Files|*|G-Code Files|*.nc;*.tap;*.cnc;*.iso;*.gcode;*.ncf;*.txt|DXF Files|*.dxf"
    "|PLT/HPGL Files|*.plt;*.plo;*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2|SVG Files|*.svg"
    "|Gerber Files|*.gbr;*.gbl;*.gtl;*.gko;*.grb;*.cmp;*.sol;*.plc;*.pls;*.stc;*.sts;*.smc;*.sms;*.ssc;*.sss"
    "|NC Drill Files|*.ncd;*.nc;*.drl;*.drd|CSV Files|*.csv|Image Files|*.png;*.jpg";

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
    if (kind == kindGiven)
        return {};
    for (const auto& row : chooserRows)
        if (row.kind == kind)
            return { row.extension, row.filter, row.lastFolder };
    return { {}, everythingFilter, true };
}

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
    return GetFileKind (file.getFileExtension());
}

bool IsOpenableFileKind (const juce::File& file)
{
    return GetFileKindOfFile (file) <= lastOpenableKind;
}

bool IsImportKind (int kind) noexcept
{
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
    pieces.addTokens (filter, "|", {});
    const juce::String patterns = pieces.size() >= 2 ? pieces[1].trim() : juce::String();
    return patterns.isNotEmpty() ? patterns : juce::String ("*");
}
}
