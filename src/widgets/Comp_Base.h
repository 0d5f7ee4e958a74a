#pragma once

#include "globals/UIState.h"
#include "shell/FormContent.h"

class MyDocumentWindow;

/** The base of every panel, tool window and dialog content: a title (which
    names the dialog window), a title font and a text font, the colour set
    (main fill, outline, text and value colours, with flags for colours a
    panel file fixed), a frame style drawn inside content insets, and the
    hooks through which owners re-apply appearance and texts and refresh live
    values.

    Frame styles: 0 none, 1 to 4 an edge line left, right, top or bottom, 5 a
    rounded outline, 6 a filled rounded frame. The base does not register with
    the refresh timer: containers that show live data do, and pass RefreshUI
    on. Message thread only. */
class Comp_Base : public FormContent, public UIState
{
public:
    enum FrameStyle
    {
        frameNone = 0,
        frameLineLeft = 1,
        frameLineRight = 2,
        frameLineTop = 3,
        frameLineBottom = 4,
        frameOutline = 5,
        frameFilled = 6
    };

    explicit Comp_Base (int frameStyle);
    ~Comp_Base() override;

    //==============================================================================
    juce::String GetTitle() const override { return title; }
    void SetTitle (const juce::String& newTitle) { title = newTitle; }

    /** Re-applies the colours through the virtual setters, so subclasses recolour their labels. */
    void UpdateAppearance() override;
    /** Subclasses re-translate their captions. */
    virtual void UpdateTexts() {}
    void RefreshUI() override {}
    /** The title font's height truncated, plus 2. */
    virtual int GetPreferredHeight();
    virtual void SetTextColour (juce::Colour colour) { textColour = colour; }
    virtual void SetValueColour (juce::Colour colour) { valueColour = colour; }

    //==============================================================================
    const juce::Font& GetTitleFont() const noexcept { return titleFont; }
    void SetTitleFontHeight (float height) { titleFont.setHeight (height); }
    const juce::Font& GetTextFont() const noexcept { return textFont; }
    void SetTextFontHeight (float height) { textFont.setHeight (height); }

    juce::Colour GetMainColour() const noexcept { return mainColour; }
    void SetMainColour (juce::Colour c) { mainColour = c; }
    juce::Colour GetOutlineColour() const noexcept { return outlineColour; }
    void SetOutlineColour (juce::Colour c) { outlineColour = c; }
    juce::Colour GetTextColour() const noexcept { return textColour; }
    juce::Colour GetValueColour() const noexcept { return valueColour; }

    bool IsTextColourFixed() const noexcept { return textColourFixed; }
    void SetTextColourFixed (bool fixed) noexcept { textColourFixed = fixed; }
    bool IsValueColourFixed() const noexcept { return valueColourFixed; }
    void SetValueColourFixed (bool fixed) noexcept { valueColourFixed = fixed; }

    void SetFrameStyle (int style) { frameStyle = style; }
    int GetFrameStyle() const noexcept { return frameStyle; }

    void SetInsetTop (int inset) noexcept { insetTop = inset; }
    void SetInsetBottom (int inset) noexcept { insetBottom = inset; }
    void SetInsetLeft (int inset) noexcept { insetLeft = inset; }
    void SetInsetRight (int inset) noexcept { insetRight = inset; }
    int GetInsetTop() const noexcept { return insetTop; }
    int GetInsetBottom() const noexcept { return insetBottom; }
    int GetInsetLeft() const noexcept { return insetLeft; }
    int GetInsetRight() const noexcept { return insetRight; }

    /** The first parent that is a dialog window, or null. */
    MyDocumentWindow* FindParentWindow() const;

    /** The local bounds less the insets (never a negative size). */
    juce::Rectangle<int> GetInsetBounds() const;

    /** Colours a label: text c, background and outline transparent. */
    static void ColourLabel (juce::Label& label, juce::Colour c);
    /** A read-only label of the panel with the font, justification and text,
        whose mouse events reach the panel; added visible. */
    void AddPanelLabel (juce::Label& label, const juce::Font& font, juce::Justification justification,
                        const juce::String& text);

    void paint (juce::Graphics&) override;

private:
    juce::String title;
    juce::Font titleFont;
    juce::Font textFont;
    juce::Colour mainColour;
    juce::Colour outlineColour;
    juce::Colour textColour;
    bool textColourFixed = false;
    juce::Colour valueColour;
    bool valueColourFixed = false;
    int frameStyle = frameNone;
    int insetTop = 0, insetBottom = 0, insetLeft = 0, insetRight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Base)
};
