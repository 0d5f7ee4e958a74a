// Benchmarks of the HPGL and the NC drill import on files of about 10 MB
// (generated once into the temporary folder): a one-line plot of short pen
// strokes, as plotter drivers write them, and an Excellon file of holes on a
// grid in four tools. Each runs the whole conversion, program text included.

#include "import/ImportSettings.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/hpgl/HPGL2GCode.h"
#include "import/worker/ImportJob.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <chrono>

namespace
{
// A lower bound: the generators check the size before each record, so a file ends slightly above
// it.
constexpr size_t targetBytes = (size_t) 10 * 1024 * 1024;

juce::File benchFile (const char* name) { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name); }

juce::File plot()
{
    const juce::File f = benchFile ("corvantix_hpgl_bench.plt");
    // A file from an earlier run is reused if it is large enough. After a change to the generator
    // below, delete the old file, or the benchmark goes on reading the old content.
    if (f.existsAsFile() && (size_t) f.getSize() >= targetBytes)
        return f;
    juce::MemoryOutputStream out;
    out << "IN;SP1;";
    for (int i = 0; out.getDataSize() < targetBytes; ++i)
    {
        // Walks a grid of 400 columns and 300 rows, 100 units apart: i = 401 gives x = 100, y =
        // 100. After 120000 strokes it starts again at the origin.
        const int x = (i % 400) * 100, y = (i / 400 % 300) * 100;
        // One pen-down command with four points draws a closed square of side 60, which leaves a
        // gap of 40 to the next.
        out << "PU" << x << "," << y << ";PD" << x + 60 << "," << y << "," << x + 60 << "," << y + 60 << "," << x << ","
            << y + 60 << "," << x << "," << y << ";";
        if (i % 97 == 0)
            out << "PU;PA" << x << "," << y << ";CI20;";
    }
    out << "PU;SP0;";
    f.replaceWithData (out.getData(), out.getDataSize());
    return f;
}

juce::File drill()
{
    const juce::File f = benchFile ("corvantix_drill_bench.drl");
    if (f.existsAsFile() && (size_t) f.getSize() >= targetBytes)
        return f;
    juce::MemoryOutputStream out;
    out << "M48\nINCH,TZ\nT1C0.020\nT2C0.028\nT3C0.035\nT4C0.040\n%\n";
    for (int i = 0; out.getDataSize() < targetBytes; ++i)
    {
        // Selects a tool before the first hole and after every 200000 holes. At 15 bytes a hole
        // the file holds nearly 700000, enough to reach T4 at i = 600000.
        if (i % 200000 == 0)
            out << "T" << (i / 200000 % 4 + 1) << "\n";
        // Padded to six digits, so 1000 is written as 001000. A row has 1000 holes: i = 999 gives
        // X050950, and i = 1000 returns to X001000 with Y001050.
        out << "X" << juce::String (1000 + (i % 1000) * 50).paddedLeft ('0', 6) << "Y"
            << juce::String (1000 + (i / 1000 % 1000) * 50).paddedLeft ('0', 6) << "\n";
    }
    out << "M30\n";
    f.replaceWithData (out.getData(), out.getDataSize());
    return f;
}

template <typename Make>
void run (benchmark::State& state, const juce::File& file, Make make)
{
    int lines = 0;
    for (auto _ : state)
    {
        // A new job and converter for each pass, so no output carries over into the line count.
        // Both are made before the clock starts, which leaves only Convert in the reported time.
        ImportJob job;
        auto converter = make (file);
        const auto start = std::chrono::steady_clock::now();
        const ImportResult r = converter->Convert (job);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        if (! r.IsSuccess())
            state.SkipWithError (("the import failed: " + r.message).toRawUTF8());
        lines = job.GetOutput().GetLineCount();
    }
    state.counters["input_MB"] = (double) file.getSize() / (1024.0 * 1024.0);
    state.counters["program_lines"] = lines;
}
}

static void BM_HpglImport10MB (benchmark::State& state)
{
    // The file is generated or found while the arguments are evaluated, before the timed loop
    // begins.
    run (state, plot(), [] (const juce::File& f) {
        ImportCADData d;
        d.File = f;
        return std::make_unique<HPGL2GCode> (d, ImportSettings {});
    });
}
BENCHMARK (BM_HpglImport10MB)->Unit (benchmark::kMillisecond)->Iterations (2)->UseManualTime();

static void BM_NCDrillImport10MB (benchmark::State& state)
{
    run (state, drill(), [] (const juce::File& f) {
        ImportNCDrillData d;
        d.File = f;
        d.FeedSpeed = 1500.0;
        d.PlungeSpeed = 100.0;
        d.SafeHeight = 5.0;
        d.CutHeight = -2.0;
        return std::make_unique<NCDrill2GCode> (d, ImportSettings {}, true);
    });
}
BENCHMARK (BM_NCDrillImport10MB)->Unit (benchmark::kMillisecond)->Iterations (2)->UseManualTime();
