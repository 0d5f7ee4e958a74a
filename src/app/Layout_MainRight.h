#pragma once

#include "app/Layout_MainMid.h"
#include "windows/Comp_GCode.h"
#include "windows/mdi/Comp_MDIPanel.h"

/** The right part of the main window: the middle column beside the program
    column, whose width is a setting ("displayBarRight"). The program column
    holds the listing of the loaded program with its simulation slider, and
    the MDI line below it. */
class Layout_MainRight : public juce::Component
{
public:
    explicit Layout_MainRight (CommandsCls* commands = nullptr);
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    PanelManager& GetPanelManager() noexcept { return manager; }
    Layout_MainMid& GetMid() noexcept { return mid; }
    Comp_GCode& GetGCodeView() noexcept { return program.listing; }
    Comp_MDIPanel& GetMDIPanel() noexcept { return program.mdi; }
    /** Places the MDI line at the bottom of the program column at its preferred height. */
    void LayoutMDI() { program.resized(); }
    void SetBarPosition (int position);
    void RefreshMidTab() {}

private:
    PanelManager manager { 0 };
    PanelManagerBar bar { manager };
    Layout_MainMid mid;
    /** The listing above the MDI line. */
    class ProgramColumn : public juce::Component
    {
    public:
        explicit ProgramColumn (CommandsCls* commands);
        void resized() override;

        Comp_GCode listing;
        Comp_MDIPanel mdi;
    };
    ProgramColumn program;
};
