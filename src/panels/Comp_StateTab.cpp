/*
 * Builds one tab per panel and keeps tab, scroll position and layout consistent across rebuilds.
 * LoadPanelsFrom collects the shown windows and the file panels in one list and wraps each in a
 * viewport, so a single index serves tabs, panels and viewports alike. A tab change stores the new
 * index, refreshes that panel and restores its scroll position; resized and RefreshUI deal only
 * with the current tab.
 */
#include "panels/Comp_StateTab.h"

#include "globals/MyGlobalsCls.h"
#include "panels/Comp_StateParams.h"
#include "panels/StatePanelFile.h"
#include "shell/look/DrawingHelpers.h"

Comp_StateTab::Comp_StateTab()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      gcodeWindow (std::make_unique<Comp_StateGCode>()),
      ioWindow (std::make_unique<Comp_StateIO>())
{
    setName ("StateTab");
    setOutline (0);
    setIndent (0);
    setTabBarDepth (tabBarDepth);
    MyGlobals.stateManager.Register (this);
}

Comp_StateTab::~Comp_StateTab()
{
    // Unregistering comes first, so the state manager no longer holds this component while it is
    // taken apart. Tabs go before the viewports they show, and viewports before the file panels
    // inside them, because the tabs own neither.
    MyGlobals.stateManager.Unregister (this);
    clearTabs();
    viewports.clear();
    filePanels.clear();
}

void Comp_StateTab::loadPanels()
{
    LoadPanelsFrom (MyGlobals.GetProfileFolder());
}

void Comp_StateTab::LoadPanelsFrom (const juce::File& folder)
{
    // Removing and adding tabs fires currentTabChanged; while this flag is set, that method
    // neither stores an index nor scrolls.
    loading = true;
    const int previousCount = getNumTabs();
    const int remembered = MySettings.displayStateTab;
    // Same order as in the destructor. The two windows survive, as the panels list only points to
    // them.
    clearTabs();
    viewports.clear();
    panels.clear();
    filePanels.clear();
    if (MySettings.uiStateGCode != 0)
    {
        gcodeWindow->setName (Corvantix::Translate ("Wnd/GCode"));
        panels.push_back (gcodeWindow.get());
    }
    if (MySettings.uiStateIO != 0)
    {
        ioWindow->setName (Corvantix::Translate ("Wnd/IO"));
        panels.push_back (ioWindow.get());
    }
    for (const auto& found : StatePanelFile::FindFiles (folder))
    {
        auto panel = std::make_unique<Comp_StateParams> (found.file, found.name);
        // A panel left without a name is dropped and gets no tab; its problems were already logged
        // by its constructor.
        if (panel->getName().isEmpty())
            continue;
        panels.push_back (panel.get());
        filePanels.push_back (std::move (panel));
    }
    for (size_t j = 0; j < panels.size(); ++j)
    {
        auto view = std::make_unique<Comp_TabViewport> (panels[j]);
        view->setName ("StateTab " + panels[j]->getName());
        view->tabIndex = (int) j;
        // The last argument leaves ownership of the viewport with the viewports list rather than
        // the tab component.
        addTab (panels[j]->getName(), juce::Colours::transparentBlack, view.get(), false);
        viewports.push_back (std::move (view));
    }
    MySettings.displayStateTab = remembered;
    loading = false;
    // After a change in the number of tabs the old index may mean another panel, so going from 4
    // to 5 tabs returns to tab 0. On the first load the previous count is 0 and the stored index
    // is kept if it is in range.
    if (getNumTabs() != previousCount && previousCount != 0)
        MySettings.displayStateTab = 0;
    else if (MySettings.displayStateTab >= getNumTabs())
        MySettings.displayStateTab = 0;
    else
        setCurrentTabIndex (MySettings.displayStateTab, true);
}

// The window is rebuilt even while it has no tab. The following resized gives it its new preferred
// height if it is the current one.
void Comp_StateTab::RebuildIOPanels()
{
    ioWindow->Rebuild();
    resized();
}

Comp_StatePanels* Comp_StateTab::GetPanel (int index) const
{
    return index >= 0 && index < (int) panels.size() ? panels[(size_t) index] : nullptr;
}

Comp_TabViewport* Comp_StateTab::viewportOf (int index) const
{
    return index >= 0 && index < (int) viewports.size() ? viewports[(size_t) index].get() : nullptr;
}

void Comp_StateTab::SetCurrentTab (int index)
{
    if (index >= 0 && index < getNumTabs())
        setCurrentTabIndex (index, true);
}

// Restores the stored position before rememberScroll is switched on. Tabs from index
// rememberedTabs upwards have no slot in the settings and are left alone.
void Comp_StateTab::scrollToRemembered (int index)
{
    auto* view = viewportOf (index);
    if (view == nullptr || index >= Comp_TabViewport::rememberedTabs)
        return;
    view->setViewPosition (0, MySettings.displayStateTabScroll[index]);
    view->rememberScroll = true;
}

void Comp_StateTab::currentTabChanged (int n, const juce::String& name)
{
    juce::TabbedComponent::currentTabChanged (n, name);
    // Selecting the tab that is already stored does nothing more, which is the case when
    // LoadPanelsFrom reselects the remembered one.
    if (loading || n == MySettings.displayStateTab)
        return;
    // Remembering is switched off for the tab being left before the stored index moves to the new
    // one.
    const int old = MySettings.displayStateTab;
    if (old >= 0 && old < Comp_TabViewport::rememberedTabs)
        if (auto* view = viewportOf (old))
            view->rememberScroll = false;
    if (n >= 0 && getNumTabs() > 0)
        MySettings.displayStateTab = n;
    RefreshUI();
    scrollToRemembered (n);
}

void Comp_StateTab::RefreshUI()
{
    if (auto* p = GetPanel (getCurrentTabIndex()))
        p->RefreshUI();
}

void Comp_StateTab::UpdateAppearance()
{
    const juce::Colour back (MySettings.uiStateColorBack), outline (MySettings.uiColorOutline);
    setColour (juce::TabbedComponent::backgroundColourId, back);
    setColour (juce::TabbedComponent::outlineColourId, outline);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, back);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontOutlineColourId, outline);
    for (auto* p : panels)
        p->UpdateAppearance();
    // Sizes come before scrolling: the viewport limits its position to the content height, so a
    // stored offset of 400 would be cut short while the panel still had an old, smaller height.
    resized();
    const int current = getCurrentTabIndex();
    if (auto* p = GetPanel (current))
        if (auto* view = viewportOf (current))
        {
            view->resized();
            p->LayoutChildren();
            scrollToRemembered (current);
        }
    setVisible (getNumTabs() > 0);
}

void Comp_StateTab::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    const juce::Rectangle<int> page (b.getX(), b.getY() + tabBarDepth, b.getWidth(),
                                     juce::jmax (0, b.getHeight() - tabBarDepth));
    Corvantix::DrawTabPageFrame (g, page, juce::Colour (MySettings.uiColorOutline),
                                 juce::Colour (MySettings.uiStateColorBack), (float) MySettings.uiOutlineRadius,
                                 (float) MySettings.uiOutlineThick);
}

void Comp_StateTab::resized()
{
    // Skips the layout until the globals are initialised.
    if (! MyGlobals.initialised.load())
        return;
    juce::TabbedComponent::resized();
    auto area = getLocalBounds();
    const int d = juce::jmin (area.getHeight(), tabBarDepth);
    area.removeFromTop (d);
    const int t = (int) MySettings.uiOutlineThick;
    // Leaves room for the frame at the bottom: a height of 300 less the 26 of the tab bar is 274,
    // and an outline of 2 leaves 271.
    area.setHeight (juce::jmax (0, area.getHeight() - t - 1));
    area.removeFromLeft (juce::jmin (area.getWidth(), t));
    const int current = getCurrentTabIndex();
    auto* view = viewportOf (current);
    auto* panel = GetPanel (current);
    if (view == nullptr || panel == nullptr)
        return;
    view->setBounds (area);
    // The viewport places its content; the panel takes the page's width and its own height.
    panel->setSize (area.getWidth(), panel->GetPreferredHeight());
}
