/*
 * Builds nine axis panels of one kind and stacks those the settings ask for. The layout gives each
 * placed panel a row number, and that number then decides both visibility and refreshing, so a
 * panel gets no values before the first layout. One snapshot is taken per refresh and passed to
 * all placed panels, which keeps the axes consistent with each other.
 */
#include "panels/Comp_PositionPanels.h"

#include "globals/MyGlobalsCls.h"
#include "panels/Comp_PositionPanelMachine.h"
#include "panels/Comp_PositionPanelOperator.h"
#include "panels/Comp_PositionPanelWork.h"

namespace
{
constexpr int scrollBarRoom = 18;

std::unique_ptr<Comp_PositionPanel> makePanel (int kind, int axis)
{
    switch (kind)
    {
        case Comp_PositionPanel::kindWork:     return std::make_unique<Comp_PositionPanelWork> (axis);
        case Comp_PositionPanel::kindMachine:  return std::make_unique<Comp_PositionPanelMachine> (axis);
        case Comp_PositionPanel::kindOperator: return std::make_unique<Comp_PositionPanelOperator> (axis);
        case Comp_PositionPanel::kindGCode:    return std::make_unique<Comp_PositionPanelGCode> (axis);
        default:                               return std::make_unique<Comp_PositionPanel> (axis, kind);
    }
}

const char* kindName (int kind)
{
    switch (kind)
    {
        case Comp_PositionPanel::kindWork:     return "Work";
        case Comp_PositionPanel::kindMachine:  return "Machine";
        case Comp_PositionPanel::kindOperator: return "Operator";
        case Comp_PositionPanel::kindGCode:    return "GCode";
        default:                               return "Other";
    }
}
}

Comp_PositionPanels::Comp_PositionPanels (int panelKind) : kind (panelKind)
{
    setName (juce::String ("PositionPanels ") + kindName (kind));
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    for (int i = 0; i < axisCount; ++i)
    {
        panels[(size_t) i] = makePanel (kind, i);
        addAndMakeVisible (*panels[(size_t) i]);
    }
}

// Detaches the panels while they are still alive; the array frees them after this body has run.
Comp_PositionPanels::~Comp_PositionPanels()
{
    removeAllChildren();
}

Comp_PositionPanel* Comp_PositionPanels::GetAxisPanel (int index) const
{
    return index >= 0 && index < axisCount ? panels[(size_t) index].get() : nullptr;
}

void Comp_PositionPanels::SetShowDoubleValue (bool show)
{
    showDoubleValue = show;
    for (auto& p : panels)
        p->ShowValueLabel (show);
}

void Comp_PositionPanels::SetCommands (CommandsCls* table)
{
    for (auto& p : panels)
        p->SetCommands (table);
}

// The cast picks out the G-code panels, so on a set of another kind this call changes nothing.
void Comp_PositionPanels::SetLinePositionSource (const Comp_PositionPanelGCode::LinePositionFn& source)
{
    for (auto& p : panels)
        if (auto* g = dynamic_cast<Comp_PositionPanelGCode*> (p.get()))
            g->SetLinePositionSource (source);
}

void Comp_PositionPanels::UpdateAppearance()
{
    for (auto& p : panels)
        p->UpdateAppearance();
    // Runs last because row count, axis order and gaps come from the same settings and the rows
    // use the panels' preferred heights.
    resized();
}

void Comp_PositionPanels::RefreshUI()
{
    RefreshFrom (MyGlobals.machineState.GetPositionSnapshot());
}

void Comp_PositionPanels::RefreshFrom (const Comp_PositionPanel::Snapshot& positions)
{
    // Panels without a row are hidden and keep their last value until a layout places them again.
    for (auto& p : panels)
        if (p->GetRow() >= 0)
            p->RefreshFrom (positions);
}

void Comp_PositionPanels::resized()
{
    const auto r = getLocalBounds();
    const int x = r.getX() + juce::jmin (r.getWidth(), (int) MySettings.uiGap);
    const int remaining = r.getRight() - x;
    // Keeps 18 pixels free on the right: a width of 300 with a gap of 4 leaves 296 and gives
    // panels of 278. With 17 or less remaining the width is 0, never negative.
    const int w = remaining > scrollBarRoom - 1 ? remaining - scrollBarRoom : 0;
    // Clears every row first, so an axis that has left the order ends up hidden below.
    for (auto& p : panels)
        p->SetRow (-1);
    int y = r.getY();
    const int rows = juce::jlimit (0, axisCount, (int) MySettings.uiPositionNoOfRows);
    for (int i = 0; i < rows; ++i)
    {
        const int axis = MySettings.uiPositionAxisOrder[i];
        int h = panels[0]->GetPreferredHeight();
        // An entry outside 0 to 8 places no panel but still uses up a row of panel 0's height. An
        // axis named twice ends in its later row.
        if (axis >= 0 && axis < axisCount)
        {
            auto& p = *panels[(size_t) axis];
            h = p.GetPreferredHeight();
            p.SetRow (i);
            p.setBounds (x, y, w, h);
        }
        // y stops at the bottom edge: with the bottom at 100, y at 80 and a height of 40 it moves
        // to 100, and the gap then adds 0.
        y += juce::jmin (h, juce::jmax (0, r.getBottom() - y));
        y += juce::jmin (juce::jmax (0, r.getBottom() - y), (int) MySettings.uiGap2);
    }
    for (auto& p : panels)
        p->setVisible (p->GetRow() >= 0);
}
