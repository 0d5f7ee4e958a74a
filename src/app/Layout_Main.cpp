/*
 * Places toolbars along the edges of the main form's content and gives the rest to a split between
 * the left column and the right part. The constructor creates the toolbars hidden and wires the
 * panel manager; RebuildToolbars fills and shows them, and has to run again when toolbar settings
 * change. resized() hands the remaining rectangle to the manager and writes the resulting bar
 * position back to MySettings. Button events reach the layout as the listener given to the
 * factories, pass through ToolbarActions, and the text that comes back is shown as a hint.
 */
#include "app/Layout_Main.h"

#include "commands/CommandsCls.h"
#include "commands/python/PythonCls.h"
#include "globals/MyGlobalsCls.h"
#include "widgets/CalcBubblePosition.h"
#include "widgets/MyToolbar.h"
#include "widgets/MyToolbarButton.h"

namespace
{
constexpr int leftMinimum = 250, rightMinimum = 100;
constexpr int firstExtentMode = 0;
using Bar = ToolbarItemSets::Bar;
// Bar values double as indexes into toolbars and factories, which the constructor fills in the
// same order.
constexpr int topBar = (int) Bar::top, leftBar = (int) Bar::left, bottom1Bar = (int) Bar::bottom1,
              rightBar = (int) Bar::right, bottom2Bar = (int) Bar::bottom2;
} // namespace

Layout_Main::Layout_Main (CommandsCls& table)
    : commands (table), actions (table, MyGlobals.evaluator, MyGlobals.plugins), left (&table), right (&table)
{
    setName ("Main");
    actions.SetScriptRuntime (&MyPython);
    toolbarButtons = MySettings.uiToolbarButtons;
    for (int i = 0; i < toolbarCount; ++i)
    {
        toolbars[(size_t) i] = std::make_unique<MyToolbar>();
        factories[(size_t) i] = std::make_unique<MyToolbarItemFactory> ((Bar) i, commands, this);
        auto& toolbar = *toolbars[(size_t) i];
        toolbar.setVertical (i == leftBar || i == rightBar);
        toolbar.setStyle (juce::Toolbar::iconsOnly);
        toolbar.setName (ToolbarItemSets::FileName ((Bar) i));
        // Added hidden, since it has no items until RebuildToolbars fills it and sets its
        // visibility.
        addChildComponent (toolbar);
    }
    manager.SetFirst (&left, leftMinimum);
    manager.SetSecond (&right, rightMinimum);
    manager.SetBar (&bar, MySettings.uiGap, MySettings.displayBarLeft, firstExtentMode);
    addAndMakeVisible (left);
    addAndMakeVisible (right);
    addAndMakeVisible (bar);
}

// The toolbars member is declared before factories and would be destroyed after them, so the body
// resets it explicitly.
Layout_Main::~Layout_Main()
{
    // Toolbar items hold the factory's listener; the toolbars go before their factories.
    for (int i = toolbarCount - 1; i >= 0; --i)
        toolbars[(size_t) i].reset();
}

juce::Toolbar* Layout_Main::GetToolbar (int index) noexcept
{
    return index >= 0 && index < toolbarCount ? toolbars[(size_t) index].get() : nullptr;
}

// Built-in buttons count for the top and left bars alone; the others need definitions. The test
// uses the copy of uiToolbarButtons taken at the last rebuild, so a changed setting makes no room
// for built-in buttons that have not been added yet. The index is not checked and must be in
// range.
bool Layout_Main::toolbarShown (int index) const
{
    const bool builtIn = (index == topBar || index == leftBar) && toolbarButtons != 0;
    return builtIn || factories[(size_t) index]->HasDefinitions();
}

void Layout_Main::resized()
{
    auto r = getLocalBounds();
    int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const int gap = MySettings.uiGap;
    if (toolbarShown (topBar))
    {
        const int t = juce::jmin (h, MySettings.uiToolbarSizeTop);
        toolbars[topBar]->setBounds (x, y, w, t);
        y += t, h -= t;
        const int g = juce::jmin (h, gap);
        y += g, h -= g;
    }
    // bottom1 is placed first and so lies lowest, with bottom2 above it. With y 0, h 600, size 40
    // and gap 4, bottom1 starts at 560 and leaves 556, then bottom2 starts at 516 and leaves 512.
    for (int index : { bottom1Bar, bottom2Bar })
        if (toolbarShown (index))
        {
            const int b = juce::jmin (h, MySettings.uiToolbarSizeBottom);
            toolbars[(size_t) index]->setBounds (x, y + h - b, w, b);
            h -= b;
            h = h > gap ? h - gap : 0;
        }
    // The side bars come after the top and bottom ones and get only the height left between them.
    if (toolbarShown (leftBar))
    {
        const int l = juce::jmin (w, MySettings.uiToolbarSizeLeft);
        toolbars[leftBar]->setBounds (x, y, l, h);
        x += l, w -= l;
        const int g = juce::jmin (w, gap);
        x += g, w -= g;
    }
    if (toolbarShown (rightBar))
    {
        const int rr = juce::jmin (w, MySettings.uiToolbarSizeRight);
        toolbars[rightBar]->setBounds (x + w - rr, y, rr, h);
        w -= rr;
        w = w > gap ? w - gap : 0;
    }
    manager.Layout ({ x, y, w, h });
    MySettings.displayBarLeft = manager.GetPosition();
}

void Layout_Main::RebuildToolbars()
{
    toolbarButtons = MySettings.uiToolbarButtons;
    for (int i = 0; i < toolbarCount; ++i)
    {
        auto& toolbar = *toolbars[(size_t) i];
        const bool shown = toolbarShown (i);
        toolbar.setVisible (shown);
        toolbar.setColour (juce::Toolbar::backgroundColourId, juce::Colour (MySettings.uiToolbarColorBack));
        toolbar.setColour (juce::Toolbar::separatorColourId, juce::Colour (MySettings.uiToolbarColorBtn).withAlpha (0.4f));
        if (! shown)
            continue;
        toolbar.clear();
        juce::Array<int> ids;
        factories[(size_t) i]->getDefaultItemSet (ids);
        for (int id : ids)
            toolbar.addItem (*factories[(size_t) i], id);
    }
    // The positions must reach the managers before resized() runs, because a layout stores the
    // manager's position in the settings and would overwrite a newly loaded value.
    SetLeftBarPosition (MySettings.displayBarLeft);
    right.SetBarPosition (MySettings.displayBarRight);
    right.GetMid().SetBarPosition (MySettings.displayBarMid);
    resized();
    left.Refresh();
    RefreshToolbars (0);
}

void Layout_Main::RefreshToolbars (int command)
{
    for (auto& toolbar : toolbars)
    {
        bool refreshed = false;
        for (int i = 0; i < toolbar->getNumItems(); ++i)
        {
            auto* item = toolbar->getItemComponent (i);
            if (command != 0)
            {
                auto* button = dynamic_cast<MyToolbarButton*> (item);
                if (button == nullptr || (int) button->GetItemId() != command)
                    continue;
            }
            if (auto* state = dynamic_cast<UIState*> (item))
            {
                state->RefreshUI();
                refreshed = true;
            }
        }
        if (refreshed)
            toolbar->repaint();
    }
}

void Layout_Main::SetLeftBarPosition (int position)
{
    MySettings.displayBarLeft = position;
    manager.SetBar (&bar, MySettings.uiGap, position, firstExtentMode);
}

void Layout_Main::buttonClicked (juce::Button* b)
{
    if (auto* button = dynamic_cast<MyToolbarButton*> (b))
        showHint (*button, actions.Click (*button));
}

void Layout_Main::buttonStateChanged (juce::Button* b)
{
    if (auto* button = dynamic_cast<MyToolbarButton*> (b))
        showHint (*button, actions.StateChanged (*button, MySettings.uiToolbarHints != 0));
}

// Drops the hint when the text is empty or no shower has been set; MainForm sets one in its
// constructor.
void Layout_Main::showHint (MyToolbarButton& button, const juce::String& text)
{
    if (text.isEmpty() || ! bubble)
        return;
    auto* form = getParentComponent();
    int placement = juce::BubbleComponent::right;
    const auto at = CalcBubblePosition (&button, form, placement);
    bubble (text, at.x, at.y, placement);
}

void Layout_Main::mouseDown (const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
}
