#pragma once

#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextButton.h"
#include "windows/dialogs/ProgramTransformTarget.h"

/** Reads a point file: one position a line as axis letters and numbers in
    display units ("/" and ";" lines are comments); each line with X, Y and Z
    becomes a point in millimetres. */
std::vector<POSITION> ReadWarpPointLines (const juce::StringArray& lines, bool inches);

/** The warp point list that corrects Z for an uneven surface: shown as a
    table in display units, filled from a point file or from the machine
    points list, cleared, switched on and off (M56) and its resolution edited
    ("warpResolution"). Every change acts at once; the only button reads
    "Close".

    A list whose correction would fold the program (two points at the same X
    and Y with different heights, which leave the height there undecided) is
    refused with a message and the list stays as it was. Message thread. */
class Comp_Warp final : public Comp_WithButtons, public MyBaseComp::Listener, public juce::TableListBoxModel
{
public:
    explicit Comp_Warp (ProgramTransformTarget& target);
    ~Comp_Warp() override;

    void OnOK() override {}
    void OnOtherButton (juce::Button* button) override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;

    /** Replaces the list by points (millimetres); false, with a message and the list unchanged, when they fold. */
    bool ReplacePoints (const std::vector<POSITION>& points);
    /** The From File and From Points actions without their button. */
    bool LoadFile (const juce::File& file);
    void TakeMachinePoints();
    /** Why a list of points cannot be a warp; empty when it can. */
    static juce::String CheckPoints (const std::vector<POSITION>& points);

    MySlider resolution;
    juce::Label resolutionLabel, countLabel;
    juce::TableListBox table;
    MyTextButton enableButton, clearButton, fileButton, pointsButton;

private:
    void refresh();
    void updateEnableText();

    ProgramTransformTarget& target;
};
