// The toolpath store and the program listing on a 1,000,000-line program:
// the store's intake of the points a load reports (points per second, and
// what the store holds per vertex), the lookups of the simulation slider and
// the listing (GetPositionAt, GetLineEnd), a whole program load through the
// interpreter into the store, and the listing scrolled page by page with
// every visible row painted (rows are painted on demand, never kept).
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "toolpath/GCode_Vertices.h"
#include "windows/Comp_GCode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int programLines = 1000000;
constexpr uint8_t xyz[9] = { 1, 1, 1 };

/** The n-th point of a wavy raster over 200 x 120 mm, 1000 points a row. */
POSITION surfacePoint (int n)
{
    const int row = n / 1000, k = n % 1000;
    const double x = (row % 2 == 0 ? k : 999 - k) * 0.2;
    const double y = row * 0.12;
    return POSITION (x, y, -1.0 + 0.5 * std::sin (x * 0.05) * std::cos (y * 0.07));
}

std::vector<POSITION> surfacePoints (int points)
{
    std::vector<POSITION> p;
    p.reserve ((size_t) points);
    for (int i = 0; i < points; ++i)
        p.push_back (surfacePoint (i));
    return p;
}

void fill (GCode_Vertices& store, const std::vector<POSITION>& points)
{
    store.Reset();
    const POSITION start;
    store.Start ((int) points.size(), &start);
    for (size_t i = 0; i < points.size(); ++i)
        store.Point ((int) i, points[i], 3, 1, xyz, 0);
    store.End (0);
}

std::string surfaceProgram (int lines)
{
    std::string text = "G21 G90 G17\nG0 Z5\nG0 X0 Y0\nG1 Z0 F1500\n";
    char line[96];
    for (int i = 4; i < lines - 1; ++i)
    {
        const POSITION p = surfacePoint (i);
        std::snprintf (line, sizeof line, "G1 X%.4f Y%.4f Z%.4f\n", p[0], p[1], p[2]);
        text += line;
    }
    text += "M30\n";
    return text;
}
} // namespace

static void BM_ToolpathStoreIntake (benchmark::State& state)
{
    const int points = (int) state.range (0);
    const auto path = surfacePoints (points);
    GCode_Vertices store;
    for (auto _ : state)
        fill (store, path);
    state.SetItemsProcessed (state.iterations() * points);
    state.counters["points/s"] = benchmark::Counter ((double) state.iterations() * points, benchmark::Counter::kIsRate);
    state.counters["vertices"] = store.GetVertexCount();
    // Everything the store allocated (the last block whole), per vertex.
    state.counters["bytes/vertex"] = (double) store.GetAllocatedBytes() / store.GetVertexCount();
}
BENCHMARK (BM_ToolpathStoreIntake)->Arg (programLines)->Unit (benchmark::kMillisecond);

static void BM_ToolpathGetPositionAt (benchmark::State& state)
{
    GCode_Vertices store;
    fill (store, surfacePoints (programLines));
    std::mt19937 random (7);
    std::uniform_real_distribution<double> fraction (0.0, 1.0);
    POSITION p;
    int line = 0;
    for (auto _ : state)
    {
        store.GetPositionAt (p, line, fraction (random));
        benchmark::DoNotOptimize (line);
    }
}
BENCHMARK (BM_ToolpathGetPositionAt)->Unit (benchmark::kMicrosecond);

static void BM_ToolpathGetLineEnd (benchmark::State& state)
{
    GCode_Vertices store;
    fill (store, surfacePoints (programLines));
    std::mt19937 random (11);
    std::uniform_int_distribution<int> lines (0, programLines - 1);
    POSITION p;
    double length = 0.0;
    for (auto _ : state)
    {
        store.GetLineEnd (lines (random), p, length);
        benchmark::DoNotOptimize (length);
    }
}
BENCHMARK (BM_ToolpathGetLineEnd)->Unit (benchmark::kMicrosecond);

/** The whole load as File/Open does it: text, simulation, toolpath. */
static void BM_ToolpathProgramLoad (benchmark::State& state)
{
    MyGlobals.ReadSettings();
    Interpreter::BuildCodeRowIndexes();
    MySettings.uiLineLimit = 0;
    MySettings.uiTimeLimit = 0;
    const std::string text = surfaceProgram (programLines);
    Interpreter::ProgramCls program;
    program.ApplySettings (L"", MySettings);
    GCode_Vertices store;
    for (auto _ : state)
    {
        program.LoadMemory (nullptr, nullptr, &store, false, text.data(), (int) text.size(), L"surface.nc", true);
        program.WaitForLoad();
    }
    state.counters["lines/s"] = benchmark::Counter ((double) state.iterations() * programLines, benchmark::Counter::kIsRate);
    state.counters["vertices"] = store.GetVertexCount();
    state.counters["file bytes"] = (double) text.size();
    state.counters["store bytes/vertex"] = (double) store.GetAllocatedBytes() / juce::jmax (1, store.GetVertexCount());
}
BENCHMARK (BM_ToolpathProgramLoad)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();

/** One page of the listing scrolled and painted, over the whole program. */
static void BM_ListingScrollPage (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MyGlobals.ReadSettings();
    Interpreter::BuildCodeRowIndexes();
    MySettings.uiLineLimit = 0;
    MySettings.uiTimeLimit = 0;
    const std::string text = surfaceProgram (programLines);
    Interpreter::ProgramCls program;
    program.ApplySettings (L"", MySettings);
    GCode_Vertices store;
    program.LoadMemory (nullptr, nullptr, &store, false, text.data(), (int) text.size(), L"surface.nc", true);
    program.WaitForLoad();
    {
        Comp_GCode listing (program, store, nullptr);
        listing.setBounds (0, 0, 600, 900);
        listing.ProgramChanged (true);
        auto& list = listing.GetListBox();
        juce::Image image (juce::Image::ARGB, 600, 900, true);
        const int page = juce::jmax (1, list.getNumRowsOnScreen());
        int top = 0;
        for (auto _ : state)
        {
            top = (top + 37 * page) % (programLines - page);
            list.scrollToEnsureRowIsOnscreen (top);
            juce::Graphics g (image);
            listing.paintEntireComponent (g, true);
        }
        state.counters["rows/page"] = page;
        state.counters["rows"] = listing.GetLineCount();
    }
}
BENCHMARK (BM_ListingScrollPage)->Unit (benchmark::kMillisecond);
