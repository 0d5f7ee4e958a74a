/*
 * Keeps the JUCE tabs, the windows and their viewports in step: one index means the same tab in
 * all three. Selecting a tab calls currentTabChanged, which stores the index, lays the tab out and
 * refreshes its window, so both vectors must be filled before a tab is added and may shrink only
 * after it is removed. The output window at index 0 is also held in an atomic pointer, because the
 * log reaches it from other threads. That pointer is cleared before the window is deleted.
 */
#include "windows/midtab/Comp_MidTab.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/DrawingHelpers.h"
#include "widgets/Comp_Base.h"
#include "windows/output/Comp_Output.h"

namespace
{
constexpr int scrollBarRoom = 14;

/** The panel corner radius of the frame. */
float panelRadius() { return (float) MySettings.uiOutlineRadius; }
} // namespace

Comp_MidTab::Comp_MidTab() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtBottom)
{
    setName ("MidTab");
    setOutline (0);
    setIndent (0);
    setTabBarDepth (tabBarDepth);
    MyGlobals.stateManager.Register (this);
}

Comp_MidTab::~Comp_MidTab()
{
    MyGlobals.stateManager.Unregister (this);
    // The log may be calling into the output window on another thread: once
    // the pointer is gone, taking the log lock waits for such a call to end.
    output.store (nullptr);
    MyGlobals.GetLogLineCount();
    // The tabs go first because they refer to viewports they do not own, then the viewports, and
    // last the windows shown in them.
    clearTabs();
    viewports.clear();
    contents.clear();
}

void Comp_MidTab::CreateDefaultTabs()
{
    if (getNumTabs() > 0)
        return;
    output.store (nullptr);
    viewports.clear();
    contents.clear();
    auto* window = new Comp_Output (false);
    window->setName ("Output");
    // Adding selects the tab, so displayMidTab is 0 after this call; a caller that wants the saved
    // tab must read the setting before.
    AddTab (window);
    output.store (window);
    window->UpdateAppearance();
}

int Comp_MidTab::indexOf (const juce::Component* content) const
{
    for (size_t i = 0; i < contents.size(); ++i)
        if (contents[i].get() == content)
            return (int) i;
    return -1;
}

int Comp_MidTab::AddTab (juce::Component* content)
{
    if (content == nullptr)
        return -1;
    // A second entry for the same window would give it two owners and delete it twice, so a known
    // window is only selected.
    if (const int existing = indexOf (content); existing >= 0)
    {
        setCurrentTabIndex (existing, true);
        return existing;
    }
    // Both lists hold the tab before the tabbed component selects it.
    contents.emplace_back (content);
    auto* view = new Comp_TabViewport (content);
    view->setName ("MidTab " + content->getName());
    viewports.emplace_back (view);
    // The last argument leaves ownership of the viewport with the viewports vector; with true it
    // would be deleted twice.
    addTab (content->getName(), juce::Colours::transparentBlack, view, false);
    const int index = getNumTabs() - 1;
    setCurrentTabIndex (index, true);
    return index;
}

juce::Component* Comp_MidTab::FindTab (const juce::String& name, int& index) const
{
    for (size_t i = 1; i < contents.size(); ++i)
        if (contents[i]->getName() == name)
        {
            index = (int) i;
            return contents[i].get();
        }
    index = -1;
    return nullptr;
}

void Comp_MidTab::RemoveTab (juce::Component* content)
{
    if (content == nullptr)
        return;
    for (size_t i = 1; i < viewports.size(); ++i)
    {
        if (viewports[i]->GetContent() != content)
            continue;
        // The neighbour is selected while all lists still hold the tab. With Output, Edit and Log,
        // removing Log (i = 2) selects 1 first, so the current index stays valid after the
        // removal. As i starts at 1, i - 1 is at least 0.
        setCurrentTabIndex ((int) i - 1, true);
        removeTab ((int) i);
        // The window may be inside its own button handler: both go once the
        // message loop runs again.
        std::shared_ptr<juce::Component> view (viewports[i].release());
        // Shared pointers are used because the posted function must be copyable, which a lambda
        // holding unique pointers is not. The viewport is released before the window it shows.
        std::shared_ptr<juce::Component> window (contents[i].release());
        viewports.erase (viewports.begin() + (long) i);
        contents.erase (contents.begin() + (long) i);
        view->setVisible (false);
        juce::MessageManager::callAsync ([view, window]() mutable {
            view.reset();
            window.reset();
        });
        layoutCurrentTab();
        return;
    }
}

void Comp_MidTab::SelectTab (int index)
{
    if (index >= 0 && index < getNumTabs())
        setCurrentTabIndex (index, true);
}

void Comp_MidTab::UpdateTab (int index)
{
    if (index == 0)
    {
        // Other threads come this way, so it reads only the atomic pointer and leaves the contents
        // vector alone. Null means there is no output window, and nothing happens.
        if (auto* out = output.load())
            out->Update();
        return;
    }
    if (auto* base = dynamic_cast<UIState*> (GetContent (index)))
        base->RefreshUI();
}

juce::Component* Comp_MidTab::GetContent (int index) const
{
    return index >= 0 && index < (int) contents.size() ? contents[(size_t) index].get() : nullptr;
}

juce::Component* Comp_MidTab::GetCurrentContent() const { return GetContent (getCurrentTabIndex()); }

void Comp_MidTab::RefreshUI()
{
    if (auto* base = dynamic_cast<UIState*> (GetCurrentContent()))
        base->RefreshUI();
}

void Comp_MidTab::currentTabChanged (int index, const juce::String& name)
{
    juce::TabbedComponent::currentTabChanged (index, name);
    // A change to no tab comes with a negative index and must not overwrite the stored one.
    if (index >= 0 && getNumTabs() > 0)
        MySettings.displayMidTab = index;
    // Only the current tab is laid out when the area is resized, so a tab that was hidden then
    // gets its new size here, before its window refreshes.
    layoutCurrentTab();
    RefreshUI();
}

void Comp_MidTab::paint (juce::Graphics& g)
{
    auto frame = getLocalBounds();
    // The tab bar strip stays outside the frame. In an area only 20 high the strip takes 20
    // instead of 26, and the frame ends up empty.
    frame.removeFromBottom (juce::jmin (tabBarDepth, frame.getHeight()));
    Corvantix::DrawRoundedRectFilled (g, frame, juce::Colour (MySettings.uiColorOutline),
                                      juce::Colour (MySettings.uiMidColorBack), panelRadius(),
                                      (float) MySettings.uiOutlineThick);
}

void Comp_MidTab::resized()
{
    if (! MyGlobals.initialised.load())
        return;
    layoutCurrentTab();
}

void Comp_MidTab::layoutCurrentTab()
{
    // The base class places the tab bar and its panel first, and the bounds set below then replace
    // those of the viewport. The qualified call matters: a plain resized() would come back here
    // without end.
    juce::TabbedComponent::resized();
    const int t = (int) MySettings.uiOutlineThick, g = MySettings.uiGap;
    const int inset = t + g;
    const int w = getWidth(), h = getHeight();
    const int x = juce::jmin (inset, w), y = juce::jmin (inset, h);
    // For a size of 400 x 300 with outline 2 and gap 4, the inset is 6 and the area is 388 wide
    // and 300 - 6 - 28 = 266 high. It ends at 272, directly above the frame's lower outline; the
    // gap is not applied there. The limits keep a tiny area from going negative.
    const juce::Rectangle<int> area (x, y, juce::jmax (0, w - 2 * inset), juce::jmax (0, h - inset - (t + tabBarDepth)));
    const int current = getCurrentTabIndex();
    if (current < 0 || current >= (int) contents.size())
        return;
    viewports[(size_t) current]->setBounds (area);
    auto* content = contents[(size_t) current].get();
    auto* base = dynamic_cast<Comp_Base*> (content);
    const int preferred = base != nullptr ? base->GetPreferredHeight() : -1;
    // A window with a preferred height keeps it and scrolls, with 14 pixels left for the scroll
    // bar: 388 gives 374, and 14 or less gives 0. Only its size is set, so the scroll position
    // survives. Other windows fill the viewport.
    if (preferred > 0)
        content->setSize (area.getWidth() > scrollBarRoom - 1 ? area.getWidth() - scrollBarRoom : 0, preferred);
    else
        content->setBounds (0, 0, area.getWidth(), area.getHeight());
}

void Comp_MidTab::UpdateAppearance()
{
    const juce::Colour back (MySettings.uiMidColorBack), outline (MySettings.uiColorOutline);
    setColour (juce::TabbedComponent::backgroundColourId, back);
    setColour (juce::TabbedComponent::outlineColourId, outline);
    // Tabs that are not selected get an outline in the background colour, so only the front tab's
    // outline stands out.
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, back);
    getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontOutlineColourId, outline);
    if (MyGlobals.initialised.load())
        layoutCurrentTab();
    for (auto& content : contents)
        if (auto* base = dynamic_cast<Comp_Base*> (content.get()))
            base->UpdateAppearance();
    repaint();
}
