#pragma once

#include "shell/app/Layout_MainMid.h"

/** The right part of the main window: the middle column beside the G-code
    view, whose width is a setting ("displayBarRight"). The G-code view is
    an empty host until the program listing lands. */
class Layout_MainRight : public juce::Component
{
public:
    Layout_MainRight();
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    PanelManager& GetPanelManager() noexcept { return manager; }
    Layout_MainMid& GetMid() noexcept { return mid; }
    juce::Component& GetGCodeView() noexcept { return gcodeView; }
    void SetBarPosition (int position);
    void RefreshMidTab() {}

private:
    PanelManager manager { 0 };
    PanelManagerBar bar { manager };
    Layout_MainMid mid;
    juce::Component gcodeView;
};
