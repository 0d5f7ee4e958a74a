#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The start-up and About window: a small borderless splash screen with the
    program icon, the product title, the software version date and, when a
    controller is connected and initialised, its firmware version.

    A splash deletes itself after its delay or at the first mouse click
    anywhere; several may be up at once (About pressed while the start-up
    splash is still showing), each living on its own. Showing one never waits:
    the caller goes on at once. Message thread only. */
class Splash : public juce::SplashScreen
{
public:
    /** Seconds a splash stays up at start and after Help/About. */
    static constexpr double startSeconds = 7.5;
    static constexpr double aboutSeconds = 60.0;

    Splash();
    ~Splash() override;

    void paint (juce::Graphics&) override;

    /** Shows a splash that deletes itself after the given seconds or at a click.
        Returns it (for a SafePointer; it is owned by itself), or null when
        there is no display to show it on. */
    static Splash* Show (double seconds);
    /** The start-up splash: none for a hidden start, else Show (startSeconds). */
    static Splash* ShowAtStart (bool hiddenStart);

    /** The hardware line for a controller's state: empty without an
        initialised controller; "HW: ---" for the simulator (device type below
        2) or a version below 1; else the version's digits grouped as a date
        ("HW: 2021.11.15"), fewer digits giving shorter or empty pieces. */
    static juce::String HardwareLine (bool initialised, int deviceType, int firmwareVersion);
    /** The software line, "SW: 2021.11.15". */
    static juce::String SoftwareLine();

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Splash)
};
