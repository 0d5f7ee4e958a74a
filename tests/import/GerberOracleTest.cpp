// The Gerber import's copper against an independent renderer: gerbv drew
// each file (tools/import-oracles/gerber_oracle.py; its images and frames are
// committed), and the copper that the importer reads from the same file, all
// objects united with clear ones cut out and pad holes open, is rasterised
// in the same frame at the same resolution. The two images may differ in at
// most 0.5% of their pixels. The fixtures of tests/data/import/gerber/fixtures
// always run; the sample boards of Debian's gerbv package run where that
// package is installed.
#include "import/gerber/Gerber2GCode.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include "support/TestPaths.h"

namespace
{
constexpr double allowedFraction = 0.005;
const char* const examplesRoot = "/usr/share/doc/gerbv/examples";

struct Frame
{
    std::string file;
    double originX = 0.0, originY = 0.0;
    int dpi = 0, width = 0, height = 0;
    /** The fraction of differing pixels allowed: 0.5%, or a board's own
        limit where its known difference is larger (an optional last column). */
    double limit = 0.005;
};

std::vector<Frame> ReadFrames (const juce::File& list)
{
    std::vector<Frame> frames;
    std::ifstream in (list.getFullPathName().toStdString());
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words (line);
        words.imbue (std::locale::classic());
        Frame f;
        if (words >> f.file >> f.originX >> f.originY >> f.dpi >> f.width >> f.height)
        {
            double limit = 0.0;
            if (words >> limit && limit > 0.0)
                f.limit = limit;
            frames.push_back (f);
        }
    }
    return frames;
}

/** The copper, filled by the non-zero rule, sampled at every pixel's centre
    (moved by shiftX, shiftY pixels). */
std::vector<unsigned char> Rasterise (const ClipperLib::Paths& paths, const Frame& f, double shiftX, double shiftY)
{
    struct Edge
    {
        double y0, y1, x0, slope;
        int winding;
    };
    const double scale = f.dpi / 25.4;
    std::vector<Edge> edges;
    for (const auto& path : paths)
        for (size_t i = 0; i < path.size(); ++i)
        {
            const auto& a = path[i];
            const auto& b = path[(i + 1) % path.size()];
            // Rows counted from the top of the image.
            const double ax = (a.X / 1e6 - f.originX) * scale + shiftX, ay = f.height - (a.Y / 1e6 - f.originY) * scale + shiftY;
            const double bx = (b.X / 1e6 - f.originX) * scale + shiftX, by = f.height - (b.Y / 1e6 - f.originY) * scale + shiftY;
            if (ay == by)
                continue;
            const bool down = ay < by;
            const double y0 = down ? ay : by, y1 = down ? by : ay, x0 = down ? ax : bx, x1 = down ? bx : ax;
            edges.push_back ({ y0, y1, x0, (x1 - x0) / (y1 - y0), down ? 1 : -1 });
        }
    std::sort (edges.begin(), edges.end(), [] (const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    std::vector<unsigned char> image ((size_t) f.width * (size_t) f.height, 0);
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    size_t next = 0;
    for (int row = 0; row < f.height; ++row)
    {
        const double y = row + 0.5;
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back (&edges[next++]);
        active.erase (std::remove_if (active.begin(), active.end(), [y] (const Edge* e) { return e->y1 <= y; }), active.end());
        crossings.clear();
        for (const Edge* e : active)
            if (e->y0 <= y && y < e->y1)
                crossings.push_back ({ e->x0 + (y - e->y0) * e->slope, e->winding });
        std::sort (crossings.begin(), crossings.end());
        int winding = 0;
        for (size_t k = 0; k < crossings.size(); ++k)
        {
            winding += crossings[k].second;
            if (winding == 0 || k + 1 >= crossings.size())
                continue;
            // Pixels whose centre lies between this crossing and the next.
            const int from = std::max (0, (int) std::ceil (crossings[k].first - 0.5));
            const int to = std::min (f.width - 1, (int) std::ceil (crossings[k + 1].first - 0.5) - 1);
            for (int x = from; x <= to; ++x)
                image[(size_t) row * (size_t) f.width + (size_t) x] = 1;
        }
    }
    return image;
}

struct Comparison
{
    juce::String problem;
    long long differing = 0, total = 0, copper = 0;
};

Comparison Compare (const juce::File& source, const juce::File& reference, const Frame& f)
{
    Comparison c;
    ImportGerberData options;
    options.File = source;
    Gerber2GCode converter (options, ImportSettings {});
    ImportJob job;
    const ImportResult read = converter.ReadFile (job);
    if (! read.IsSuccess())
    {
        c.problem = "the import failed: " + read.message;
        return c;
    }
    ClipperLib::Paths copper;
    converter.CopperPaths (copper, true, true, true, true, 0.0);

    const juce::Image image = juce::ImageFileFormat::loadFrom (reference);
    if (! image.isValid() || image.getWidth() != f.width || image.getHeight() != f.height)
    {
        c.problem = "the reference image is missing or not of its frame's size";
        return c;
    }
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<unsigned char> theirs ((size_t) f.width * (size_t) f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            theirs[(size_t) y * (size_t) f.width + (size_t) x] = pixels.getPixelColour (x, y).getBrightness() > 0.5f ? 1 : 0;
    c.copper = std::count (theirs.begin(), theirs.end(), (unsigned char) 1);
    // gerbv rounds its window to whole pixels: the frame is registered to
    // within half a pixel, and the best of those registrations counts.
    c.differing = -1;
    for (const double sx : { -0.5, 0.0, 0.5 })
        for (const double sy : { -0.5, 0.0, 0.5 })
        {
            const std::vector<unsigned char> ours = Rasterise (copper, f, sx, sy);
            long long differing = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                differing += ours[i] != theirs[i] ? 1 : 0;
            if (c.differing < 0 || differing < c.differing)
                c.differing = differing;
        }
    c.total = (long long) f.width * f.height;
    return c;
}

void CompareAll (const juce::File& references, const juce::File& root)
{
    const std::vector<Frame> frames = ReadFrames (references.getChildFile ("frames.txt"));
    ASSERT_FALSE (frames.empty()) << references.getFullPathName();
    for (const Frame& f : frames)
    {
        const juce::File source = root.getChildFile (f.file);
        const juce::File image = references.getChildFile (juce::String (f.file).replaceCharacter ('/', '_') + ".png");
        const Comparison c = Compare (source, image, f);
        ASSERT_TRUE (c.problem.isEmpty()) << f.file << ": " << c.problem;
        const double fraction = (double) c.differing / (double) c.total;
        std::printf ("%-45s %5d x %-5d %4d dpi: %8lld pixels differ (%.3f%% of the image, %.2f%% of gerbv's copper)\n",
                     f.file.c_str(), f.width, f.height, f.dpi, c.differing, 100.0 * fraction,
                     100.0 * (double) c.differing / (double) std::max (1LL, c.copper));
        EXPECT_LE (fraction, std::min (f.limit, std::max (allowedFraction, f.limit))) << f.file;
    }
}
}

TEST (GerberOracle, FixturesMatchGerbv)
{
    const juce::File folder = juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/gerber/fixtures");
    CompareAll (folder, folder);
}

TEST (GerberOracle, SampleBoardsMatchGerbv)
{
    if (! juce::File (examplesRoot).isDirectory())
        GTEST_SKIP() << "the sample boards of the gerbv package are not installed (" << examplesRoot << ")";
    CompareAll (juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/gerber/gerbv-examples"), juce::File (examplesRoot));
}
