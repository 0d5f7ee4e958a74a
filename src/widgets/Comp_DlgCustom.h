#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"

#include <limits>

/** A dialog assembled at run time item by item: labels, check boxes or radio
    groups, number inputs and pictures, each at a given position or one below
    the other. Python scripts and the program's dialog comment commands (the
    measuring cycles) build it; after it closed the caller reads how it ended
    (GetResult: 0 still open, 1 Cancel, 2 OK, 3 another button) and one value
    per item (GetValue: NaN for labels, pictures and indexes out of range).

    Every add operation returns the item's index, which is also the widget's
    tag. An x of -32768 or less takes the layout cursor's x and a negative y
    its y; the cursor then stands 10 px below the item just added, and the
    content grows to hold every item with the button row below. A colour is
    RGB; 0 keeps the default colours, any other value is used opaque.

    Shown through DlgCustomWindow (or a Form_Comp that does not own it inside a
    MyDocumentWindow); the window's close button counts as Cancel. Message
    thread only. */
class Comp_DlgCustom : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    static constexpr int resultOpen = 0;
    static constexpr int resultOther = 3;
    /** x at or below this, or a negative y, places an item at the layout cursor. */
    static constexpr int32_t autoPosition = -32768;
    /** Option bit 0: no Cancel button. */
    static constexpr int32_t optionNoCancel = 1;

    Comp_DlgCustom (const juce::String& title, int32_t options, int32_t width, int32_t height,
                    int32_t buttonWidth, int32_t buttonHeight);
    explicit Comp_DlgCustom (const juce::String& title);
    ~Comp_DlgCustom() override;

    int AddLabel (const juce::String& text, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    /** Without item texts a single check box (ticked when value is not 0, value
        1 or 0); with them a radio group whose value is the 1-based number of
        the selected text. The height is not used. */
    int AddCheckbox (const juce::String& caption, const juce::StringArray& items, int32_t value, int32_t x, int32_t y,
                     int32_t width, int32_t height, uint32_t colour);
    /** A number input with the step 10^-decimals; the value held is the one
        the input shows (snapped and clamped), 0 for a value that is not finite. */
    int AddInput (const juce::String& caption, int32_t decimals, int32_t x, double value, double minimum,
                  double maximum, int32_t y, int32_t width, int32_t height, uint32_t colour);
    /** Width or height 0 or less take the image's. */
    int AddImage (const juce::Image& image, const juce::String& name, int32_t x, int32_t y, int32_t width,
                  int32_t height);

    /** Sets the bounds to the content size; called right before showing. */
    void FitToContent();

    int32_t GetResult() const noexcept { return result; }
    double GetValue (int index) const;
    int GetItemCount() const noexcept { return items.size(); }
    /** The control of an item (for hosts and tests), or null. */
    juce::Component* GetItem (int index) const { return items[index]; }
    int GetContentWidth() const noexcept { return contentWidth; }
    int GetContentHeight() const noexcept { return contentHeight; }

    void OnOK() override { result = Comp_WithButtons::resultOk; }
    void OnCancel() override { result = Comp_WithButtons::resultCancel; }
    void OnOtherButton (juce::Button*) override { result = resultOther; }
    void ResizedContent (juce::Rectangle<int>&) override {}

    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

private:
    juce::Point<int> resolvePosition (int32_t x, int32_t y) const;
    int addItem (juce::Component* control, MyBaseComp* widget, double value, int x, int y, int w, int h);
    static juce::Colour opaque (uint32_t colour) { return juce::Colour (colour).withAlpha ((juce::uint8) 0xff); }

    juce::OwnedArray<juce::Component> items;
    juce::Array<double> values;
    int32_t result = resultOpen;
    int32_t cursorX = 10;
    int32_t cursorY = 10;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_DlgCustom)
};
