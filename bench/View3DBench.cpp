// The 3D view on Mesa's software renderer (run under xvfb-run): a
// 1,000,000-line program from the end of its load to its first drawn frame,
// the frames per second while that program is rotated, the draw calls per
// vertex block, the view's CPU time while nothing changes, and the STL
// reader on a file of 1,000,000 facets.
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "settings/SettingsStruct.h"
#include "toolpath/GCode_Vertices.h"
#include "toolpath/ToolpathViewSettings.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"
#include "view3d/geometry/StlReader.h"

#include "ThreadTimes.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

void* CreateWindowManagerAtoms();

namespace juce
{
/** The framework's dispatch of one message; with false it sleeps until one
    arrives (the step of its own message loop on Linux). */
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
void ReleaseWindowManagerAtoms (void* connection);

namespace
{
constexpr int waitLimitMs = 120000;

template <typename Pred>
bool runLoopUntil (Pred pred, int limitMs = waitLimitMs)
{
    for (int waited = 0; ! pred() && waited < limitMs; waited += 2)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    return pred();
}

double cpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return (double) u.ru_utime.tv_sec + (double) u.ru_utime.tv_usec * 1e-6 + (double) u.ru_stime.tv_sec
           + (double) u.ru_stime.tv_usec * 1e-6;
}

struct NoSource : ViewSceneSource
{
    void ReadInputs (SceneInputs&) override {}
};

/** A 3D view of 800 x 600 on the desktop with a 1,000,000-line program loaded. */
class BigProgramView : public benchmark::Fixture
{
public:
    void SetUp (benchmark::State& state) override
    {
        atoms = CreateWindowManagerAtoms();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        Interpreter::BuildCodeRowIndexes();
        // The settings at their defaults: the axis groups shown, so that the
        // toolpath is drawn at all.
        auto* previous = MyGlobals.settingsRecord;
        MyGlobals.settingsRecord = &MySettings;
        MyGlobals.ReadSettings();
        MyGlobals.settingsRecord = previous;
        MySettings.displayGauges = 0;
        // The whole program simulated (the default stops at 500,000 lines).
        MySettings.uiLineLimit = 0;
        MySettings.ui3DRefreshFast = 1;
        program = std::make_unique<Interpreter::ProgramCls>();
        program->ApplySettings (L"", MySettings);
        view = std::make_unique<Comp_OpenGL> (store, MySettings, &source);
        view->setBounds (0, 0, 800, 600);
        view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view->setVisible (true);
        view->SetFieldOfView (view->GetRenderer().GetCamera().FieldOfViewForSize (400.0f));
        view->SetPan (100.0f, 100.0f);
        if (! frame())
            state.SkipWithError ("no GL frame");
    }

    void TearDown (benchmark::State&) override
    {
        view.reset();
        program.reset();
        gui.reset();
        ReleaseWindowManagerAtoms (atoms);
    }

    bool frame()
    {
        const int before = view->GetRenderer().GetFrameCount();
        view->TriggerRepaint();
        for (int i = 0; i < 50; ++i)
            if (runLoopUntil ([&] { return view->GetRenderer().GetFrameCount() > before; }, 200))
                return true;
            else
                view->TriggerRepaint();
        return false;
    }

    /** A program of n lines: a zigzag whose every line crosses the whole
        view (the worst case for the rasteriser: some 300 pixels a line), or
        with surface true a raster of short moves over a wavy surface, 1,000
        moves of 0.2 mm a row (what a finishing pass of a CAM program is like). */
    bool load (int n, bool surface = false)
    {
        std::string text = "G21 G90 F2000\n";
        text.reserve ((size_t) n * 32);
        for (int i = 0; i < n; ++i)
        {
            if (surface)
            {
                const int row = i / 1000, k = row % 2 == 0 ? i % 1000 : 999 - i % 1000;
                const double x = k * 0.2, y = row * 0.2;
                const double z = -2.0 + std::sin (x * 0.05) * std::cos (y * 0.05);
                char line[64];
                std::snprintf (line, sizeof (line), "G1 X%.3f Y%.3f Z%.3f\n", x, y, z);
                text += line;
                continue;
            }
            text += "G1 X" + std::to_string ((i % 2) * 200) + " Y" + std::to_string (i / 2 % 200) + "."
                    + std::to_string (i % 10) + " Z" + std::to_string (-(i / 400) % 5) + "\n";
        }
        store.SetViewSettings (ToolpathViewSettings::FromRecord (MySettings));
        program->LoadMemory (nullptr, nullptr, &store, false, text.data(), (int) text.size(), L"big.nc", true);
        return program->WaitForLoad (waitLimitMs) && program->success;
    }

    void* atoms = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    GCode_Vertices store;
    NoSource source;
    std::unique_ptr<Interpreter::ProgramCls> program;
    std::unique_ptr<Comp_OpenGL> view;
};
} // namespace

BENCHMARK_DEFINE_F (BigProgramView, View3D_MillionLinesFirstFrame) (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        store.Clear();
        frame();
        if (! load (1000000, state.range (0) != 0))
        {
            state.SkipWithError ("the program did not load");
            break;
        }
        state.ResumeTiming();
        // From the end of the load to a drawn frame that holds the toolpath.
        frame();
        runLoopUntil ([&] { return view->GetRenderer().GetUploadedBlockCount() > 0 || ! frame(); });
    }
    state.counters["vertices"] = store.GetVertexCount();
    state.counters["blocks"] = view->GetRenderer().GetUploadedBlockCount();
    state.counters["draw_calls_per_block"] =
        (double) view->GetRenderer().GetToolpathDrawCalls() / juce::jmax (1, view->GetRenderer().GetUploadedBlockCount());
}
// Argument 0: the zigzag across the view; 1: the surface raster of short moves.
BENCHMARK_REGISTER_F (BigProgramView, View3D_MillionLinesFirstFrame)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();

BENCHMARK_DEFINE_F (BigProgramView, View3D_MillionLinesRotation) (benchmark::State& state)
{
    if (! load (1000000, state.range (0) != 0))
        state.SkipWithError ("the program did not load");
    frame();
    frame();
    float angle = 0.0f;
    int frames = 0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (auto _ : state)
    {
        angle += 0.02f;
        view->SetRotation (-0.5f, angle, 0.0f);
        frame();
        ++frames;
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    state.counters["fps"] = frames / juce::jmax (1e-9, seconds);
    state.counters["frame_ms"] = view->GetRenderer().GetLastFrameMs();
}
BENCHMARK_REGISTER_F (BigProgramView, View3D_MillionLinesRotation)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (10)->UseRealTime();

BENCHMARK_DEFINE_F (BigProgramView, View3D_IdleCpu) (benchmark::State& state)
{
    if (! load ((int) state.range (0)))
        state.SkipWithError ("the program did not load");
    frame();
    view->StartTimer (MySettings.ui3DRefresh);
    // Settled: the first frame that keeps the picture fresh draws the scene
    // and keeps it; the later ones put it back while nothing changes.
    const double settle = juce::Time::getMillisecondCounterHiRes();
    while (view->GetRenderer().GetReusedFrameCount() == 0 && juce::Time::getMillisecondCounterHiRes() - settle < 8000.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    double percent = 0.0, wall = 0.0;
    int frames = 0, reused = 0;
    std::map<std::string, ThreadTimes::Thread> threads;
    for (auto _ : state)
    {
        // The message thread sleeps until its next event, as the program's
        // own loop does (runDispatchLoopUntil would poll it every 1 ms, which
        // costs more than the view).
        const int frames0 = view->GetRenderer().GetFrameCount();
        const int reused0 = view->GetRenderer().GetReusedFrameCount();
        const ThreadTimes before = ThreadTimes::Read();
        const double cpu0 = cpuSeconds();
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - t0 < 6000.0)
            juce::dispatchNextMessageOnSystemQueue (false);
        wall = (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
        percent = (cpuSeconds() - cpu0) / wall * 100.0;
        threads = ThreadTimes::Difference (before, ThreadTimes::Read());
        frames = view->GetRenderer().GetFrameCount() - frames0;
        reused = view->GetRenderer().GetReusedFrameCount() - reused0;
    }
    view->StopTimer();
    state.counters["cpu_percent_of_a_core"] = percent;
    state.counters["frames_per_s"] = frames / juce::jmax (1e-9, wall);
    state.counters["reused_frames_per_s"] = reused / juce::jmax (1e-9, wall);
    // Per thread: the message thread (the bench's own name) with the view's
    // timer and the framework's window timer, the GL thread and the software
    // renderer's threads with the frames drawn at least every 2.5 s.
    ThreadTimes::AddCounters (state, threads, wall);
}
BENCHMARK_REGISTER_F (BigProgramView, View3D_IdleCpu)->Arg (10000)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

static void View3D_StlMillionFacets (benchmark::State& state)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench", ".stl");
    {
        juce::FileOutputStream out (file);
        char header[80] = {};
        out.write (header, 80);
        const uint32_t n = 1000000;
        out.write (&n, 4);
        std::vector<char> facet (50, 0);
        for (uint32_t i = 0; i < n; ++i)
        {
            const float values[12] = { 0, 0, 1, (float) i, 0, 0, (float) i + 1, 0, 0, (float) i, 1, 0 };
            std::memcpy (facet.data(), values, 48);
            out.write (facet.data(), 50);
        }
    }
    size_t facets = 0;
    for (auto _ : state)
    {
        std::vector<MeshTriangle> triangles;
        const auto result = ReadStlFile (file.getFullPathName(), triangles);
        if (result.failed())
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
        facets = triangles.size();
        benchmark::DoNotOptimize (triangles.data());
    }
    state.counters["facets"] = (double) facets;
    file.deleteFile();
}
BENCHMARK (View3D_StlMillionFacets)->Unit (benchmark::kMillisecond)->Iterations (3);
