/*
 * Connects one tool's change position, skip switches and sensor offset to the controls of a page.
 * The constructor creates the controls; UpdateFromTool then copies the tool's values into them,
 * makes them visible and lays them out. Edits come back through ValueChangedDouble and
 * ToggleChanged, which find the control by its address and write straight into the tool. Lengths
 * pass through Shown on the way to a slider and through Stored on the way back, so both directions
 * have to change together.
 */
#include "tooltable/Comp_ToolTablePanelToolChange.h"

#include "core/AxisLetters.h"
#include "globals/MyGlobalsCls.h"

Comp_ToolTablePanelToolChange::Comp_ToolTablePanelToolChange (MyBaseComp::Listener* o, ToolEntry* t) : ToolPage (o, t)
{
    setName ("ToolTablePanelToolChange");
    AddHeading (heading, MyGlobals.Translate ("DlgToolTable/Tool Change"));
    AddHeading (positionHeading, MyGlobals.Translate ("DlgToolTable/Toolchange Position"));
    for (int i = 0; i < 3; ++i)
        AddField (position[(size_t) i], juce::String::charToString (AxisIndexToLetter (i)) + ":", -100000, 100000, 0.001,
                  0.1, 200, 150, LengthUnit());
    // addChildComponent does not turn visibility on, so showing is left to UpdateFromTool.
    addChildComponent (separator1);
    for (auto* box : { &skipChange, &skipMeasure })
    {
        box->SetCaption (Caption (box == &skipChange ? "DlgToolTable/Skip Tool Change" : "DlgToolTable/Skip Tool Measure"));
        box->AddButton ({}, false, false, 80);
        box->SetListener (this);
        addChildComponent (*box);
    }
    addChildComponent (separator2);
    AddHeading (sensorHeading, MyGlobals.Translate ("DlgToolTable/Sensor Offset"));
    for (int i = 0; i < 3; ++i)
        AddField (sensor[(size_t) i], juce::String::charToString (AxisIndexToLetter (i)) + ":", -100000, 100000, 0.001,
                  0.1, 200, 150, LengthUnit());
}

void Comp_ToolTablePanelToolChange::UpdateFromTool()
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &heading, &positionHeading, &separator1,
                                                                        &separator2, &sensorHeading, &skipChange,
                                                                        &skipMeasure })
        c->setVisible (true);
    for (int i = 0; i < 3; ++i)
    {
        position[(size_t) i].SetValue (Shown (tool->toolChangePos[i]));
        position[(size_t) i].setVisible (true);
        sensor[(size_t) i].SetValue (Shown (tool->sensorOffset[i]));
        sensor[(size_t) i].setVisible (true);
    }
    skipChange.SetToggleState (0, tool->skipChange);
    skipMeasure.SetToggleState (0, tool->skipMeasure);
    // Has to come after the setVisible calls: resized() gives no row to a switch box that is
    // hidden.
    resized();
}

void Comp_ToolTablePanelToolChange::resized()
{
    Rows rows = StartRows();
    PlaceWide (rows, heading, heading.preferredHeight, 11);
    PlaceWide (rows, positionHeading, positionHeading.preferredHeight, 6);
    for (auto& f : position)
        PlaceField (rows, f, 100, 6);
    PlaceWide (rows, separator1, separator1.preferredHeight, 5, 3);
    for (auto* box : { &skipChange, &skipMeasure })
        if (box->isVisible())
        {
            // The boxes start 130 in from the row's left edge; a row 400 wide leaves 270, and one
            // narrower than 130 gives width 0 instead of a negative one.
            box->setBounds (rows.x + 130, rows.y, juce::jmax (0, rows.width - 130), box->preferredHeight);
            rows.Gap (box->preferredHeight + 6);
        }
    PlaceWide (rows, separator2, separator2.preferredHeight, 5, 3);
    PlaceWide (rows, sensorHeading, sensorHeading.preferredHeight, 6);
    for (auto& f : sensor)
        PlaceField (rows, f, 100, 6);
}

void Comp_ToolTablePanelToolChange::ValueChangedDouble (MyBaseComp* sender, double value)
{
    // One index fits both slider arrays and both tool fields, so slider 1 of either group writes
    // element 1; a sender from neither group changes nothing.
    for (int i = 0; i < 3; ++i)
    {
        if (sender == &position[(size_t) i])
            tool->toolChangePos[i] = Stored (value);
        else if (sender == &sensor[(size_t) i])
            tool->sensorOffset[i] = Stored (value);
    }
}

void Comp_ToolTablePanelToolChange::ToggleChanged (MyBaseComp* sender, int32_t, int32_t state, int32_t)
{
    if (sender == &skipChange)
        tool->skipChange = state != 0;
    else if (sender == &skipMeasure)
        tool->skipMeasure = state != 0;
}
