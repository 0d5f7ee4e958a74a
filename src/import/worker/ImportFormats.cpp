/*
 * Maps a format name or a file's extension to the factory that makes its converter. Both lookups
 * walk one constant table from the top and return a pointer into it, so the result stays valid
 * while the program runs and is not the caller's to free. Nothing is converted here: the caller
 * invokes the row's create, which builds a converter from the file and, where the format has
 * options, from the settings record.
 */
#include "import/worker/ImportFormats.h"

#include "import/ImportSettings.h"
#include "import/cad/CSV2GCode.h"
#include "import/cad/Dxf2GCode.h"
#include "import/cad/ImportCADData.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/hpgl/HPGL2GCode.h"
#include "import/image/Image2GCode.h"
#include "import/midi/Midi2GCode.h"
#include "import/svg/SVG2GCode.h"
#include "settings/SettingsStruct.h"

namespace
{
std::unique_ptr<ImportConverter> makeDxf (const juce::File& file, const SettingsStruct& s)
{
    return std::make_unique<Dxf2GCode> (ImportCADData::FromSettings (s, file, "DXF"), ImportSettings::From (s));
}

std::unique_ptr<ImportConverter> makeSvg (const juce::File& file, const SettingsStruct& s)
{
    return std::make_unique<SVG2GCode> (ImportCADData::FromSettings (s, file, "SVG"), ImportSettings::From (s));
}

std::unique_ptr<ImportConverter> makeHpgl (const juce::File& file, const SettingsStruct& s)
{
    return std::make_unique<HPGL2GCode> (ImportCADData::FromSettings (s, file, "HPGL/PLT"), ImportSettings::From (s));
}

std::unique_ptr<ImportConverter> makeNcDrill (const juce::File& file, const SettingsStruct& s)
{
    // Without the dialog the worker detects how the file is written.
    return std::make_unique<NCDrill2GCode> (ImportNCDrillData::FromSettings (s, file), ImportSettings::From (s), true);
}

// The settings parameter is unnamed because this converter takes the file alone; it stays in the
// signature so that the function fits the table's create pointer.
std::unique_ptr<ImportConverter> makeCsv (const juce::File& file, const SettingsStruct&)
{
    return std::make_unique<CSV2GCode> (file);
}

std::unique_ptr<ImportConverter> makeGerber (const juce::File& file, const SettingsStruct& s)
{
    return std::make_unique<Gerber2GCode> (ImportGerberData::FromSettings (s, file), ImportSettings::From (s));
}

std::unique_ptr<ImportConverter> makeMidi (const juce::File& file, const SettingsStruct&)
{
    return std::make_unique<Midi2GCode> (file);
}

std::unique_ptr<ImportConverter> makeImage (const juce::File& file, const SettingsStruct& s)
{
    return std::make_unique<Image2GCode> (ImportImageData::FromSettings (s, file), ImportSettings::From (s));
}

// Extensions must be lower case and without dots, since FindForFile compares them exactly with a
// lower-cased one. No extension stands in two rows; if one did, the upper row would win.
const ImportFormat formats[] = {
    { "DXF", "dxf", &makeDxf },
    { "CSV", "csv", &makeCsv },
    { "Gerber", "gbr;grb;gko;gm1;gbo;gbs;gbp;gto;gts;gtp;top;bot;cmp;sol;plc;pls;stc;sts;smc;sms;ssc;sss;gbl;gtl;gbx", &makeGerber },
    { "SVG", "svg;svgz", &makeSvg },
    { "HPGL", "plt;plo;hg;hgl;hpg;hpgl;hpgl2;hp", &makeHpgl },
    { "NCDrill", "drl;drd;ncd;exc;xln", &makeNcDrill },
    { "MIDI", "mid;midi", &makeMidi },
    { "Image", "png;jpg;jpeg;gif;bmp;dib", &makeImage },
};
}

const ImportFormat* ImportFormats::FindByName (const juce::String& name) noexcept
{
    for (const auto& f : formats)
        if (name.equalsIgnoreCase (f.name))
            return &f;
    return nullptr;
}

// For "Part.SVGZ" the extension ".SVGZ" becomes "svgz", which is a token of the SVG row. Whole
// tokens are compared, so "hp" matches its own entry and not a part of "hpgl".
const ImportFormat* ImportFormats::FindForFile (const juce::File& file) noexcept
{
    const juce::String extension = file.getFileExtension().trimCharactersAtStart (".").toLowerCase();
    if (extension.isEmpty())
        return nullptr;
    for (const auto& f : formats)
        if (juce::StringArray::fromTokens (f.extensions, ";", "").contains (extension))
            return &f;
    return nullptr;
}
