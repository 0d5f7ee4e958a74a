#pragma once

#include "shell/app/PanelManager.h"

/** The middle column: the 3D view above the tab area of the program windows,
    stacked, the tab area's height a setting ("displayBarMid"). Both are empty
    hosts until the 3D view and the program windows land. */
class Layout_MainMid : public juce::Component
{
public:
    Layout_MainMid();
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    PanelManager& GetPanelManager() noexcept { return manager; }
    juce::Component& GetViewHost() noexcept { return viewHost; }
    juce::Component& GetMidTab() noexcept { return midTab; }
    void SetBarPosition (int position);

private:
    juce::Component viewHost, midTab;
    PanelManager manager { 1 };
    PanelManagerBar bar { manager };
};
