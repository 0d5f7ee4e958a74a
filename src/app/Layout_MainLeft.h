#pragma once

#include "panels/Comp_JogPanel.h"
#include "panels/Comp_PositionTab.h"
#include "panels/Comp_SpeedPanels.h"
#include "panels/Comp_StateTab.h"

class CommandsCls;

/** The left column of the main window: the position display, the speed
    panels, the state tab and the jog panel, stacked from the top. */
class Layout_MainLeft : public juce::Component
{
public:
    explicit Layout_MainLeft (CommandsCls* commands);
    ~Layout_MainLeft() override;

    /** Re-applies the settings: tabs, state panels, appearance and layout. */
    void Refresh();
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    Comp_PositionTab& GetPositionTab() noexcept { return positionTab; }
    Comp_SpeedPanels& GetSpeedPanels() noexcept { return speedPanels; }
    Comp_StateTab& GetStateTab() noexcept { return stateTab; }
    Comp_JogPanel& GetJogPanel() noexcept { return jogPanel; }

private:
    Comp_PositionTab positionTab;
    Comp_SpeedPanels speedPanels;
    Comp_StateTab stateTab;
    Comp_JogPanel jogPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Layout_MainLeft)
};
