// The widget library's costs that an operator feels: committing a typed
// value (plain and as an expression) in the number input, painting a number
// input, and building a program's dialog of ten items.
#include "globals/MyGlobalsCls.h"
#include "shell/look/EmbeddedTypefaces.h"
#include "shell/look/MyLookAndFeel.h"
#include "widgets/DlgCustomBuilder.h"
#include "widgets/MySlider.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** The framework's GUI state and the program's look, installed for one benchmark. */
class WidgetBench : public benchmark::Fixture
{
public:
    // Google Benchmark may run one benchmark several times while it settles the iteration count.
    // Each run gets its own SetUp and TearDown, so these objects are built anew and stay out of
    // the timed loop.
    void SetUp (const benchmark::State&) override
    {
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        look = std::make_unique<MyLookAndFeel>();
        MyGlobals.SetUIFontName (EmbeddedTypefaces::UiFamilyName());
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    }

    void TearDown (const benchmark::State&) override
    {
        // The framework does not own the default look, so its pointer is cleared before the look
        // is destroyed; the GUI state goes last because it was there first.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
        gui.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<MyLookAndFeel> look;
};

void commitRepeatedly (benchmark::State& state, bool expressions, const char* a, const char* b)
{
    MySlider slider;
    slider.SetRange (-100000, 100000, 0.001, 0.001, 1000);
    slider.SetEvaluateExpressions (expressions);
    bool flip = false;
    for (auto _ : state)
    {
        // The two texts alternate, b first, so an iteration never sets the text that the one
        // before it left in the box.
        slider.GetTextBox()->setText (flip ? a : b, juce::sendNotificationSync);
        flip = ! flip;
        benchmark::DoNotOptimize (slider.GetValue());
    }
}
}

BENCHMARK_F (WidgetBench, SliderCommitPlainNumber) (benchmark::State& state)
{
    commitRepeatedly (state, false, "12345.678", "-42.5");
}

BENCHMARK_F (WidgetBench, SliderCommitExpression) (benchmark::State& state)
{
    // By plain arithmetic the two texts come to 6 / 4 * 25.4 = 38.1 and 7, both well inside the
    // slider's range.
    commitRepeatedly (state, true, "(10-4)/4*25.4", "2*3+1");
}

BENCHMARK_F (WidgetBench, SliderPaint) (benchmark::State& state)
{
    MySlider slider;
    slider.setSize (150, 22);
    slider.SetValue (12.3);
    juce::Image image (juce::Image::ARGB, 150, 22, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Paints the slider together with its child components; true makes the framework ignore
        // the component's own alpha level.
        slider.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}

BENCHMARK_F (WidgetBench, BuildProgramDialogOfTenItems) (benchmark::State& state)
{
    Interpreter::DlgDataCls data;
    data.DefineHeader ("Probe,w=320");
    for (int i = 0; i < 5; ++i)
    {
        data.DefineItem ("Value " + std::to_string (i) + ",def=2,min=0,max=10,dec=2", L"", nullptr);
        data.DefineItem ("Mode " + std::to_string (i) + "|A|B|C,typ=checkbox,def=2", L"", nullptr);
    }
    // Taken once before the loop, so the parsing of the five pairs of items is not part of the
    // measured time.
    const auto definition = data.GetDefinition();
    for (auto _ : state)
    {
        auto dialog = DlgCustomBuilder::Build (definition, {}, nullptr);
        benchmark::DoNotOptimize (dialog->GetValue (0));
    }
}
