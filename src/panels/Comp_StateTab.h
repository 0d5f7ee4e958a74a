#pragma once

#include "panels/Comp_StateGCode.h"
#include "panels/Comp_StateIO.h"
#include "widgets/Comp_TabViewport.h"

/** The state tab of the operator column: the G-code window and the I/O
    window (when their settings show them) and one tab per state panel file
    of the profile, each in a scrolling viewport. Rebuilt when the settings
    are applied; only the current tab's panel is refreshed. The current tab
    is kept in "displayStateTab" and each tab's scroll position in
    "displayStateTabScroll" 0 to 29. Message thread only. */
class Comp_StateTab : public juce::TabbedComponent,
                      public UIState
{
public:
    static constexpr int tabBarDepth = 26;

    Comp_StateTab();
    ~Comp_StateTab() override;

    /** Rebuilds the tabs from the profile folder. */
    void loadPanels();
    /** Rebuilds the tabs from the state panel files of folder. */
    void LoadPanelsFrom (const juce::File& folder);
    void RebuildIOPanels();
    void UpdateAppearance();
    int GetTabCount() const { return getNumTabs(); }
    int GetCurrentTab() const { return getCurrentTabIndex(); }
    void SetCurrentTab (int index);
    /** The panel of tab index, or null. */
    Comp_StatePanels* GetPanel (int index) const;
    Comp_StateGCode& GetGCodeWindow() noexcept { return *gcodeWindow; }
    Comp_StateIO& GetIOWindow() noexcept { return *ioWindow; }

    void RefreshUI() override;
    void currentTabChanged (int index, const juce::String& name) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override {}

private:
    Comp_TabViewport* viewportOf (int index) const;
    void scrollToRemembered (int index);

    std::unique_ptr<Comp_StateGCode> gcodeWindow;
    std::unique_ptr<Comp_StateIO> ioWindow;
    /** The panel of every tab; the two windows are held (not owned) while shown. */
    std::vector<Comp_StatePanels*> panels;
    std::vector<std::unique_ptr<Comp_StatePanels>> filePanels;
    std::vector<std::unique_ptr<Comp_TabViewport>> viewports;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_StateTab)
};
