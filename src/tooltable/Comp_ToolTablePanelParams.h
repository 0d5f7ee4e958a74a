#pragma once

#include "tooltable/ToolPage.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyImage.h"
#include "widgets/MyRadioButton.h"

#include <array>

/** The "Parameters" tab: the geometry of the edited tool by its type, with its
    tool material, coating and coolant. Only the rows the type uses are shown.
    A refresh never writes into the tool: the fields a type does not use are
    cleared by the dialog when the operator changes the type
    (ClearFieldsUnusedByType), so reloading a tool keeps what it holds. */
class Comp_ToolTablePanelParams : public ToolPage
{
public:
    Comp_ToolTablePanelParams (MyBaseComp::Listener* owner, ToolEntry* tool);

    void UpdateFromTool() override;
    void resized() override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    enum Field { totalLength, length, shankDiameter, shoulderLength, shoulderDiameter, fluteLength, fluteCount,
                 cornerRadius, taperAngle, pitch, sizeZ, sizeX, sizeY, offX, offY, travel, fieldCount };

    MyImage drawing { "ToolDrawing", juce::Image() };
    MyLabel heading;
    MyComboBox material, coating;
    MyRadioButton coolant;
    MySeparatorH separator1;
    MySlider diameter;
    std::array<MySeparatorH, 5> separators;   ///< above the groups 2 to 6
    std::array<MySlider, fieldCount> fields;

private:
    double* lengthField (int f);
    void fillMaterials (int32_t type);
    int32_t lastType = 32;
};
