/*
 * Holds four sets of axis panels, each inside its own scrolling view, and shows one of them per
 * tab. The tabs are added by CreateTabs and not by the constructor, and the stored tab is selected
 * there. A tab change stores the new index and refreshes at once, so the page does not wait for
 * the next tick with old values. Registration with the state manager lasts from constructor to
 * destructor.
 */
#include "panels/Comp_PositionTab.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/DrawingHelpers.h"

namespace
{
const char* const tabKeys[] = { "Wnd/Work", "Wnd/Machine", "Wnd/Operator", "Wnd/GCode" };
}

Comp_PositionTab::Comp_PositionTab() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setName ("PositionTab");
    workView.setName ("PositionTab Work");
    machineView.setName ("PositionTab Machine");
    operatorView.setName ("PositionTab Operator");
    gcodeView.setName ("PositionTab GCode");
    setOutline (0);
    setIndent (0);
    setTabBarDepth (tabBarDepth);
    MyGlobals.stateManager.Register (this);
}

Comp_PositionTab::~Comp_PositionTab()
{
    MyGlobals.stateManager.Unregister (this);
    // The views are members, so the tabs must let go of them here, before the members are
    // destroyed and the base destructor runs.
    clearTabs();
}

void Comp_PositionTab::CreateTabs()
{
    if (getNumTabs() == 0)
    {
        juce::Component* views[] = { &workView, &machineView, &operatorView, &gcodeView };
        // The last argument, false, keeps ownership of the views with this class. A repeated call
        // adds no tabs and only selects the stored one again.
        for (int i = 0; i < 4; ++i)
            addTab (Corvantix::Translate (tabKeys[i]), juce::Colours::transparentBlack, views[i], false);
    }
    setCurrentTabIndex (MySettings.displayPosTab, true);
}

void Comp_PositionTab::SetCurrentTab (int index)
{
    if (index >= 0 && index < getNumTabs())
        setCurrentTabIndex (index, true);
}

Comp_PositionPanels* Comp_PositionTab::GetCurrentPanels()
{
    // The order must match the views in CreateTabs, since the tab index picks the set.
    Comp_PositionPanels* sets[] = { &work, &machine, &oper, &gcode };
    const int i = getCurrentTabIndex();
    return i >= 0 && i < 4 ? sets[i] : nullptr;
}

void Comp_PositionTab::SetCommands (CommandsCls* table)
{
    for (auto* s : { &work, &machine, &oper, &gcode })
        s->SetCommands (table);
}

void Comp_PositionTab::UpdateAppearance()
{
    const juce::Colour back (MySettings.uiPositionColorBack), outline (MySettings.uiColorOutline);
    setColour (juce::TabbedComponent::backgroundColourId, back);
    setColour (juce::TabbedComponent::outlineColourId, outline);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, back);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontOutlineColourId, outline);
    for (auto* s : { &work, &machine, &oper, &gcode })
        s->UpdateAppearance();
}

void Comp_PositionTab::currentTabChanged (int index, const juce::String& name)
{
    juce::TabbedComponent::currentTabChanged (index, name);
    // Adding the first tab selects it at once, while the count is still 1. The count check keeps
    // that from overwriting the stored index with 0 before CreateTabs reads it.
    if (index >= 0 && getNumTabs() > 2)
        MySettings.displayPosTab = index;
    RefreshUI();
}

void Comp_PositionTab::RefreshUI()
{
    if (auto* s = GetCurrentPanels())
        s->RefreshUI();
}

void Comp_PositionTab::paint (juce::Graphics& g)
{
    auto r = getLocalBounds();
    r.removeFromTop (juce::jmin (r.getHeight(), tabBarDepth));
    Corvantix::DrawTabPageFrame (g, r, juce::Colour (MySettings.uiColorOutline), juce::Colour (MySettings.uiPositionColorBack),
                                 juce::jmin (6.0f, (float) MySettings.uiOutlineRadius), (float) MySettings.uiOutlineThick);
}

void Comp_PositionTab::resized()
{
    if (! MyGlobals.initialised.load())
        return;
    // The base class places its contents first; the bounds set below then replace them with a page
    // that leaves room for the outline.
    juce::TabbedComponent::resized();
    auto page = getLocalBounds();
    page.removeFromTop (juce::jmin (page.getHeight(), tabBarDepth));
    const int t = (int) MySettings.uiOutlineThick;
    page.removeFromLeft (juce::jlimit (0, page.getWidth(), t));
    page.setHeight (juce::jmax (0, page.getHeight() - t - 1));
    for (auto* v : { &workView, &machineView, &operatorView, &gcodeView })
        v->setBounds (page);
    // All four sets get the same height from one G-code panel: 3 rows with a panel height of 50
    // and a gap of 4 give 3 * 54 = 162. The height does not depend on the page, so the views can
    // scroll.
    const int rowHeight = gcode.GetAxisPanel (0)->GetPreferredHeight() + MySettings.uiGap2;
    for (auto* s : { &work, &machine, &oper, &gcode })
        s->setSize (page.getWidth(), MySettings.uiPositionNoOfRows * rowHeight);
}
