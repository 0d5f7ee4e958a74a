#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toolbar that draws its own frame (by frame style) in place of the
    framework's background, and its separator and spacer item. The thickness
    is kept for owners that reserve room for the bar; the bar itself does not
    use it. Message thread. */
class MyToolbar : public juce::Toolbar
{
public:
    MyToolbar() = default;
    MyToolbar (int thickness, int frameStyle);

    int GetThickness() const noexcept { return thickness; }
    void SetThickness (int t) noexcept { thickness = t; }
    int GetFrameStyle() const noexcept { return frameStyle; }
    void SetFrameStyle (int style) noexcept { frameStyle = style; }

    void paint (juce::Graphics&) override;

    /** A separator line or a fixed or flexible gap: size is a fraction of the
        bar's thickness, 0 or less for flexible. Never takes the focus. */
    class Spacer : public juce::ToolbarItemComponent
    {
    public:
        Spacer (int itemId, int barFlag, float size);

        bool getToolbarItemSizes (int toolbarThickness, bool isToolbarVertical, int& preferredSize, int& minSize,
                                  int& maxSize) override;
        void paint (juce::Graphics&) override;
        void paintButtonArea (juce::Graphics&, int, int, bool, bool) override {}
        void contentAreaChanged (const juce::Rectangle<int>&) override {}

    private:
        float size;
        int bar;
    };

private:
    int thickness = 30;
    int frameStyle = 6;
};
