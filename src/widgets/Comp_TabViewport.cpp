/*
 * Shows a tab's content in a vertically scrolling view and stores each new scroll offset for tabs
 * that ask for it.
 */
#include "widgets/Comp_TabViewport.h"

#include "settings/SettingsStruct.h"

Comp_TabViewport::Comp_TabViewport (juce::Component* c) : content (c)
{
    setViewedComponent (content, false);
    setScrollBarsShown (true, false, false, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

Comp_TabViewport::~Comp_TabViewport()
{
    setViewedComponent (nullptr, false);
}

void Comp_TabViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    // The index test keeps the default -1 out of the settings array.
    if (rememberScroll && tabIndex >= 0 && tabIndex < rememberedTabs)
        MySettings.displayStateTabScroll[tabIndex] = area.getY();
}
