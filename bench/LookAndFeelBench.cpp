// The look and feel's cost per paint: a text button, a tab bar with its front
// tab, and the whole colour-table refill that each application of the settings
// makes; and the program icon rendered for the splash screen.
#include "globals/MyGlobalsCls.h"
#include "shell/gfx/AppIconData.h"
#include "shell/gfx/IconDrawables.h"
#include "shell/look/EmbeddedTypefaces.h"
#include "shell/look/MyLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** The framework's GUI state and the program's look, installed for one benchmark. */
class LookBench : public benchmark::Fixture
{
public:
    void SetUp (const benchmark::State&) override
    {
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        look = std::make_unique<MyLookAndFeel>();
        // ReadSettings runs with the global pointer turned to MySettings; the earlier pointer is
        // put back at once, so the later steps do not see the change.
        auto* previous = MyGlobals.settingsRecord;
        MyGlobals.settingsRecord = &MySettings;
        MyGlobals.ReadSettings();
        MyGlobals.settingsRecord = previous;
        MyGlobals.SetUIFontName (EmbeddedTypefaces::UiFamilyName());
        // The default is held as a pointer without ownership, so look has to stay alive until
        // TearDown has cleared it.
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        ApplyLookAndFeelColours();
    }

    void TearDown (const benchmark::State&) override
    {
        // Taken down in reverse order: the default is cleared while the look still exists, and
        // JUCE itself shuts down last, after the objects that depend on it.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
        gui.reset();
    }

    template <typename C>
    static void paintRepeatedly (benchmark::State& state, C& component)
    {
        // One image serves the whole run, so its allocation is not timed. The component needs a
        // size above zero first, which the callers give it with setSize.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        for (auto _ : state)
        {
            // A fresh Graphics for each pass carries no clip or transform over from the last
            // paint; making it is part of the measured time.
            juce::Graphics g (image);
            component.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (1, 1));
        }
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<MyLookAndFeel> look;
};
}

BENCHMARK_F (LookBench, PaintTextButton) (benchmark::State& state)
{
    juce::TextButton button ("Start");
    button.setSize (100, 26);
    paintRepeatedly (state, button);
}

BENCHMARK_F (LookBench, PaintTabBar) (benchmark::State& state)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setSize (300, 28);
    for (const char* name : { "Work", "Machine", "Offset" })
        bar.addTab (name, juce::Colours::transparentBlack, -1);
    // Tabs are numbered from 0 in the order added, so index 1 brings Machine to the front; false
    // sends no change message.
    bar.setCurrentTabIndex (1, false);
    paintRepeatedly (state, bar);
}

BENCHMARK_F (LookBench, ApplyColours) (benchmark::State& state)
{
    for (auto _ : state)
        ApplyLookAndFeelColours();
}

BENCHMARK_F (LookBench, SplashIcon) (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (Corvantix::CreateImageFromPathData (135, Corvantix::AppIconPathData(),
                                                                      Corvantix::AppIconPathDataSize(),
                                                                      juce::Colour (0xff40406bu)));
}
