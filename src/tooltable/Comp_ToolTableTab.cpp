/*
 * Joins page, viewport and tab by a shared index: the constructor, resized() and
 * currentTabChanged() all count General as 0 and Speed & Feed as 5, so a reordering has to touch
 * all of them. The constructor wraps the pages and registers the viewports as tabs, resized()
 * sizes them all, and currentTabChanged() reloads two of the pages from the tool. Viewports and
 * pages belong to this object; the tabs merely refer to them.
 */
#include "tooltable/Comp_ToolTableTab.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/DrawingHelpers.h"

Comp_ToolTableTab::Comp_ToolTableTab (MyBaseComp::Listener* listener, ToolEntry* tool)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      general (listener, tool), offset (listener, tool), toolChange (listener, tool), custom (listener, tool),
      params (listener, tool), speedFeed (listener, tool)
{
    juce::Component* pages[6] = { &general, &offset, &toolChange, &custom, &params, &speedFeed };
    const char* names[6] = { "ToolTableTab General", "ToolTableTab Offset", "ToolTableTab ToolChange",
                             "ToolTableTab Custom", "ToolTableTab Params", "ToolTableTab Speed" };
    const char* captions[6] = { "DlgToolTable/General", "DlgToolTable/Offset", "DlgToolTable/Tool Change",
                                "DlgToolTable/Custom", "DlgToolTable/Parameters", "DlgToolTable/Speed & Feed" };
    setName ("ToolTableTab");
    setOutline (0);
    setIndent (0);
    setTabBarDepth (tabDepth);
    const SettingsStruct& s = MySettings;
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour ((juce::uint32) s.uiColorMain));
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontOutlineColourId,
                                    juce::Colour ((juce::uint32) s.uiColorOutline));
    for (size_t i = 0; i < 6; ++i)
    {
        // Stored before addTab runs, because adding a tab can already call resized(), which reads
        // this array. The final false keeps the tabbed component from deleting the viewport.
        viewports[i] = std::make_unique<Comp_TabViewport> (pages[i]);
        viewports[i]->setName (names[i]);
        addTab (MyGlobals.Translate (captions[i]), juce::Colours::transparentBlack, viewports[i].get(), false);
    }
    setCurrentTabIndex (0, true);
}

Comp_ToolTableTab::~Comp_ToolTableTab()
{
    // Detaches the tabs while the viewports still exist, since members are destroyed before the
    // base class destructor runs.
    clearTabs();
}

void Comp_ToolTableTab::paint (juce::Graphics& g)
{
    const SettingsStruct& s = MySettings;
    auto r = getLocalBounds();
    Corvantix::DrawTabPageFrame (g, r.withTrimmedTop (juce::jmin (tabDepth, r.getHeight())),
                                 juce::Colour ((juce::uint32) s.uiColorOutline), juce::Colour ((juce::uint32) s.uiColorMain),
                                 s.uiOutlineRadius, s.uiOutlineThick);
}

void Comp_ToolTableTab::resized()
{
    juce::TabbedComponent::resized();
    const int t = (int) MySettings.uiOutlineThick;
    auto r = getLocalBounds();
    r.removeFromTop (juce::jmin (tabDepth, r.getHeight()));
    r.removeFromLeft (juce::jmin (t, r.getWidth()));
    // With an outline 2 thick, bounds of 400 by 300 lose 26 at the top, 2 at the left and 3 at the
    // bottom, leaving 398 by 271.
    r.setHeight (r.getHeight() >= t + 1 ? r.getHeight() - (t + 1) : 0);
    juce::Component* pages[6] = { &general, &offset, &toolChange, &custom, &params, &speedFeed };
    for (size_t i = 0; i < 6; ++i)
    {
        if (viewports[i] == nullptr)
            continue;   // a tab being added lays the pages out before the later ones exist
        viewports[i]->setBounds (r);
        // The scroll bar's width is held back even while no bar is showing.
        pages[i]->setSize (juce::jmax (0, r.getWidth() - viewports[i]->getScrollBarThickness()), pageHeight);
    }
}

void Comp_ToolTableTab::currentTabChanged (int newIndex, const juce::String& newName)
{
    juce::TabbedComponent::currentTabChanged (newIndex, newName);
    if (getCurrentContentComponent() == viewports[5].get())
        speedFeed.UpdateFromTool();
    else if (getCurrentContentComponent() == viewports[0].get())
        general.UpdateFromTool();
}
