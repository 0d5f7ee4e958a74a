// The SVG import against two independent readers of the same drawings
// (tools/import-oracles/svg/svg_oracle.py, whose references are committed):
// the filled areas of the polylines, rasterised here, must cover what
// rsvg-convert painted with an intersection over union of at least 0.99, and
// every element's polylines must have the bounding box Inkscape measured,
// within 0.1 mm. The references were made from copies painted without
// strokes and at full opacity, so both sides show the filled geometry. The
// drawings written for the tests always run; the icons of Debian's
// adwaita-icon-theme run where that package is installed.
#include "SvgTestSupport.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <fstream>
#include "support/TestPaths.h"

using namespace SvgTest;

namespace
{
constexpr double minimumIoU = 0.99;
/** Text: rsvg-convert places glyphs with the typeface's positioning tables,
    the import with its kerning pairs; thin strokes make every difference
    count. */
constexpr double minimumTextIoU = 0.98;
// The boxes are compared in px, so 0.1 mm becomes 0.1 / 25.4 * 96, about 0.378 px.
constexpr double boxTolerancePx = 0.1 / 25.4 * 96.0;
// Four samples along each axis give 16 per pixel, so coverage moves in steps of 1/16.
constexpr int supersampling = 4;

juce::File ReferenceRoot() { return juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("tools/import-oracles/svg/references"); }

// A width of 0 means that nothing usable was read. The zoom is the number of image pixels per px
// of the drawing, and alpha holds one byte per pixel, row after row.
struct AlphaImage
{
    int width = 0, height = 0;
    double zoom = 1.0;
    std::vector<juce::uint8> alpha;
};

AlphaImage ReadAlpha (const juce::File& file)
{
    AlphaImage image;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return image;
    // The false leaves the file stream with its owner, the local variable above; the decompressor
    // must not delete it.
    juce::GZIPDecompressorInputStream unpacked (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryBlock data;
    unpacked.readIntoMemoryBlock (data);
    const std::string text (static_cast<const char*> (data.getData()), data.getSize());
    // "P5\n# zoom Z\nW H\n255\n" then the bytes.
    size_t at = 0;
    // Hands out one header line and moves on past its newline. Without a further newline it goes
    // to the end of the data, so later calls return empty lines.
    auto line = [&text, &at]
    {
        const size_t end = text.find ('\n', at);
        std::string l = text.substr (at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        return l;
    };
    if (line() != "P5")
        return image;
    // Six characters are "# zoom"; the blank that follows is skipped by the extraction.
    std::istringstream zoom (line().substr (6));
    zoom >> image.zoom;
    std::istringstream size (line());
    size >> image.width >> image.height;
    // The line with the maximum value is read only to move past it, so that the pixel bytes start
    // exactly here.
    line();
    image.alpha.assign (text.begin() + (std::ptrdiff_t) at, text.end());
    // The bytes left must fill the image exactly. A truncated file or a misread header becomes
    // size 0, which the caller reports as a missing reference.
    if ((int) image.alpha.size() != image.width * image.height)
        image.width = image.height = 0;
    return image;
}

/** Filled polygons on a grid of samples, supersampling per pixel along each axis. */
class Raster
{
public:
    Raster (int w, int h) : width (w * supersampling), height (h * supersampling), samples ((size_t) width * (size_t) height, 0) {}

    /** The closed outlines (px) at the zoom with the fill rule. */
    void Fill (const std::vector<Outline>& outlines, bool nonZero, double zoom)
    {
        // Each edge is stored with y0 above y1, and dir keeps the way the outline ran, 1 for
        // growing y and -1 for falling, which the nonzero rule needs.
        struct Edge
        {
            double x0, y0, x1, y1;
            int dir;
        };
        std::vector<Edge> edges;
        const double k = zoom * supersampling;
        for (const Outline& o : outlines)
            for (size_t i = 0; i < o.size(); ++i)
            {
                // The modulo joins the last point to the first, so an outline left open still
                // bounds an area, as it does when SVG fills it.
                const Pt a = o[i], b = o[(i + 1) % o.size()];
                // A level edge crosses no row of samples, and its height of 0 would be the divisor
                // when the crossing is worked out below.
                if (a.y == b.y)
                    continue;
                if (a.y < b.y)
                    edges.push_back ({ a.x * k, a.y * k, b.x * k, b.y * k, 1 });
                else
                    edges.push_back ({ b.x * k, b.y * k, a.x * k, a.y * k, -1 });
            }
        // Sorted by upper end, the edges can join the active list in one pass as the rows go down.
        std::sort (edges.begin(), edges.end(), [] (const Edge& a, const Edge& b) { return a.y0 < b.y0; });
        std::vector<const Edge*> active;
        std::vector<std::pair<double, int>> crossings;
        size_t next = 0;
        for (int j = 0; j < height; ++j)
        {
            // Rows are tested at the middle of the samples. An edge counts from y0 up to but not
            // including y1, so a corner lying exactly on a row, where one edge ends and the next
            // begins, is crossed once and not twice.
            const double y = j + 0.5;
            while (next < edges.size() && edges[next].y0 <= y)
                active.push_back (&edges[next++]);
            active.erase (std::remove_if (active.begin(), active.end(), [y] (const Edge* e) { return e->y1 <= y; }), active.end());
            crossings.clear();
            for (const Edge* e : active)
                if (e->y0 <= y)
                    crossings.push_back ({ e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir });
            std::sort (crossings.begin(), crossings.end());
            int winding = 0;
            // Each crossing opens a span up to the next one, so the last opens none.
            for (size_t c = 0; c + 1 < crossings.size(); ++c)
            {
                winding += crossings[c].second;
                // Two nested squares drawn in the same direction give windings 1, 2, 1 across the
                // middle: nonzero fills all three spans, while even-odd leaves the second one, at
                // the odd index, empty.
                const bool inside = nonZero ? winding != 0 : (c % 2) == 0;
                if (! inside)
                    continue;
                // A sample belongs to the span when its middle lies in it. Crossings at 1.2 and
                // 3.7 give ceil(0.7) = 1 to ceil(3.2) - 1 = 3, the middles 1.5, 2.5 and 3.5. Spans
                // that touch therefore share no sample, and the limits cut off what lies outside
                // the image.
                const int from = std::max (0, (int) std::ceil (crossings[c].first - 0.5));
                const int to = std::min (width - 1, (int) std::ceil (crossings[c + 1].first - 0.5) - 1);
                for (int i = from; i <= to; ++i)
                    samples[(size_t) j * (size_t) width + (size_t) i] = 1;
            }
        }
    }

    // The share of the pixel's samples that are set, from 0 to 1. Samples are set and not added
    // up, so elements that overlap across several Fill calls count once.
    double Coverage (int px, int py) const
    {
        int n = 0;
        for (int j = 0; j < supersampling; ++j)
            for (int i = 0; i < supersampling; ++i)
                n += samples[(size_t) (py * supersampling + j) * (size_t) width + (size_t) (px * supersampling + i)];
        return n / (double) (supersampling * supersampling);
    }

private:
    // These two must stay declared before samples: members are initialised in this order, and the
    // size of samples is computed from them after they were multiplied.
    int width, height;
    std::vector<juce::uint8> samples;
};

std::vector<Outline> OutlinesOf (SVGBaseCls& element)
{
    Corvantix::PolyList list;
    element.ToPolyList (list, VECTOR(), 1.0);
    std::vector<Outline> out;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        Outline o;
        AppendPoints (*list.GetPoly (i), o);
        // A visible element without geometry still gives an empty polyline. Dropping it here lets
        // an empty result mean that nothing was drawn.
        if (! o.empty())
            out.push_back (o);
    }
    return out;
}

/** Every element that paints a fill, as SVG paints it (no fill given is black). */
void FillElements (SVGBaseCls& e, Raster& raster, double zoom)
{
    if (auto* list = dynamic_cast<SVGListCls*> (&e))
    {
        for (SVGBaseCls* c : list->children)
            FillElements (*c, raster, zoom);
        return;
    }
    // Only the chosen child is painted, and there is none when no child fits.
    if (auto* sw = dynamic_cast<SVGSwitchCls*> (&e))
    {
        if (sw->chosen != nullptr)
            FillElements (*sw->chosen, raster, zoom);
        return;
    }
    auto* shape = dynamic_cast<SVGPathCls*> (&e);
    if (shape == nullptr || ! e.isVisible || e.isHidden)
        return;
    // Only an explicit none keeps the element out; a missing fill comes back empty and is painted.
    if (SvgText::EqualsIgnoreCase (e.GetStyleAttribute ("fill", {}, true), "none"))
        return;
    raster.Fill (OutlinesOf (e), shape->path.IsUsingNonZeroWinding(), zoom);
}

/** Empty when the drawing matches its references, else what differs. */
std::string Check (const juce::File& drawing, const juce::File& references, const juce::String& name, double wantedIoU = minimumIoU)
{
    SVGCls doc (drawing);
    if (doc.documentXml == nullptr)
        return "not read: " + doc.GetError();

    const AlphaImage reference = ReadAlpha (references.getChildFile (name + ".alpha.pgm.gz"));
    if (reference.width == 0)
        return "no rasterised reference";
    // The raster takes the reference's pixel size, and the outlines are scaled by its zoom, so
    // both images line up pixel by pixel.
    Raster raster (reference.width, reference.height);
    FillElements (doc, raster, reference.zoom);
    double both = 0.0, either = 0.0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
        {
            const double a = reference.alpha[(size_t) y * (size_t) reference.width + (size_t) x] / 255.0;
            const double b = raster.Coverage (x, y);
            // The areas are summed from partial coverage: a pixel at 1.0 in the reference and 0.75
            // here adds 0.75 to the intersection and 1.0 to the union, so soft edges need no
            // threshold.
            both += std::min (a, b);
            either += std::max (a, b);
        }
    std::string problems;
    // When both images are blank they agree, and 1.0 avoids dividing by zero.
    const double iou = either > 0.0 ? both / either : 1.0;
    if (iou < wantedIoU)
        problems += "intersection over union " + std::to_string (iou) + "; ";

    std::ifstream boxes (references.getChildFile (name + ".bbox").getFullPathName().toStdString());
    std::string id;
    double x, y, w, h;
    while (boxes >> id >> x >> y >> w >> h)
    {
        // The name ROOT stands for the whole drawing; any other is the id of an element.
        SVGBaseCls* e = id == "ROOT" ? &doc : FindElement (&doc, id);
        if (e == nullptr)
        {
            problems += "no element " + id + "; ";
            continue;
        }
        if (auto* t = dynamic_cast<SVGTextCls*> (e); t != nullptr && t->root != t)
            continue;   // a run alone has no pen: its text is measured whole
        const auto outlines = OutlinesOf (*e);
        if (outlines.empty())
        {
            problems += "no outline for " + id + "; ";
            continue;
        }
        const auto box = Box (outlines);
        // The reference gives a corner and a size, while Box gives left, top, right and bottom.
        const double expected[4] = { x, y, x + w, y + h };
        for (int i = 0; i < 4; ++i)
            if (std::fabs (box[(size_t) i] - expected[i]) > boxTolerancePx)
            {
                problems += "box of " + id + ": " + std::to_string (box[0]) + " " + std::to_string (box[1]) + " " + std::to_string (box[2])
                     + " " + std::to_string (box[3]) + " instead of " + std::to_string (expected[0]) + " " + std::to_string (expected[1])
                     + " " + std::to_string (expected[2]) + " " + std::to_string (expected[3]) + "; ";
                // One report lists all four sides, so further sides of the same element would only
                // repeat it.
                break;
            }
    }
    return problems;
}
}

TEST (SvgOracle, DrawingsWrittenForTheTests)
{
    const juce::File fixtures = juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/svg/fixtures");
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (fixtures, false, "*.svg"))
    {
        const juce::File drawing = entry.getFile();
        const juce::String name = drawing.getFileNameWithoutExtension();
        EXPECT_EQ (Check (drawing, ReferenceRoot().getChildFile ("fixtures"), name, name == "text" ? minimumTextIoU : minimumIoU), "")
            << drawing.getFileName();
        ++checked;
    }
    // Guards against passing with nothing compared, as when the folder of drawings is empty.
    EXPECT_GE (checked, 4);
}

TEST (SvgOracle, IconsOfAdwaita)
{
    const juce::File root ("/usr/share/icons/Adwaita/scalable");
    if (! root.isDirectory())
        GTEST_SKIP() << "adwaita-icon-theme is not installed";
    const juce::File references = ReferenceRoot().getChildFile ("adwaita");
    juce::StringArray chosen;
    references.getChildFile ("chosen.txt").readLines (chosen);
    int checked = 0;
    for (const juce::String& icon : chosen)
    {
        if (icon.isEmpty())
            continue;
        const juce::File drawing = root.getChildFile (icon);
        // The installed theme may lack an icon from the list; the count at the end makes sure that
        // at least one was compared.
        if (! drawing.existsAsFile())
            continue;
        // References lie in one folder, so the path is flattened: symbolic/go.svg looks for
        // symbolic_go.
        EXPECT_EQ (Check (drawing, references, icon.replaceCharacter ('/', '_').upToLastOccurrenceOf (".svg", false, false)), "")
            << icon;
        ++checked;
    }
    EXPECT_GT (checked, 0);
}
