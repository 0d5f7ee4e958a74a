// Benchmarks of the importers: a 27 MB DXF drawing of 300,000 LINEs read and
// converted into a program with a fresh profile's options (against dxflib's
// bare read of the same file, and with the memory it takes against the
// file's size), once as the outlines of parts and once as scattered lines
// (the worst case for ordering the cuts), and a CSV point file of 1,000,000
// lines. The files are written once into a temporary folder.
// (peak_rss_per_file_size is the benchmark's own peak resident size, less
// what the process held before the import, divided by the file's size.)

#include "PeakMemory.h"
#include "globals/MyGlobalsCls.h"
#include "import/worker/ImportConverter.h"
#include "import/worker/ImportFormats.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <juce_core/juce_core.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
juce::File benchFolder()
{
    const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvantix_import_bench");
    f.createDirectory();
    return f;
}

void appendNumber (std::string& out, double v)
{
    char text[32];
    const auto r = std::to_chars (text, text + sizeof text, v, std::chars_format::fixed, 3);
    out.append (text, r.ptr);
    out.push_back ('\n');
}

void appendLine (std::string& text, int handle, double x1, double y1, double x2, double y2)
{
    char h[16];
    std::snprintf (h, sizeof h, "%X", 0x100 + handle);
    text += "  0\nLINE\n  5\n";
    text += h;
    text += "\n  8\nLayer1\n 10\n";
    appendNumber (text, x1);
    text += " 20\n";
    appendNumber (text, y1);
    text += " 30\n0.0\n 11\n";
    appendNumber (text, x2);
    text += " 21\n";
    appendNumber (text, y2);
    text += " 31\n0.0\n";
}

/** A drawing of 300,000 LINEs with handles and layers, as CAD programs write
    them in the R12 form, coordinates with three decimals (about 27 MB).
    scattered: each line on its own at random places, the worst case for
    ordering the cuts; otherwise the outlines of 10,000 parts of 30 lines
    each, a part's lines one after the other (as an exploded drawing has
    them), the parts in random order over a 2 m sheet. */
juce::File linesDxf (bool scattered)
{
    const juce::File f = benchFolder().getChildFile (scattered ? "lines300k-scattered.dxf" : "lines300k-parts.dxf");
    if (f.existsAsFile())
        return f;
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text.reserve (28u << 20);
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    if (scattered)
    {
        for (int i = 0; i < 300000; ++i)
            appendLine (text, i, 1000 * unit (rng), 1000 * unit (rng), 1000 * unit (rng), 1000 * unit (rng));
    }
    else
    {
        std::vector<int> parts (10000);
        for (int i = 0; i < 10000; ++i)
            parts[(size_t) i] = i;
        std::shuffle (parts.begin(), parts.end(), rng);
        int handle = 0;
        for (int part : parts)
        {
            const double cx = 20.0 * (part % 100) + 10.0 + 2.0 * unit (rng);
            const double cy = 20.0 * (part / 100) + 10.0 + 2.0 * unit (rng);
            const double r = 2.0 + 6.0 * unit (rng);
            for (int k = 0; k < 30; ++k)
            {
                const double a1 = 2.0 * 3.14159265358979 * k / 30, a2 = 2.0 * 3.14159265358979 * (k + 1) / 30;
                appendLine (text, handle++, cx + r * std::cos (a1), cy + r * std::sin (a1), cx + r * std::cos (a2),
                            cy + r * std::sin (a2));
            }
        }
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    f.replaceWithData (text.data(), text.size());
    return f;
}

/** 1,000,000 lines of X Y Z points, tab separated, as the CSV export writes them. */
const juce::File& pointsCsv()
{
    static const juce::File file = []
    {
        const juce::File f = benchFolder().getChildFile ("points1m.csv");
        if (f.existsAsFile())
            return f;
        std::string text;
        text.reserve (40u << 20);
        for (int i = 0; i < 1000000; ++i)
        {
            char line[96];
            const int n = std::snprintf (line, sizeof line, "X%d.%03d\tY%d.%03d\tZ-%d.%d\n", i % 977, i % 1000, (i * 7) % 643,
                                         (i * 3) % 1000, i % 5, i % 10);
            text.append (line, (size_t) n);
        }
        f.replaceWithData (text.data(), text.size());
        return f;
    }();
    return file;
}

double residentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

double bareDxflibSeconds (const juce::File& f)
{
    const auto start = std::chrono::steady_clock::now();
    DL_CreationAdapter nothing;
    DL_Dxf dxf;
    dxf.in (f.getFullPathName().toStdString(), &nothing);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** One conversion as File/Import makes it (the format's converter with a fresh
    profile's options); the number of program lines. seconds receives the time
    until the program was written (the converter's clean-up afterwards, which
    the worker does after handing the program over, not counted). */
int convert (const char* format, const juce::File& f, double& seconds)
{
    MyGlobals.ReadSettings();
    const auto start = std::chrono::steady_clock::now();
    auto converter = ImportFormats::FindByName (format)->create (f, MySettings);
    ImportJob job;
    const ImportResult r = converter->Convert (job);
    seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    if (! r.IsSuccess())
        std::fprintf (stderr, "import failed: %s\n", r.message.toRawUTF8());
    return job.GetOutput().GetLineCount();
}
}

static void BM_DxflibBareRead300kLines (benchmark::State& state)
{
    const juce::File f = linesDxf (state.range (0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize (bareDxflibSeconds (f));
    state.counters["file_MB"] = (double) f.getSize() / 1e6;
}
BENCHMARK (BM_DxflibBareRead300kLines)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);

/** Arg 0: the outlines of parts; 1: scattered lines. */
static void BM_DxfImport300kLines (benchmark::State& state)
{
    const juce::File f = linesDxf (state.range (0) != 0);
    const double bare = bareDxflibSeconds (f);
    PeakMemory::Reset();
    const double before = residentBytes();
    int lines = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        double one = 0.0;
        lines = convert ("DXF", f, one);
        seconds += one;
        state.SetIterationTime (one);
    }
    state.counters["file_MB"] = (double) f.getSize() / 1e6;
    state.counters["program_lines"] = lines;
    state.counters["time_per_bare_dxflib_read"] = seconds / (double) state.iterations() / bare;
    state.counters["peak_rss_per_file_size"] = ((double) PeakMemory::Kilobytes() * 1024.0 - before) / (double) f.getSize();
}
BENCHMARK (BM_DxfImport300kLines)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();

static void BM_CsvImport1MLines (benchmark::State& state)
{
    const juce::File& f = pointsCsv();
    int lines = 0;
    for (auto _ : state)
    {
        double one = 0.0;
        lines = convert ("CSV", f, one);
        state.SetIterationTime (one);
    }
    state.counters["file_MB"] = (double) f.getSize() / 1e6;
    state.counters["program_lines"] = lines;
}
BENCHMARK (BM_CsvImport1MLines)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();

