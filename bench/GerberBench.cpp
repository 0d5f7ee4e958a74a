// Benchmarks of the Gerber import: the Protel sample board of Debian's gerbv
// package (its top copper) with one isolation pass and with isolation and
// copper clearing, and a generated board of n pads joined by n tracks, whose
// time against n shows how the copper union grows (about n log n; a union
// object by object would be quadratic). The boards run through the whole
// conversion, program text included; the sample board is skipped where the
// package is not installed.

#include "import/ImportSettings.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/worker/ImportJob.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cmath>

namespace
{
const char* const protelBoard = "/usr/share/doc/gerbv/examples/protel-pnp/SE_SG_IF_V2.GTL";

ImportGerberData options (const juce::File& file, bool clearing)
{
    ImportGerberData d;
    d.File = file;
    d.FeedSpeed = 1500.0;
    d.PlungeSpeed = 100.0;
    d.SafeHeight = 5.0;
    d.CutModeCutHeight = -0.15;
    d.CutModeToolNumber = 3;
    d.CutModeToolDiameter = 0.2;
    d.ClearCopperEnabled = clearing;
    d.ClearCopperToolNumber = 4;
    d.ClearCopperToolDiameter = 0.8;
    d.ClearCopperCutHeight = -0.15;
    d.ClearCopperBorder = 2.0;
    return d;
}

/** One conversion; its seconds, and the program's lines in lines. */
double convert (const ImportGerberData& d, int& lines, benchmark::State& state)
{
    ImportJob job;
    Gerber2GCode converter (d, ImportSettings {});
    const auto start = std::chrono::steady_clock::now();
    const ImportResult r = converter.Convert (job);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    if (! r.IsSuccess())
        state.SkipWithError (("the import failed: " + r.message).toRawUTF8());
    lines = job.GetOutput().GetLineCount();
    return seconds;
}

/** n pads on a grid, each joined to the next by a track. */
juce::File gridBoard (int n)
{
    const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("corvantix_gerber_bench_" + juce::String (n) + ".gbr");
    if (f.existsAsFile())
        return f;
    juce::String text = "%FSLAX33Y33*MOMM*%\n%ADD10C,1.500*%\n%ADD11C,0.300*%\n";
    const int side = (int) std::ceil (std::sqrt ((double) n));
    juce::MemoryOutputStream out;
    out << text;
    for (int i = 0; i < n; ++i)
    {
        const int x = (i % side) * 2540, y = (i / side) * 2540;
        out << "D10*\nX" << x << "Y" << y << "D03*\n";
        if (i + 1 < n && (i + 1) % side != 0)
            out << "D11*\nX" << x << "Y" << y << "D02*\nX" << (x + 2540) << "Y" << (y + 1270) << "D01*\nX" << (x + 2540)
                << "Y" << y << "D01*\n";
    }
    out << "M02*\n";
    f.replaceWithData (out.getData(), out.getDataSize());
    return f;
}
}

static void BM_GerberProtelIsolation (benchmark::State& state)
{
    const juce::File board (protelBoard);
    if (! board.existsAsFile())
    {
        state.SkipWithError ("the gerbv sample boards are not installed");
        return;
    }
    int lines = 0;
    for (auto _ : state)
        state.SetIterationTime (convert (options (board, state.range (0) != 0), lines, state));
    state.counters["program_lines"] = lines;
}
BENCHMARK (BM_GerberProtelIsolation)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();

static void BM_GerberGridIsolation (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const juce::File board = gridBoard (n);
    int lines = 0;
    for (auto _ : state)
        state.SetIterationTime (convert (options (board, false), lines, state));
    state.counters["program_lines"] = lines;
    state.SetComplexityN (n);
}
BENCHMARK (BM_GerberGridIsolation)
    ->RangeMultiplier (4)
    ->Range (1000, 64000)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseManualTime()
    ->Complexity();
