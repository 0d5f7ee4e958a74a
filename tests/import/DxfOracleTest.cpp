// The DXF import against an independent reader: every drawing is converted by
// gcode-import with a fresh profile's options, the program is run through
// gcode-sim, and the path it cuts is compared with the geometry that ezdxf
// flattened from the same drawing (tests/data/import/dxf/dxf_oracle.py, whose
// references are committed): every point of the reference lies within the
// tolerance of the cut, every point of the cut within the tolerance of the
// reference, and the bounding boxes agree. The fixtures written with ezdxf
// (make_fixtures.py) always run; the drawings of Debian's librecad-data run
// where that package is installed.

#include "PathOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>
#include "support/TestPaths.h"

namespace
{
using namespace CorvantixTest::PathOracle;

/** The import's curve tolerance (a fresh profile's "curveTolerance"), the
    reference's flattening step and the six decimals of the program. */
constexpr double tolerance = 0.05 + 0.005 + 2e-6;
const char* const librecadRoot = "/usr/share/librecad";

juce::File DataFolder() { return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/dxf"); }

/** The folders of the librecad references, one test each. */
std::vector<std::string> LibrecadGroups()
{
    std::vector<std::string> groups;
    const juce::File root = DataFolder().getChildFile ("librecad");
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories))
    {
        const juce::File dir = entry.getFile();
        if (dir.getNumberOfChildFiles (juce::File::findFiles, "*.ref") > 0)
            groups.push_back (dir.getRelativePathFrom (root).toStdString());
    }
    std::sort (groups.begin(), groups.end());
    return groups;
}
}

TEST (DxfOracle, FixturesWrittenWithEzdxf)
{
    const juce::File fixtures = DataFolder().getChildFile ("fixtures");
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (fixtures, false, "*.dxf"))
    {
        const juce::File dxf = entry.getFile();
        EXPECT_EQ (CheckDrawing (dxf, dxf.withFileExtension ("ref"), tolerance), "") << dxf.getFileName();
        ++checked;
    }
    EXPECT_GE (checked, 8);
}

class DxfOracleLibrecad : public testing::TestWithParam<std::string>
{
};

TEST_P (DxfOracleLibrecad, DrawingsOfTheFolder)
{
    if (! juce::File (librecadRoot).isDirectory())
        GTEST_SKIP() << "librecad-data is not installed";
    const juce::File refs = DataFolder().getChildFile ("librecad").getChildFile (GetParam());
    for (const auto& entry : juce::RangedDirectoryIterator (refs, false, "*.ref"))
    {
        const juce::File ref = entry.getFile();
        const juce::File dxf = juce::File (librecadRoot).getChildFile (GetParam()).getChildFile (ref.getFileNameWithoutExtension() + ".dxf");
        if (dxf.existsAsFile())
            EXPECT_EQ (CheckDrawing (dxf, ref, tolerance), "") << dxf.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (Folders, DxfOracleLibrecad, testing::ValuesIn (LibrecadGroups()),
                          [] (const testing::TestParamInfo<std::string>& info)
                          {
                              std::string name;
                              for (char c : info.param)
                                  name += std::isalnum ((unsigned char) c) ? c : '_';
                              return name;
                          });
