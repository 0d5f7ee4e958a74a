#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The scrolling container around the content of one tab (state tabs,
    position tabs, the middle tab area, the tool table): vertical scroll bar
    only, and, when asked, the vertical scroll position remembered in the
    settings "displayStateTabScroll" 0 to 29 of its tab. It never owns or
    deletes its content. */
class Comp_TabViewport : public juce::Viewport
{
public:
    /** Tabs whose scroll position can be remembered: 0 to 29. */
    static constexpr int rememberedTabs = 30;

    explicit Comp_TabViewport (juce::Component* content);
    ~Comp_TabViewport() override;

    juce::Component* GetContent() const noexcept { return content; }

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    /** -1: none. */
    int tabIndex = -1;
    bool rememberScroll = false;

private:
    juce::Component* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_TabViewport)
};
