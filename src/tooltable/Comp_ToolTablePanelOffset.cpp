/*
 * Two tabs that edit plain arrays of the tool in place: nine axis offsets and six free parameters.
 * Each constructor builds the fields, UpdateFromTool copies the tool into them and makes them
 * visible, and ValueChangedDouble writes an edited field back by comparing the sender's address
 * with the array elements. Field index and tool array index are the same number, so the loops of a
 * class must keep the same order.
 */
#include "tooltable/Comp_ToolTablePanelOffset.h"

#include "core/AxisLetters.h"
#include "globals/MyGlobalsCls.h"

Comp_ToolTablePanelOffset::Comp_ToolTablePanelOffset (MyBaseComp::Listener* o, ToolEntry* t) : ToolPage (o, t)
{
    setName ("ToolTablePanelOffset");
    AddHeading (heading, MyGlobals.Translate ("DlgToolTable/Tool Offset"));
    for (int i = 0; i < 9; ++i)
        AddField (axes[(size_t) i], juce::String::charToString (AxisIndexToLetter (i)) + ":", -100000, 100000, 0.001,
                  0.1, 200, 150, IsRotary (i) ? juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")) : LengthUnit());
}

void Comp_ToolTablePanelOffset::UpdateFromTool()
{
    heading.setVisible (true);
    for (int i = 0; i < 9; ++i)
    {
        auto& field = axes[(size_t) i];
        // Must mirror ValueChangedDouble: a value shown through Shown has to come back through
        // Stored. Indices 3 to 5 skip both, since degrees do not change with the length unit.
        field.SetValue (IsRotary (i) ? tool->offset[i] : Shown (tool->offset[i]));
        field.setVisible (true);
    }
    resized();
}

void Comp_ToolTablePanelOffset::resized()
{
    Rows rows = StartRows();
    PlaceWide (rows, heading, heading.preferredHeight, 11);
    for (auto& field : axes)
        PlaceField (rows, field, 100, 6);
}

void Comp_ToolTablePanelOffset::ValueChangedDouble (MyBaseComp* sender, double value)
{
    for (int i = 0; i < 9; ++i)
        if (sender == &axes[(size_t) i])
            tool->offset[i] = IsRotary (i) ? value : Stored (value);
}

//==============================================================================
Comp_ToolTablePanelCustom::Comp_ToolTablePanelCustom (MyBaseComp::Listener* o, ToolEntry* t) : ToolPage (o, t)
{
    setName ("ToolTablePanelCustom");
    AddHeading (heading, MyGlobals.Translate ("DlgToolTable/Custom Parameters"));
    // The caption counts from 1 while the arrays count from 0, so parameter 1 edits params[0].
    for (int i = 0; i < 6; ++i)
        AddField (params[(size_t) i], MyGlobals.Translate ("DlgToolTable/Parameter") + " " + juce::String (i + 1) + ":",
                  -100000, 100000, 0.001, 0.1, 200, 150, {});
}

void Comp_ToolTablePanelCustom::UpdateFromTool()
{
    heading.setVisible (true);
    for (int i = 0; i < 6; ++i)
    {
        params[(size_t) i].SetValue (tool->params[i]);
        params[(size_t) i].setVisible (true);
    }
    resized();
}

void Comp_ToolTablePanelCustom::resized()
{
    Rows rows = StartRows();
    PlaceWide (rows, heading, heading.preferredHeight, 11);
    for (auto& field : params)
        PlaceField (rows, field, 100, 6);
}

void Comp_ToolTablePanelCustom::ValueChangedDouble (MyBaseComp* sender, double value)
{
    for (int i = 0; i < 6; ++i)
        if (sender == &params[(size_t) i])
            tool->params[i] = value;
}
