// The NC drill import against an independent reader: gerbv read each drill
// file with its own detection of units, zeros and digits and exported the
// holes (tools/import-oracles/drill_oracle.py; the references are
// committed); a file whose digits gerbv misdetects is read with the format
// whose holes fall on the pads of the board's copper. The importer detects
// the format as its dialog does, reads the holes, and every hole of the
// reference must have one of its own within 0.01 mm, with the same diameter
// within the rounding of gerbv's export (holes of a tool the file never
// defines, such as T0, have none), and no more holes. The fixtures (written
// like KiCad's and by hand, in inches and millimetres, zeros suppressed
// either way) always run; the sample files of Debian's gerbv package run
// where that package is installed.

#include "import/drill/NCDrill2GCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>
#include "support/TestPaths.h"

namespace
{
constexpr double positionTolerance = 0.01;
/** gerbv exports diameters with three decimals of an inch. */
constexpr double diameterTolerance = 0.0005 * 25.4 + 1e-6;
const char* const examplesRoot = "/usr/share/doc/gerbv/examples";

struct Hole
{
    double x, y, diameter;
};

std::vector<Hole> ReadReference (const juce::File& file)
{
    std::vector<Hole> holes;
    std::ifstream in (file.getFullPathName().toStdString());
    in.imbue (std::locale::classic());
    std::string word;
    Hole h {};
    while (in >> word >> h.x >> h.y >> h.diameter)
        holes.push_back (h);
    return holes;
}

/** Empty when the importer reads the reference's holes from the file. */
juce::String Check (const juce::File& drill, const juce::File& refFile)
{
    ImportNCDrillData record;
    record.File = drill;
    if (! NCDrill2GCode::DetectFormat (record))
        return "the detection cannot read the file";
    NCDrill2GCode importer (record, ImportSettings {});
    ImportJob job;
    const ImportResult r = importer.ReadHoles (job);
    if (! r.IsSuccess())
        return "the import failed: " + r.message;

    std::vector<Hole> own;
    Shapes& shapes = importer.GetWriter();
    shapes.ResetLayerIterator();
    while (ShapeLayer* layer = shapes.NextLayer())
        for (int i = 0; i < layer->GetPolyCount(); ++i)
            own.push_back ({ layer->GetPoly (i)->GetVertex (0)->end[0], layer->GetPoly (i)->GetVertex (0)->end[1],
                             layer->GetToolDiameter() });

    const std::vector<Hole> ref = ReadReference (refFile);
    if (own.size() != ref.size())
        return juce::String ((int) own.size()) + " holes instead of " + juce::String ((int) ref.size());
    std::vector<bool> used (own.size(), false);
    for (const Hole& h : ref)
    {
        bool found = false;
        for (size_t i = 0; i < own.size() && ! found; ++i)
            if (! used[i] && std::hypot (own[i].x - h.x, own[i].y - h.y) <= positionTolerance
                && (h.diameter == 0.0 || own[i].diameter == 0.0 || std::fabs (own[i].diameter - h.diameter) <= diameterTolerance))
                used[i] = found = true;
        if (! found)
            return "no hole at " + juce::String (h.x, 4) + " " + juce::String (h.y, 4) + " of diameter "
                 + juce::String (h.diameter, 4);
    }
    return {};
}

juce::File DataFolder() { return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/drill"); }
}

TEST (DrillOracle, FixturesAgreeWithGerbv)
{
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (DataFolder().getChildFile ("fixtures"), false, "*.ref"))
    {
        const juce::File ref = entry.getFile();
        const juce::File drill = ref.getParentDirectory().getChildFile (ref.getFileNameWithoutExtension());
        EXPECT_EQ (Check (drill, ref), "") << drill.getFileName();
        ++checked;
    }
    EXPECT_GE (checked, 4);
}

TEST (DrillOracle, SamplesOfGerbvAgree)
{
    if (! juce::File (examplesRoot).isDirectory())
        GTEST_SKIP() << "gerbv is not installed";
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (DataFolder().getChildFile ("gerbv"), false, "*.ref"))
    {
        const juce::File ref = entry.getFile();
        // NAME.ref names the sample by its folder and file, joined by '_'.
        const juce::String name = ref.getFileNameWithoutExtension();
        const juce::File drill = juce::File (examplesRoot).getChildFile (name.upToFirstOccurrenceOf ("_", false, false))
                                     .getChildFile (name.fromFirstOccurrenceOf ("_", false, false));
        ASSERT_TRUE (drill.existsAsFile()) << drill.getFullPathName();
        EXPECT_EQ (Check (drill, ref), "") << drill.getFullPathName();
        ++checked;
    }
    EXPECT_GE (checked, 9);
}
