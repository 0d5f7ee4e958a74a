// The output window's costs while a script prints a flood of lines: a line
// logged by a worker thread with the window attached (the log's append path:
// lock, queue, trim, and the window's one flag or posted update), the
// refresh the message thread then makes, and a paint of the visible rows.
#include "globals/MyGlobalsCls.h"
#include "shell/look/EmbeddedTypefaces.h"
#include "shell/look/MyLookAndFeel.h"
#include "windows/output/Comp_Output.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace
{
/** The main form's part the log calls: the output window's Update. */
class OutputHost : public MyGlobalsCls::UIHost
{
public:
    explicit OutputHost (Comp_Output& w) : window (w) {}
    void LogUpdated() override { window.Update(); }
    void SetLockOverlay (bool) override {}
    bool IsModalBusy() override { return false; }
    void SetStatusText (const juce::String&, juce::WaitableEvent* done) override
    {
        if (done != nullptr)
            done->signal();
    }
    void SetProgressText (const juce::String&) override {}
    void SetProgress (double) override {}
    double* GetProgressValue() override { return &progress; }
    void RefreshMainWindow() override {}

private:
    Comp_Output& window;
    double progress = 0.0;
};

class OutputBench : public benchmark::Fixture
{
public:
    void SetUp (const benchmark::State&) override
    {
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        look = std::make_unique<MyLookAndFeel>();
        MyGlobals.SetUIFontName (EmbeddedTypefaces::UiFamilyName());
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        window = std::make_unique<Comp_Output> (false);
        window->UpdateAppearance();
        window->setSize (600, 400);
        host = std::make_unique<OutputHost> (*window);
        MyGlobals.LogClear();
        MyGlobals.SetUIHost (host.get());
        MyGlobals.initialised.store (true);
    }

    void TearDown (const benchmark::State&) override
    {
        MyGlobals.initialised.store (false);
        MyGlobals.SetUIHost (nullptr);
        MyGlobals.LogClear();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        host.reset();
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
        gui.reset();
    }

    std::unique_ptr<Comp_Output> window;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<MyLookAndFeel> look;
    std::unique_ptr<OutputHost> host;
};
} // namespace

// A script on a worker prints 100,000 lines; then the message thread runs
// what was posted. Items: lines.
BENCHMARK_F (OutputBench, WorkerPrints100000Lines) (benchmark::State& state)
{
    constexpr int lines = 100000;
    for (auto _ : state)
    {
        std::thread script ([] {
            for (int i = 0; i < lines; ++i)
                MyGlobals.LogAppend ("X" + juce::String (i) + " Y" + juce::String (i * 2) + " Z-1.000", true);
        });
        script.join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    state.SetItemsProcessed (state.iterations() * lines);
}

// The message thread's refresh after a line came: the list follows the queue
// (10,000 lines held) and scrolls to its end.
BENCHMARK_F (OutputBench, UpdateAfterALine) (benchmark::State& state)
{
    MyGlobals.initialised.store (false);
    for (int i = 0; i < MyGlobalsCls::maxLogLines; ++i)
        MyGlobals.LogAppend ("line " + juce::String (i), true);
    for (auto _ : state)
    {
        MyGlobals.LogAppend ("one more line", true);
        window->Update();
    }
}

// A paint of the visible rows (about 20 of them) of a full queue.
BENCHMARK_F (OutputBench, PaintVisibleRows) (benchmark::State& state)
{
    MyGlobals.initialised.store (false);
    for (int i = 0; i < MyGlobalsCls::maxLogLines; ++i)
        MyGlobals.LogAppend (i % 7 == 0 ? "|!|b|iGCode Error:" : "G1 X" + juce::String (i) + " Y2.5 F1200", true);
    window->Update();
    juce::Image image (juce::Image::ARGB, 600, 400, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        window->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
