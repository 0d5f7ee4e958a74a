#pragma once

#include "widgets/Comp_BasePanelOvrd.h"

/** One row of an override panel: the override in percent, a reset, a
    decrease and an increase button, an optional small icon and a bar slider.
    It edits one override ratio (1.0 = 100 %) and reports each committed
    value to its listener: a button press, or the end of a slider drag (a
    drag in progress moves only the read-out). Message thread only. */
class Comp_BasePanelSlider : public Comp_BasePanelOvrd::Control,
                             public juce::Button::Listener,
                             public juce::Slider::Listener
{
public:
    class SliderListener
    {
    public:
        virtual ~SliderListener() = default;
        virtual void OverrideValueChanged (Comp_BasePanelSlider* strip, double value) { juce::ignoreUnused (strip, value); }
    };

    explicit Comp_BasePanelSlider (int index);
    ~Comp_BasePanelSlider() override;

    void SetColour (juce::Colour colour);
    void SetTextColour (juce::Colour colour) override { SetColour (colour); }
    void SetIcon (const void* data, int size);
    void SetRange (double min, double max, double step);
    void SetValue (double ratio);
    double GetValue() const noexcept { return value; }
    void SetInUse (bool use) noexcept { inUse = use; }
    bool IsInUse() const override { return inUse; }
    int GetIndex() const noexcept { return index; }
    void SetListener (SliderListener* l) noexcept { listener = l; }
    void SetFontHeight (float height);

    juce::Slider& GetSlider() noexcept { return slider; }
    juce::Label& GetLabel() noexcept { return label; }
    juce::Button& GetDecreaseButton() noexcept { return decrease; }
    juce::Button& GetIncreaseButton() noexcept { return increase; }
    juce::Button& GetResetButton() noexcept { return reset; }

    int GetPreferredHeight() override { return isVisible() ? 33 : 0; }
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;
    void resized() override;

private:
    static juce::String percentText (double percent) { return juce::String (percent, 1) + "%"; }

    int index;
    bool inUse = true;
    juce::Colour colour { juce::Colours::transparentBlack };
    double value = 1.0;
    SliderListener* listener = nullptr;
    std::unique_ptr<juce::Drawable> icon;
    juce::Label label;
    Comp_DrawableButton decrease, increase, reset;
    juce::Slider slider;
    double minimum = 0, maximum = 250, step = 10;
    juce::MemoryBlock minusData, plusData, resetData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_BasePanelSlider)
};
