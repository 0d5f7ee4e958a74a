#pragma once

#include "app/PanelManager.h"
#include "app/View3DReport.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/GlobalSceneSource.h"
#include "windows/midtab/Comp_MidTab.h"

/** The middle column: the 3D view above the tab area of the program windows
    (Comp_MidTab: the output window, and the editor and log when they are
    shown there), stacked, the tab area's height a setting ("displayBarMid").
    The 3D view (Comp_OpenGL) sits in its rounded frame (Comp_OpenGComp) and
    draws the loaded program's toolpath with the machine of the application. */
class Layout_MainMid : public juce::Component
{
public:
    Layout_MainMid();
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    PanelManager& GetPanelManager() noexcept { return manager; }
    Comp_OpenGComp& GetViewHost() noexcept { return viewHost; }
    Comp_OpenGL& GetView3D() noexcept { return view; }
    GlobalSceneSource& GetSceneSource() noexcept { return sceneSource; }
    Comp_MidTab& GetMidTab() noexcept { return midTab; }
    void SetBarPosition (int position);

private:
    GlobalSceneSource sceneSource;
    Comp_OpenGL view;
    View3DReport report { view };
    Comp_OpenGComp viewHost;
    Comp_MidTab midTab;
    PanelManager manager { 1 };
    PanelManagerBar bar { manager };
};
