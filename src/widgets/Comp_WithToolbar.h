#pragma once

#include "widgets/Comp_Base.h"
#include "widgets/MyToolbar.h"
#include "widgets/MyToolbarButton.h"

/** The base of the tool windows with a vertical icon toolbar along their
    left edge (the output and log windows, the editors). Framed, the window
    is a filled rounded panel with a framed toolbar (a window of its own);
    unframed it draws only an edge line and its toolbar takes the middle
    column's background, as a tab of the middle tab area does.

    The toolbar is rebuilt by UpdateAppearance from the buttons that
    GetToolbarButton makes for 0, 1, 2 ... until it answers null; a click on
    one reaches OnToolbarButton. Message thread only. */
class Comp_WithToolbar : public Comp_Base,
                         public juce::Button::Listener
{
public:
    static constexpr int toolbarThickness = 24;

    explicit Comp_WithToolbar (bool framed);
    ~Comp_WithToolbar() override;

    /** Lays the window's content out in the area right of the toolbar. */
    virtual void ResizedContent (juce::Rectangle<int>& area) = 0;
    /** A toolbar button was clicked. */
    virtual void OnToolbarButton (MyToolbarButton* button) = 0;
    /** A new button (or spacer) for toolbar item index, null after the last;
        the toolbar takes it. */
    virtual juce::ToolbarItemComponent* GetToolbarButton (int index) = 0;

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    int GetPreferredHeight() override { return -1; }
    /** The colours, then the toolbar rebuilt from GetToolbarButton. */
    void UpdateAppearance() override;
    void resized() override;

    /** Unframed: a tab of the middle tab area, in the middle column's colours. */
    bool IsInTabArea() const noexcept { return unframed; }
    MyToolbar& GetToolbar() noexcept { return toolbar; }
    /** The toolbar item with that id, or null. */
    juce::ToolbarItemComponent* FindToolbarItem (int itemId) const;

    /** A button of the windows' toolbars: the icon (SVG text) in the colour
        of the window's kind, the translated label as its text and tooltip. */
    MyToolbarButton* MakeButton (int itemId, const juce::String& label, const char* svg, bool toggle = false) const;

private:
    bool unframed;
    MyToolbar toolbar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_WithToolbar)
};
