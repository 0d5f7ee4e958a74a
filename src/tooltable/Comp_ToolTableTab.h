#pragma once

#include "tooltable/Comp_ToolTablePanelGeneral.h"
#include "tooltable/Comp_ToolTablePanelOffset.h"
#include "tooltable/Comp_ToolTablePanelParams.h"
#include "tooltable/Comp_ToolTablePanelSpeedFeed.h"
#include "tooltable/Comp_ToolTablePanelToolChange.h"
#include "widgets/Comp_TabViewport.h"

#include <array>
#include <memory>

/** The tabbed tool editor of the tool table dialog: six pages over the one
    edited tool, each in a vertically scrolling viewport. The General and the
    Speed & Feed page are shown again whenever their tab becomes current. */
class Comp_ToolTableTab : public juce::TabbedComponent
{
public:
    Comp_ToolTableTab (MyBaseComp::Listener* listener, ToolEntry* tool);
    ~Comp_ToolTableTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void currentTabChanged (int newIndex, const juce::String& newName) override;

    static constexpr int tabDepth = 26;
    static constexpr int pageHeight = 760;

    Comp_ToolTablePanelGeneral general;
    Comp_ToolTablePanelOffset offset;
    Comp_ToolTablePanelToolChange toolChange;
    Comp_ToolTablePanelCustom custom;
    Comp_ToolTablePanelParams params;
    Comp_ToolTablePanelSpeedFeed speedFeed;

private:
    std::array<std::unique_ptr<Comp_TabViewport>, 6> viewports;
};
