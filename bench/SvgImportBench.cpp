// The SVG import of a 10 MB drawing as a vector editor writes it (layers with
// transforms; mostly paths: outlines of many short relative lines, strokes
// of curves, arcs and lines, quadratic shapes; a few rounded rectangles,
// circles, polygons and a little text; styles as attributes and classes),
// read and converted into a program with a fresh profile's options, as
// File/Import does. The drawing stays within the importer's vertex bound
// (SVGCls::maxVertices): a drawing of nothing but circles, rounded corners
// and text would be refused long before 10 MB. The file is written once into
// a temporary folder:
//     corvantix_bench --benchmark_filter=BM_SvgImport10MB
// BM_SvgImport10MB holds the program in the job, BM_SvgImport10MBStreamed
// hands it on in blocks. peak_rss_per_file_size is the benchmark's own peak resident memory above
// what the process held before it, per byte of the file; peak_kB the peak
// itself.

#include "PeakMemory.h"

#include "globals/MyGlobalsCls.h"
#include "import/worker/ImportConverter.h"
#include "import/worker/ImportFormats.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace
{
const juce::File& drawingSvg()
{
    static const juce::File file = []
    {
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvantix_import_bench");
        folder.createDirectory();
        const juce::File f = folder.getChildFile ("drawing_paths_10MB.svg");
        if (f.getSize() > 10 * 1000 * 1000)
            return f;
        std::mt19937 random (57);
        std::uniform_real_distribution<double> place (0.0, 1000.0), step (-8.0, 8.0);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n"
                           "<defs><style>.cut{fill:none;stroke:#000;stroke-width:0.2}.part{fill:#88a}</style></defs>\n";
        char buffer[1024];
        auto add = [&] (const char* format, auto... values)
        {
            std::snprintf (buffer, sizeof buffer, format, values...);
            text += buffer;
        };
        int layer = 0;
        while (text.size() < 10 * 1000 * 1000)
        {
            add ("<g id=\"layer%d\" transform=\"translate(%.3f,%.3f) rotate(%d)\">\n", layer, step (random), step (random), layer % 7);
            ++layer;
            for (int i = 0; i < 200; ++i)
            {
                const double x = place (random), y = place (random);
                if (i % 50 == 47)
                    add ("<text x=\"%.4f\" y=\"%.4f\" style=\"font-size:3px;font-family:sans-serif\">Part %d</text>\n", x, y, i);
                else if (i % 20 == 2)
                    add ("<circle style=\"fill:#a44;stroke:none\" cx=\"%.4f\" cy=\"%.4f\" r=\"%.4f\"/>\n", x, y, 2.0 + step (random) * 0.2);
                else if (i % 20 == 6)
                    add ("<rect class=\"part\" x=\"%.4f\" y=\"%.4f\" width=\"%.4f\" height=\"%.4f\" rx=\"1.5\"/>\n", x, y,
                         10.0 + step (random), 10.0 + step (random));
                else if (i % 20 == 10)
                    add ("<polygon class=\"part\" points=\"%.4f,%.4f %.4f,%.4f %.4f,%.4f\"/>\n", x, y, x + 3.0, y, x + 1.5, y + 2.5);
                else if (i % 4 == 0)
                {
                    // A stroke: curves, a smooth curve, an arc and lines.
                    add ("<path class=\"cut\" d=\"m %.4f,%.4f c %.4f,%.4f %.4f,%.4f %.4f,%.4f l %.4f,%.4f %.4f,%.4f h %.4f v %.4f "
                         "a 3 3 0 0 1 %.4f,%.4f s %.4f,%.4f %.4f,%.4f l %.4f,%.4f %.4f,%.4f %.4f,%.4f z\"/>\n",
                         x, y, step (random), step (random), step (random), step (random), step (random), step (random),
                         step (random), step (random), step (random), step (random), step (random), step (random),
                         step (random), step (random), step (random), step (random), step (random), step (random),
                         step (random), step (random), step (random), step (random), step (random), step (random));
                }
                else if (i % 4 == 3)
                {
                    // A shape of quadratic pieces and absolute lines.
                    add ("<path fill=\"#262\" stroke=\"#000\" stroke-width=\"0.1\" d=\"M%.4f %.4fQ%.4f %.4f %.4f %.4fT%.4f %.4fL%.4f %.4fL%.4f %.4fZ\"/>\n",
                         x, y, x + step (random), y + 4.0, x + 4.0, y + step (random), x + 8.0, y + step (random), x + 6.0, y - 3.0,
                         x + 1.0, y - 4.0);
                }
                else
                {
                    // A traced outline: many short relative lines.
                    text += "<path class=\"part\" style=\"fill-rule:evenodd\" d=\"m ";
                    add ("%.4f,%.4f", x, y);
                    for (int k = 0; k < 24; ++k)
                        add (" %.3f,%.3f", step (random) * 0.5, step (random) * 0.5);
                    text += " z\"/>\n";
                }
            }
            text += "</g>\n";
        }
        text += "</svg>\n";
        f.replaceWithData (text.data(), text.size());
        return f;
    }();
    return file;
}
}

/** The import of the drawing; with streamed, its program is handed on in
    blocks as it is written (as gcode-import and a target that writes a file
    take it), else held whole in the job (its text alone is about 14 times
    the file). */
static void svgImport10MB (benchmark::State& state, bool streamed)
{
    const juce::File& f = drawingSvg();
    MyGlobals.ReadSettings();
    int lines = 0;
    PeakMemory::Reset();
    const double before = (double) PeakMemory::Kilobytes() * 1024.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto converter = ImportFormats::FindByName ("SVG")->create (f, MySettings);
        ImportJob job;
        if (streamed)
            job.GetOutput().SetBlockSink ([] (const std::string&) { return true; });
        const ImportResult r = converter->Convert (job);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        if (! r.IsSuccess())
            state.SkipWithError (r.message.toRawUTF8());
        lines = job.GetOutput().GetLineCount();
    }
    state.counters["file_MB"] = (double) f.getSize() / 1e6;
    state.counters["program_lines"] = lines;
    const long peak = PeakMemory::Kilobytes();
    state.counters["peak_kB"] = (double) peak;
    state.counters["peak_rss_per_file_size"] = ((double) peak * 1024.0 - before) / (double) f.getSize();
}

static void BM_SvgImport10MB (benchmark::State& state) { svgImport10MB (state, false); }
BENCHMARK (BM_SvgImport10MB)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();
static void BM_SvgImport10MBStreamed (benchmark::State& state) { svgImport10MB (state, true); }
BENCHMARK (BM_SvgImport10MBStreamed)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();
