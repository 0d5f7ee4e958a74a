#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The program's colour selector, shown by MyColorPicker in a call-out
    bubble: a saturation/value square (saturation/lightness in HSLuv), a
    vertical hue strip and sliders for red, green and blue (or hue,
    saturation and lightness) plus alpha. It works in HSV or in HSLuv, copies
    the colour as hexadecimal text with Ctrl+C and takes one with Ctrl+V.

    Without the alpha flag every colour it holds is opaque. It broadcasts a
    change message after every change made with notification; the model
    values (hue 0..360, saturation and value or lightness 0..100) always
    follow the colour. Message thread only. */
class MyColorSelector : public juce::Component, public juce::ChangeBroadcaster, public juce::KeyListener
{
public:
    static constexpr int edgeGap = 4;
    static constexpr int markerHalfSize = 7;

    /** The square of saturation (left to right) and value or lightness (bottom to top). */
    class ColorSpace : public juce::Component
    {
    public:
        explicit ColorSpace (MyColorSelector& owner);
        ~ColorSpace() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        /** Drops the cached picture when the hue changed. */
        void HueChanged();
        void PlaceMarker();
        juce::Component& GetMarker() noexcept { return marker; }

    private:
        class Marker : public juce::Component
        {
        public:
            Marker();
            void paint (juce::Graphics&) override;
        };

        MyColorSelector& owner;
        double pictureHue = -1.0;
        Marker marker;
        juce::Image picture;
    };

    /** The vertical strip of hues 0 (top) to 360 (bottom). */
    class HueSelector : public juce::Component
    {
    public:
        explicit HueSelector (MyColorSelector& owner);
        ~HueSelector() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void PlaceMarker();
        juce::Component& GetMarker() noexcept { return marker; }

    private:
        class Marker : public juce::Component
        {
        public:
            Marker();
            void paint (juce::Graphics&) override;
        };

        MyColorSelector& owner;
        Marker marker;
    };

    /** A component slider; kind 0 integers, 1 one decimal, 2 two decimals, negative hexadecimal. */
    class ColorSlider : public juce::Slider
    {
    public:
        explicit ColorSlider (const juce::String& name, int kind);
        ~ColorSlider() override;
        juce::String getTextFromValue (double value) override;
        double getValueFromText (const juce::String& text) override;

    private:
        int kind = 0;
    };

    MyColorSelector (bool hsluv, bool alpha);
    ~MyColorSelector() override;

    juce::Colour GetCurrentColour() const;
    void SetCurrentColour (juce::Colour colour, juce::NotificationType notification);
    void SetHue (double hue);
    void SetSaturationAndValue (double saturation, double value);

    double GetHue() const noexcept { return hue; }
    double GetSaturation() const noexcept { return saturation; }
    double GetValue() const noexcept { return value; }
    bool IsHsluv() const noexcept { return hsluv; }
    bool HasAlpha() const noexcept { return alpha; }
    ColorSlider& GetSlider (int index) { return *sliders[(size_t) index]; }
    ColorSpace& GetColorSpace() noexcept { return *colorSpace; }
    HueSelector& GetHueSelector() noexcept { return *hueSelector; }

    /** The colour of model values at the current hue, in the active model (opaque). */
    juce::Colour ColourOf (double hueDegrees, double saturationPercent, double valuePercent) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    using juce::Component::keyPressed;

private:
    void Update (juce::NotificationType notification);
    void SlidersChanged();
    void takeColour (juce::Colour c);
    void modelFromColour();
    int sliderCount() const noexcept { return alpha ? 4 : 3; }

    juce::Colour colour { juce::Colours::white };
    double hue = 0, saturation = 0, value = 0;
    std::unique_ptr<ColorSpace> colorSpace;
    std::unique_ptr<HueSelector> hueSelector;
    std::array<std::unique_ptr<ColorSlider>, 4> sliders;
    bool hsluv = false;
    bool alpha = false;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyColorSelector)
};
