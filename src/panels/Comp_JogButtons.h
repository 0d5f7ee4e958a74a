#pragma once

#include "panels/Comp_JogButton.h"

#include <array>
#include <memory>

class CommandsCls;
class JogDeviceCls;

/** The on-screen jog strip: one jog widget per axis (or one cross for X/Y
    and U/V), in the order of the position display's rows. A continuous arrow
    jogs while it is held, a step arrow moves one step; every other state
    change of any arrow stops the jog. While an arrow is held a keep-alive
    timer renews the jog, and it stops the jog instead when the mouse button
    is no longer down, the window lost the focus or the strip is no longer
    showing; a strip that goes away stops the jog it started. So no jog
    started here outlives its button. Message thread only. */
class Comp_JogButtons : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Button::Listener,
                        public juce::KeyListener,
                        private juce::Timer
{
public:
    static constexpr int unitSize = 33;
    static constexpr int stripHeight = 120;

    /** Jogs through the global jog device. */
    Comp_JogButtons();
    explicit Comp_JogButtons (JogDeviceCls& device);
    ~Comp_JogButtons() override;

    void Rebuild();
    int GetWidth() const noexcept { return width; }
    Comp_JogButton* GetWidget (int slot) const;
    /** The arrow of that name in any widget, or null. */
    Comp_JogDrawableButton* FindArrow (const juce::String& name) const;
    /** True while an arrow of this strip holds a jog. */
    bool IsHoldingJog() const noexcept { return holding; }

    /** For the safety keys typed while the strip is in a pop-up; null: none. */
    void SetCommands (CommandsCls* table) noexcept { commands = table; }
    /** Emergency Stop, Stop and Pause keys run their commands. */
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    using juce::Component::keyPressed;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;
    using juce::Component::keyStateChanged;

    void buttonStateChanged (juce::Button*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void timerCallback() override;
    /** Ends a jog of this strip. */
    void stopJog();
    bool windowHasFocus() const;

    JogDeviceCls& jog;
    CommandsCls* commands = nullptr;
    std::array<std::unique_ptr<Comp_JogButton>, 9> slots;
    bool crossXY = false, crossUV = false;
    int width = 0;
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_JogButtons)
};
