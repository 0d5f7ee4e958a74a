// The HPGL import against an independent reader: every plot is converted by
// gcode-import with a fresh profile's options, the program is run through
// gcode-sim, and the path it cuts is compared with the pen strokes that
// hp2xx drew from the same plot at its true size
// (tools/import-oracles/hpgl_oracle.py; the references are committed). The
// fixtures of tests/data/import/hpgl/fixtures (one written by Inkscape)
// always run; hp2xx moves a plot's lower left corner to zero, and the cut is
// moved the same way before the comparison. The sample plots of Debian's hp2xx package run where that
// package is installed.

#include "PathOracle.h"

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
using namespace CorvantixTest::PathOracle;

/** The import's curve tolerance, hp2xx's chords of circles and arcs (5
    degrees: 0.1% of the radius) and the digits it prints. */
constexpr double tolerance = 0.1;
const char* const samplesRoot = "/usr/share/doc/hp2xx/hp-tests";

juce::File DataFolder() { return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/hpgl"); }

/** The plot, unpacked into folder when the package ships it compressed. */
juce::File Unpacked (const juce::File& plot, const CorvantixTest::TempFolder& folder)
{
    if (plot.existsAsFile())
        return plot;
    const juce::File packed = plot.withFileExtension (plot.getFileExtension() + ".gz");
    juce::FileInputStream raw (packed);
    if (! raw.openedOk())
        return {};
    juce::GZIPDecompressorInputStream in (&raw, false, juce::GZIPDecompressorInputStream::gzipFormat);
    const juce::File out = folder.File (plot.getFileName().toRawUTF8());
    juce::FileOutputStream target (out);
    target.writeFromInputStream (in, -1);
    target.flush();
    return out;
}
}

TEST (HpglOracle, FixturesAgreeWithHp2xx)
{
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (DataFolder().getChildFile ("fixtures"), false, "*.ref"))
    {
        const juce::File ref = entry.getFile();
        const juce::File plot = ref.getParentDirectory().getChildFile (ref.getFileNameWithoutExtension());
        EXPECT_EQ (CheckDrawing (plot, ref, tolerance, true), "") << plot.getFileName();
        ++checked;
    }
    EXPECT_GE (checked, 2);
}

TEST (HpglOracle, SamplesOfHp2xxAgree)
{
    if (! juce::File (samplesRoot).isDirectory())
        GTEST_SKIP() << "hp2xx is not installed";
    CorvantixTest::TempFolder folder;
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (DataFolder().getChildFile ("hp2xx"), false, "*.ref"))
    {
        const juce::File ref = entry.getFile();
        const juce::File plot = Unpacked (juce::File (samplesRoot).getChildFile (ref.getFileNameWithoutExtension()), folder);
        ASSERT_TRUE (plot.existsAsFile()) << ref.getFileName();
        EXPECT_EQ (CheckDrawing (plot, ref, tolerance, true), "") << plot.getFileName();
        ++checked;
    }
    EXPECT_GE (checked, 6);
}
