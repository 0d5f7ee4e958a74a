/*
 * Turns pictures into fitted curves and curves into point lists that can be compared by area or by
 * distance. TraceOutlines gives splines and PathsOf flattens them; Rasterise fills these paths, or
 * the rings from ReadGeoJson, into grids for IntersectionOverUnion and Hausdorff, while
 * PathHausdorff compares polylines without a grid. Paths have y upwards but grid rows count from
 * the top, and two grids being compared must share one size and scale.
 */
#pragma once

// Helpers of the image import tests: pictures from text art, the tracing
// chain on a picture, and a rasteriser that fills closed paths (even-odd)
// on a grid of samples, with the overlap and distance measures of two grids.

#include "import/image/ImgEdge.h"
#include "import/image/ImgFit.h"
#include "import/image/Image2GCode.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace CorvantixTest::Image
{
/** A picture from rows of text, top row first: '#' black, '.' white, 'r' red. */
inline ImgMath::ImageCls Picture (const std::vector<std::string>& rows, int channels = 3)
{
    // The first row sets the width, so there must be at least one row and no later row may be
    // shorter.
    ImgMath::ImageCls image ((int) rows[0].size(), (int) rows.size(), channels);
    for (int y = 0; y < (int) rows.size(); ++y)
        for (int x = 0; x < (int) rows[0].size(); ++x)
        {
            const char c = rows[(size_t) y][(size_t) x];
            const ImgMath::ColorRGB colour = c == '#' ? ImgMath::ColorRGB (0, 0, 0)
                                           : c == 'r' ? ImgMath::ColorRGB (255, 0, 0)
                                                      : ImgMath::ColorRGB (255, 255, 255);
            image.SetPixel (x, y, colour.red, colour.green, colour.blue);
        }
    return image;
}

/** Outline tracing (white as background), corner splitting and fitting. */
inline ImgMath::SplineLists TraceOutlines (const ImgMath::ImageCls& picture)
{
    ImgMath::ImgProcessEdgeDetectionOutline detector;
    detector.useBackground = true;
    // Process takes pointers to pictures it may change, so it gets copies and the caller's picture
    // stays as it was.
    ImgMath::ImageCls source (picture), preview (picture);
    ImgMath::SplineLists splines;
    // A failed or stopped trace gives an empty list, which callers have to test for.
    if (detector.Process (&source, &preview) == 0)
        return splines;
    ImgMath::CurveLists curves;
    const ImgMath::FitCls fit;
    fit.SplitAtCorners (detector.outlines, curves);
    fit.FitCurves (curves, nullptr, splines);
    return splines;
}

using Path = std::vector<std::pair<double, double>>;

inline std::vector<Path> PathsOf (const ImgMath::SplineLists& lists, double spacing = 0.1)
{
    std::vector<Path> paths;
    for (const auto& list : lists)
    {
        Path p;
        for (const VECTOR& v : Image2GCode::Flatten (*list, spacing))
            p.emplace_back (v.x, v.y);
        paths.push_back (std::move (p));
    }
    return paths;
}

/** The closed rings of potrace's GeoJSON output (pixel units, y up): potrace
    writes each ring on a line of its own, "[[x, y], [x, y], ... ]". */
inline std::vector<Path> ReadGeoJson (const juce::File& file)
{
    std::vector<Path> rings;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const juce::String& line : lines)
    {
        const std::string text = line.trim().toStdString();
        // With position 0 the search is a plain prefix test, so lines of the file that hold no
        // ring are skipped.
        if (text.rfind ("[[", 0) != 0)
            continue;
        std::vector<double> numbers;
        const char* p = text.c_str();
        while (*p != 0)
        {
            if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.')
            {
                char* next = nullptr;
                numbers.push_back (std::strtod (p, &next));
                p = next;
            }
            else
                ++p;
        }
        Path ring;
        // Numbers are taken in pairs as x and y; an odd one at the end is dropped, and so is a
        // ring of fewer than three points, which encloses no area.
        for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            ring.emplace_back (numbers[i], numbers[i + 1]);
        if (ring.size() >= 3)
            rings.push_back (std::move (ring));
    }
    return rings;
}

/** Samples inside the closed paths (even-odd), s samples a pixel each way, rows from the top. */
struct Grid
{
    int width = 0, height = 0, scale = 1;
    // Row by row, width times height entries; At does no range check, so callers keep x and y
    // inside.
    std::vector<uint8_t> cells;
    bool At (int x, int y) const { return cells[(size_t) y * (size_t) width + (size_t) x] != 0; }
};

inline Grid Rasterise (const std::vector<Path>& paths, int pictureWidth, int pictureHeight, int s)
{
    Grid g;
    g.width = pictureWidth * s;
    g.height = pictureHeight * s;
    g.scale = s;
    g.cells.assign ((size_t) g.width * (size_t) g.height, 0);
    std::vector<double> crossings;
    for (int row = 0; row < g.height; ++row)
    {
        // The height of the row's sample centres, turned to y upwards: in a picture 4 pixels high
        // with s = 4, row 0 lies at 4 - 0.5 / 4 = 3.875.
        const double y = pictureHeight - (row + 0.5) / s;
        crossings.clear();
        for (const Path& p : paths)
            for (size_t i = 0; i < p.size(); ++i)
            {
                const auto& a = p[i];
                const auto& b = p[(i + 1) % p.size()];
                // Counting an end as above only when strictly above makes a corner shared by two
                // edges count once, and leaves out level edges, which would divide by zero. The
                // edge from the last point back to the first closes the path.
                if ((a.second > y) != (b.second > y))
                    crossings.push_back (a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second));
            }
        // The crossings of all paths are pooled, so a ring inside another cuts a hole whichever
        // way it runs.
        std::sort (crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
        {
            // Only samples whose centre lies between the two crossings are filled: with s = 1,
            // crossings at 2 and 5 give ceil (1.5) = 2 to floor (4.5) = 4, three columns.
            const int from = std::max (0, (int) std::ceil (crossings[k] * s - 0.5));
            const int to = std::min (g.width - 1, (int) std::floor (crossings[k + 1] * s - 0.5));
            for (int col = from; col <= to; ++col)
                g.cells[(size_t) row * (size_t) g.width + (size_t) col] = 1;
        }
    }
    return g;
}

inline double IntersectionOverUnion (const Grid& a, const Grid& b)
{
    int64_t both = 0, either = 0;
    for (size_t i = 0; i < a.cells.size(); ++i)
    {
        both += a.cells[i] && b.cells[i];
        either += a.cells[i] || b.cells[i];
    }
    // Two empty grids count as equal, which also avoids dividing by zero.
    return either == 0 ? 1.0 : (double) both / (double) either;
}

/** The Hausdorff distance of the two sample sets in pixels, searched up to limit pixels. */
inline double Hausdorff (const Grid& a, const Grid& b, double limit)
{
    // The search radius in samples: a limit of 3 pixels at scale 4 gives 12.
    const int r = (int) std::ceil (limit * a.scale);
    double worst = 0.0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Both directions are needed, since a part present in just one grid shows up only when
        // searching from that grid.
        const Grid& from = pass == 0 ? a : b;
        const Grid& to = pass == 0 ? b : a;
        for (int y = 0; y < from.height; ++y)
            for (int x = 0; x < from.width; ++x)
            {
                if (! from.At (x, y) || to.At (x, y))
                    continue;
                // Stands when nothing is found near enough: limit 3 at scale 4 gives 13 samples,
                // reported as 3.25 pixels. The result is thus above the limit but no measure of
                // the real distance.
                double nearest = limit * a.scale + 1.0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                    {
                        const int px = x + dx, py = y + dy;
                        if (px >= 0 && py >= 0 && px < to.width && py < to.height && to.At (px, py))
                            nearest = std::min (nearest, std::hypot ((double) dx, (double) dy));
                    }
                worst = std::max (worst, nearest / a.scale);
            }
    }
    return worst;
}

/** The largest distance from any point of one set of polylines to the other set (both ways). */
inline double PathHausdorff (const std::vector<Path>& a, const std::vector<Path>& b, double step)
{
    auto sample = [step] (const std::vector<Path>& paths)
    {
        std::vector<std::pair<double, double>> pts;
        for (const Path& p : paths)
            for (size_t i = 0; i + 1 < p.size(); ++i)
            {
                const double len = std::hypot (p[i + 1].first - p[i].first, p[i + 1].second - p[i].second);
                // At least one step, so a segment of no length still gives points and the division
                // by n holds. A length of 1.2 with step 0.5 gives n = 3 and four points, both ends
                // included. Unlike in Rasterise, the last point is not joined to the first.
                const int n = std::max (1, (int) std::ceil (len / step));
                for (int k = 0; k <= n; ++k)
                    pts.emplace_back (p[i].first + (p[i + 1].first - p[i].first) * k / n, p[i].second + (p[i + 1].second - p[i].second) * k / n);
            }
        return pts;
    };
    const auto pa = sample (a), pb = sample (b);
    auto directed = [] (const std::vector<std::pair<double, double>>& from, const std::vector<std::pair<double, double>>& to)
    {
        double worst = 0.0;
        for (const auto& p : from)
        {
            // Remains if the other set has no points, so comparing something with nothing gives a
            // huge distance, not 0.
            double best = 1e300;
            for (const auto& q : to)
                best = std::min (best, std::hypot (p.first - q.first, p.second - q.second));
            worst = std::max (worst, best);
        }
        return worst;
    };
    // Distances run between sampled points, not to the lines themselves, so a smaller step is more
    // exact but compares many more pairs.
    return std::max (directed (pa, pb), directed (pb, pa));
}
}
