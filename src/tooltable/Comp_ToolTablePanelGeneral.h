#pragma once

#include "tooltable/ToolPage.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyImage.h"
#include "widgets/MyTextEditor.h"

/** The "General" tab of the tool editor: number, name, type, diameter, feed,
    plunge feed and spindle speed of the edited tool, with the rows the type
    uses. Number, diameter and type changes are passed on to the dialog after
    they are stored, which then updates every page. The diameter is shown for
    every type, "---" included, since it is the one size every tool has. */
class Comp_ToolTablePanelGeneral : public ToolPage
{
public:
    Comp_ToolTablePanelGeneral (MyBaseComp::Listener* owner, ToolEntry* tool);

    void UpdateFromTool() override;
    void resized() override;

    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void TextChanged (MyBaseComp* sender, const juce::String& text) override;

    MyLabel heading;
    MySlider number;
    MyTextEditor name;
    MySeparatorH separator1;
    MyComboBox type;
    MyImage picture { "ToolPicture", juce::Image() };
    MySlider diameter;
    MySeparatorH separator2;
    MySlider feed, plungeFeed, spindle;

private:
    /** Shows the picture of the type (none for 0 and unknown types) and lays the page out again. */
    void SetTypePicture (int32_t type);
};
