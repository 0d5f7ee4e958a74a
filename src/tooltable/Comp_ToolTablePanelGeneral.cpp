/*
 * Moves values both ways between the General page's controls and the edited tool. UpdateFromTool
 * fills the controls and shows the rows that suit the tool's type, and resized then stacks them.
 * The change handlers write straight into the tool and pass number, diameter and type on to the
 * owner. Diameter and feeds go through Shown on the way out and Stored on the way in, while the
 * number and spindle speed do not.
 */
#include "tooltable/Comp_ToolTablePanelGeneral.h"
#include "core/TextEncoding.h"

#include "globals/MyGlobalsCls.h"
#include "tooltable/ToolKinds.h"
#include "tooltable/ToolPictures.h"

#include <cmath>

Comp_ToolTablePanelGeneral::Comp_ToolTablePanelGeneral (MyBaseComp::Listener* o, ToolEntry* t) : ToolPage (o, t)
{
    setName ("ToolTablePanelGeneral");
    AddHeading (heading, MyGlobals.Translate ("DlgToolTable/Tool"));
    heading.setVisible (true);
    AddField (number, Caption ("DlgToolTable/No"), 0, 999, 1, 0, 0, 100, {});
    number.setVisible (true);

    name.SetCaption (Caption ("DlgToolTable/Name"));
    name.setInputRestrictions (63);
    name.preferredWidth = 305;
    name.SetListener (this);
    addAndMakeVisible (name);
    addAndMakeVisible (separator1);

    type.SetCaption (Caption ("DlgToolTable/Tool Type"));
    for (int32_t i = 0; i < toolKindCount; ++i)
    {
        // Separators split the list into the types 0 to 12, 13 to 24, 25 to 30, and 31 on.
        if (i == 13 || i == 25 || i == 31)
            type.addSeparator();
        // Item ids are the type plus 1000, so type 13 has id 1013; UpdateFromTool and
        // ValueChangedInt use the same offset.
        type.addItem (GetToolTypeListName (i), 1000 + i);
    }
    type.SetSelectedId (1000);
    type.preferredWidth = 190;
    type.SetListener (this);
    addAndMakeVisible (type);
    addAndMakeVisible (picture);

    const juce::String u = LengthUnit();
    AddField (diameter, Caption ("DlgToolTable/Diameter"), 0, 10000, 0.001, 0.1, 50, 125, u);
    // Added hidden; UpdateFromTool shows it only for types that have feed rows.
    addChildComponent (separator2);
    AddField (feed, Caption ("DlgToolTable/Speed Feed"), 0, 1000000, 0.01, 0.1, 50, 125, u + "/min");
    AddField (plungeFeed, Caption ("DlgToolTable/Speed Feed Z"), 0, 1000000, 0.01, 0.1, 50, 125, u + "/min");
    AddField (spindle, Caption ("DlgToolTable/Speed Spindle"), 0, 1000000, 0.01, 0.1, 50, 125, "rpm");
}

void Comp_ToolTablePanelGeneral::UpdateFromTool()
{
    const int32_t t = tool->type;
    heading.setVisible (true);
    number.SetValue (tool->number);
    number.setVisible (true);
    name.SetText (Corvantix::ExternalUtf8ToJuceString (tool->comment));
    name.setVisible (true);
    separator1.setVisible (true);
    type.SetSelectedId (t + 1000);
    type.setVisible (true);
    picture.setVisible (true);

    diameter.SetValue (Shown (tool->diameter));
    // Types 25 to 30 show the same stored diameter under the caption Max Cut.
    diameter.SetCaption (Caption (t >= 25 && t <= 30 ? "DlgToolTable/Max Cut" : "DlgToolTable/Diameter"));
    diameter.setVisible (t >= 0 && t <= 31);

    feed.SetValue (Shown (tool->feed));
    plungeFeed.SetValue (Shown (tool->feedZ));
    spindle.SetValue (tool->spindleSpeed);
    // A probe reuses the feed and plunge feed fields of the tool as its speed and low speed. Types
    // 1 to 30 have feed and spindle rows, but only 1 to 12 and the probe show the plunge feed.
    const bool cutting = t >= 1 && t <= 30, probe = t == toolKindProbe;
    separator2.setVisible (cutting || probe);
    feed.SetCaption (Caption (probe ? "DlgToolTable/Speed" : "DlgToolTable/Speed Feed"));
    feed.setVisible (cutting || probe);
    plungeFeed.SetCaption (Caption (probe ? "DlgToolTable/Speed Low" : "DlgToolTable/Speed Feed Z"));
    plungeFeed.setVisible ((t >= 1 && t <= 12) || probe);
    spindle.setVisible (cutting);
    // Comes last because it lays out the page, and the layout depends on the visibility set above.
    SetTypePicture (t);
}

void Comp_ToolTablePanelGeneral::SetTypePicture (int32_t t)
{
    picture.SetImage (ToolTypePicture (t));
    resized();
}

void Comp_ToolTablePanelGeneral::resized()
{
    Rows rows = StartRows();
    PlaceWide (rows, heading, heading.preferredHeight, 11);
    PlaceField (rows, number, 100, 11);
    // A hidden row takes no height, so the rows below move up.
    if (name.isVisible())
    {
        name.setBounds (rows.x + 100, rows.y, name.preferredWidth, name.preferredHeight);
        rows.Gap (name.preferredHeight + 11);
    }
    PlaceWide (rows, separator1, separator1.preferredHeight, 5, 3);
    if (type.isVisible())
    {
        type.setBounds (rows.x + 100, rows.y, 190, type.preferredHeight);
        // The picture stands to the right of the type list; the rows move on by the list's height,
        // not by the picture's.
        picture.setBounds (rows.x + 190 + 130, rows.y, 80, 80);
        rows.Gap (type.preferredHeight + 21);
    }
    PlaceField (rows, diameter, 100, 21);
    PlaceWide (rows, separator2, separator2.preferredHeight, 5, 3);
    PlaceField (rows, feed, 100, 15);
    PlaceField (rows, plungeFeed, 100, 15);
    PlaceField (rows, spindle, 100, 0);
}

void Comp_ToolTablePanelGeneral::ValueChangedDouble (MyBaseComp* sender, double value)
{
    if (sender == &number)
        tool->number = (int32_t) std::round (value);
    else if (sender == &diameter)
        tool->diameter = Stored (value);
    else if (sender == &feed)
        tool->feed = Stored (value);
    else if (sender == &plungeFeed)
        tool->feedZ = Stored (value);
    else if (sender == &spindle)
        tool->spindleSpeed = value;
    else
        return;
    // Passed on only after the tool is written, because the owner reloads the pages from it. Feeds
    // and spindle speed end here, as does everything when there is no owner.
    if ((sender == &number || sender == &diameter) && owner != nullptr)
        owner->ValueChangedDouble (sender, value);
}

void Comp_ToolTablePanelGeneral::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    if (sender != &type)
        return;
    // Back from item id to type: 1013 gives 13. The owner clears unused fields by this type, so it
    // has to be stored first.
    tool->type = value - 1000;
    SetTypePicture (tool->type);
    if (owner != nullptr)
        owner->ValueChangedInt (sender, value);
}

void Comp_ToolTablePanelGeneral::TextChanged (MyBaseComp* sender, const juce::String& text)
{
    // Stored as UTF-8, which UpdateFromTool decodes again. The owner is not told, so the tool list
    // shows a new name only after Add or Update.
    if (sender == &name)
        tool->comment = text.toStdString();
}
