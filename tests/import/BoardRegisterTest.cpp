// A board's copper and its drill file are separate imports that a machinist
// runs one after the other on the same blank: mirrored for the back side,
// every hole must still land on its pad, whether a board width is given or
// not. The copper here reaches beyond the holes on both sides (a track and
// a larger pad), so the two files' own extents differ, as on real boards.
#include "ImportTestSupport.h"
#include "support/TempFolder.h"

#include "import/drill/NCDrill2GCode.h"
#include "import/gerber/Gerber2GCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct Point
{
    double x, y;
};

std::vector<Point> LayerPoints (Shapes& shapes, const juce::String& name)
{
    std::vector<Point> points;
    shapes.ResetLayerIterator();
    while (ShapeLayer* layer = shapes.NextLayer())
        if (name.isEmpty() || layer->GetName() == name)
            for (int i = 0; i < layer->GetPolyCount(); ++i)
                points.push_back ({ layer->GetPoly (i)->GetVertex (0)->end[0], layer->GetPoly (i)->GetVertex (0)->end[1] });
    std::sort (points.begin(), points.end(), [] (const Point& a, const Point& b) { return a.x < b.x; });
    return points;
}

/** The pads' centres as the copper import places its drill marks. */
std::vector<Point> CopperPads (const juce::File& file, bool mirror, double width)
{
    ImportGerberData d = ImportGerberData::FromSettings (*CorvantixTest::SettingsFrom(), file);
    d.CutModeIsolation = false;
    d.DrillPadsCircle = true;
    d.Mirror = mirror;
    d.PCBSizeX = width;
    ImportJob job;
    Gerber2GCode converter (d, ImportSettings {});
    EXPECT_TRUE (converter.Convert (job).IsSuccess());
    return LayerPoints (converter.GetWriter(), "DrillPads");
}

std::vector<Point> DrillHoles (const juce::File& file, bool mirror, double width)
{
    ImportNCDrillData d;
    d.File = file;
    d.Millimeters = true;
    d.KeepLeadingZeros = true;
    d.KeepTrailingZeros = true;
    d.FormatInteger = 4;
    d.FormatDecimal = 3;
    d.FeedSpeed = 1500.0;
    d.PlungeSpeed = 100.0;
    d.SafeHeight = 5.0;
    d.CutHeight = -2.0;
    d.Mirror = mirror;
    d.SizeX = width;
    ImportJob job;
    NCDrill2GCode importer (d, ImportSettings {});
    EXPECT_TRUE (importer.Read (job).IsSuccess());
    return LayerPoints (importer.GetWriter(), {});
}
}

TEST (BoardRegister, MirroredHolesLandOnTheirPadsWithAndWithoutABoardWidth)
{
    CorvantixTest::TempFolder folder;
    const juce::File copper = folder.File ("board.gbr");
    // Pads of 1.5 mm at x 10 and 60, a 4 mm pad at x 35, a track from x 2 to 75.
    copper.replaceWithText ("%FSLAX33Y33*MOMM*%\n%ADD10C,1.500*%\n%ADD11C,4.000*%\n%ADD12C,0.300*%\n"
                            "D10*\nX10000Y5000D03*\nX60000Y5000D03*\nD11*\nX35000Y20000D03*\n"
                            "D12*\nX2000Y30000D02*\nX75000Y30000D01*\nM02*\n");
    const juce::File drills = folder.File ("board.drl");
    drills.replaceWithText ("M48\nMETRIC\nT1C0.8\nT2C1.2\n%\nT1\nX10.0Y5.0\nX60.0Y5.0\nT2\nX35.0Y20.0\nM30\n");

    struct Case
    {
        bool mirror;
        double width;
    };
    for (const Case c : { Case { false, 0.0 }, Case { true, 0.0 }, Case { true, 100.0 }, Case { true, 42.5 } })
    {
        const auto pads = CopperPads (copper, c.mirror, c.width);
        const auto holes = DrillHoles (drills, c.mirror, c.width);
        ASSERT_EQ (pads.size(), 3u) << c.mirror << " " << c.width;
        ASSERT_EQ (holes.size(), 3u) << c.mirror << " " << c.width;
        for (size_t i = 0; i < pads.size(); ++i)
        {
            EXPECT_NEAR (holes[i].x, pads[i].x, 1e-9) << "mirror " << c.mirror << " width " << c.width << " hole " << i;
            EXPECT_NEAR (holes[i].y, pads[i].y, 1e-9) << "mirror " << c.mirror << " width " << c.width << " hole " << i;
        }
        // Mirrored, x becomes the width - x, without a width -x.
        const double left = ! c.mirror ? 10.0 : c.width - 60.0;
        EXPECT_NEAR (holes.front().x, left, 1e-9);
    }
}
