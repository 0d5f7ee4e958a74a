#pragma once

#include "panels/Comp_PositionPanels.h"
#include "widgets/Comp_TabViewport.h"

/** The position display of the main window's left column: four tabs (Work,
    Machine, Operator, GCode), each scrolling one set of axis panels. Only the
    current tab's set reads the machine state, once per refresh; the
    selected tab is kept in "displayPosTab". */
class Comp_PositionTab : public juce::TabbedComponent,
                         public UIState
{
public:
    static constexpr int tabBarDepth = 26;

    Comp_PositionTab();
    ~Comp_PositionTab() override;

    void CreateTabs();
    int GetCurrentTab() const { return getCurrentTabIndex(); }
    void SetCurrentTab (int index);
    Comp_PositionPanels* GetCurrentPanels();
    Comp_PositionPanels& GetWorkPanels() noexcept { return work; }
    Comp_PositionPanels& GetMachinePanels() noexcept { return machine; }
    Comp_PositionPanels& GetOperatorPanels() noexcept { return oper; }
    Comp_PositionPanels& GetGCodePanels() noexcept { return gcode; }
    void SetCommands (CommandsCls* table);

    void UpdateAppearance();
    void RefreshUI() override;
    void currentTabChanged (int index, const juce::String& name) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Comp_PositionPanels work { Comp_PositionPanel::kindWork };
    Comp_PositionPanels machine { Comp_PositionPanel::kindMachine };
    Comp_PositionPanels oper { Comp_PositionPanel::kindOperator };
    Comp_PositionPanels gcode { Comp_PositionPanel::kindGCode };
    Comp_TabViewport workView { &work };
    Comp_TabViewport machineView { &machine };
    Comp_TabViewport operatorView { &oper };
    Comp_TabViewport gcodeView { &gcode };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_PositionTab)
};
