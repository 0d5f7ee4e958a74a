#pragma once

#include "widgets/Comp_Base.h"
#include "widgets/Comp_DrawableButton.h"

#include <cstddef>

/** A titled value panel of the operator panel column: an icon button at the
    left, a large value ("---" while it is not a number), an optional second
    value with its own label and a tick that shows the second value within a
    range, and one PanelListener that hears value changes and the mouse
    (press, double click, icon click). A right press opens the panel's menu
    (ShowPopupMenu, empty here). Message thread only. */
class Comp_BasePanel : public Comp_Base, public juce::Button::Listener
{
public:
    class PanelListener
    {
    public:
        virtual ~PanelListener() = default;
        virtual void PanelValueChanged (Comp_BasePanel* panel, double value) { juce::ignoreUnused (panel, value); }
        virtual void PanelButtonClicked (Comp_BasePanel* panel) { juce::ignoreUnused (panel); }
        virtual void PanelMouseDown (Comp_BasePanel* panel) { juce::ignoreUnused (panel); }
        virtual void PanelDoubleClicked (Comp_BasePanel* panel) { juce::ignoreUnused (panel); }
    };

    Comp_BasePanel();
    explicit Comp_BasePanel (int frameStyle);
    ~Comp_BasePanel() override;

    void SetPanelListener (PanelListener* l) noexcept { listener = l; }
    void SetValue (double value);
    double GetValue() const noexcept { return value; }
    void SetDecimals (int decimals);
    int GetDecimals() const noexcept { return decimals; }
    void SetValue2 (double value);
    double GetValue2() const noexcept { return value2; }
    virtual void ShowValueLabel (bool show);
    bool IsValue2Visible() const { return value2Label.isVisible(); }
    void SetValue2Colour (juce::Colour c);
    void SetBarMinimum (double v) noexcept { barMinimum = v; }
    void SetBarMaximum (double v) noexcept { barMaximum = v; }
    double GetBarMinimum() const noexcept { return barMinimum; }
    double GetBarMaximum() const noexcept { return barMaximum; }
    void SetBarVisible (bool visible) { barVisible = visible; repaint(); }
    void SetMargins (int left, int top) noexcept { leftMargin = left; topMargin = top; }
    juce::Point<int> GetMargins() const noexcept { return { leftMargin, topMargin }; }
    /** kind true: an SVG icon; false: jog-button path data. */
    void SetButtonImage (const void* data, int size, bool kind, juce::Colour colour);
    Comp_DrawableButton& GetButton() noexcept { return iconButton; }
    juce::Label& GetValueLabel() noexcept { return valueLabel; }
    juce::Label& GetValue2Label() noexcept { return value2Label; }
    /** The tick's rectangle, or empty when none is drawn. */
    juce::Rectangle<float> GetMarkerBounds() const;

    virtual void ShowPopupMenu (juce::Point<int> screenPosition) { juce::ignoreUnused (screenPosition); }

    void buttonClicked (juce::Button*) override;
    void SetTextColour (juce::Colour colour) override;
    void SetValueColour (juce::Colour colour) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

protected:
    PanelListener* GetPanelListener() const noexcept { return listener; }

private:
    void buildPicture (juce::Colour colour, float jogSize);
    juce::String valueText (double v) const;

    PanelListener* listener = nullptr;
    int decimals;
    double value;
    double value2;
    double barMinimum = 0, barMaximum = 0;
    bool barVisible = false;
    int leftMargin = 0, topMargin = 0;
    Comp_DrawableButton iconButton;
    const void* iconData = nullptr;
    int iconDataSize = 0;
    bool iconKind = false;
    juce::Label valueLabel;
    juce::Label value2Label;
    juce::Colour value2Colour { juce::Colours::yellow };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_BasePanel)
};
