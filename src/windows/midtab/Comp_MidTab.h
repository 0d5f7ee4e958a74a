#pragma once

#include "globals/UIState.h"
#include "widgets/Comp_TabViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class Comp_Output;

/** The tab area of the middle column, under the 3D view: its first tab is
    always the output window "Output"; the program editor ("Edit") and the
    log window ("Log") come and go as further tabs when the settings
    "uiMidUseForEdit" and "uiMidUseForLog" put them here, and each leaves by
    a button of its own toolbar (RemoveTab).

    Each tab shows its window in a scrolling viewport inside a rounded frame
    in the middle column's colours; the area owns the windows and the
    viewports. The current tab is kept in "displayMidTab". Message thread,
    except UpdateTab (0), which the log calls from any thread with its lock
    held: it only reaches the output window's Update, which posts itself. */
class Comp_MidTab : public juce::TabbedComponent,
                    public UIState
{
public:
    static constexpr int tabBarDepth = 26;

    Comp_MidTab();
    ~Comp_MidTab() override;

    /** Creates the output tab when the area holds no tab; otherwise nothing. */
    void CreateDefaultTabs();
    /** Adds the window as a new last tab (caption: its name) and selects it;
        a window that is a tab already is only selected. Takes ownership.
        The tab's index. */
    int AddTab (juce::Component* content);
    /** The window of that name from tab 1 on (the output tab is never found),
        with its index, or null and -1. */
    juce::Component* FindTab (const juce::String& name, int& index) const;
    /** Removes and deletes the window's tab (never the output tab) and
        selects the tab before it; nothing for a window that is no tab here.
        The window is deleted once the message loop runs again, so a window
        may ask for its own removal from its own button handler. */
    void RemoveTab (juce::Component* content);
    void SelectTab (int index);
    /** Refreshes the window of that tab; index 0 (the output window) from any thread. */
    void UpdateTab (int index);
    /** The window of the current tab, or null. */
    juce::Component* GetCurrentContent() const;
    juce::Component* GetContent (int index) const;
    Comp_Output* GetOutput() const noexcept { return output.load(); }
    int GetTabCount() const { return getNumTabs(); }
    int GetCurrentTab() const { return getCurrentTabIndex(); }
    juce::TabbedComponent& GetTabbedComponent() noexcept { return *this; }

    /** Colours from the settings, the current tab laid out again, and the
        appearance of every window. */
    void UpdateAppearance();

    void RefreshUI() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void currentTabChanged (int index, const juce::String& name) override;

private:
    void layoutCurrentTab();
    int indexOf (const juce::Component* content) const;

    std::vector<std::unique_ptr<juce::Component>> contents;
    std::vector<std::unique_ptr<Comp_TabViewport>> viewports;
    std::atomic<Comp_Output*> output { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_MidTab)
};
