// The main window's refresh tick while the simulator runs a program: the
// state manager's pass over the main form and the toolbar buttons it keeps
// (the lamp, buffer bar, program line and progress), and the same pass
// followed by a full paint of the form, the most a tick can cost.
#include "globals/MyGlobalsCls.h"
#include "app/ShellLifecycle.h"

#include <benchmark/benchmark.h>

#include <memory>

/** Defined in the GUI tests' WindowManagerAtoms.cpp, apart from the X headers' macros. */
void* CreateWindowManagerAtoms();
void ReleaseWindowManagerAtoms (void* connection);

namespace
{
constexpr int waitLimitMs = 20000;

template <typename Pred>
bool runLoopUntil (Pred pred)
{
    for (int waited = 0; ! pred() && waited < waitLimitMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return pred();
}

/** The whole program started on a fresh profile, the simulator connected,
    and a long program running. */
class RunningMainWindow : public benchmark::Fixture
{
public:
    void SetUp (benchmark::State& state) override
    {
        atoms = CreateWindowManagerAtoms();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-bench", "");
        MyGlobals.requestedProfile = folder.getChildFile ("Bench").getFullPathName();
        shell = std::make_unique<ShellLifecycle>();
        shell->Startup();
        if (! runLoopUntil ([] { return MyGlobals.machineState.IsInit(); }))
            state.SkipWithError ("the simulator did not connect");

        program = folder.getChildFile ("long.nc");
        juce::String text ("G21 G90\n");
        for (int i = 0; i < 2000; ++i)
            text << "G1 X" << (i % 2 == 0 ? 50 : 0) << " Y" << (i % 100) << " F300\n";
        program.replaceWithText (text);
        shell->GetCommands().OpenFile (program, {});
        if (! runLoopUntil ([] { return MyGlobals.IsProgramLoaded(); }))
            state.SkipWithError ("the program did not load");
        startRun (state);
    }

    void TearDown (benchmark::State&) override
    {
        // The shut-down ends the run still in progress.
        shell->Shutdown();
        shell.reset();
        folder.deleteRecursively();
        MyGlobals.requestedProfile = {};
        gui.reset();
        ReleaseWindowManagerAtoms (atoms);
        atoms = nullptr;
    }

    void startRun (benchmark::State& state)
    {
        shell->GetCommands().UpdateCommandStates (0, 0);
        shell->GetCommands().RunCommand (350, nullptr);
        if (! runLoopUntil ([] { return ! MyGlobals.motionEngine.IsIdle(); }))
            state.SkipWithError ("the run did not start");
    }

    void* atoms = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<ShellLifecycle> shell;
    juce::File folder, program;
};
} // namespace

BENCHMARK_DEFINE_F (RunningMainWindow, RefreshTick) (benchmark::State& state)
{
    for (auto _ : state)
        MyGlobals.stateManager.Tick();
    state.counters["items"] = MyGlobals.stateManager.GetItemCount();
}
BENCHMARK_REGISTER_F (RunningMainWindow, RefreshTick)->Unit (benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_DEFINE_F (RunningMainWindow, RefreshTickWithFullPaint) (benchmark::State& state)
{
    auto* form = shell->GetMainForm();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, form->getWidth()), juce::jmax (1, form->getHeight()), true);
    for (auto _ : state)
    {
        MyGlobals.stateManager.Tick();
        juce::Graphics g (image);
        form->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK_REGISTER_F (RunningMainWindow, RefreshTickWithFullPaint)->Unit (benchmark::kMicrosecond)->UseRealTime();
