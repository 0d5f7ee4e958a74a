#pragma once

#include "interpreter/state/PointPairFit.h"
#include "interpreter/state/TransformationCls.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyTextButton.h"
#include "windows/dialogs/ProgramTransformTarget.h"

#include <vector>

/** The point-pair text form that Copy, Paste, Save and Load use: one pair a
    line as "X.. Y.. U.. V.. " (source X and Y, destination X and Y, six
    decimals). Lines starting with "/" or ";" and lines without all four
    values are skipped. */
juce::String FormatPointPairLine (const PointPair& pair);
std::vector<PointPair> ReadPointPairLines (const juce::StringArray& lines);

/** Fits the program transformation to pairs of points: each table row pairs
    where a point is in the program (source) with where it was found on the
    machine (destination), in display units. The least-squares planar map of
    all rows is applied on top of the transformation in force when the dialog
    opened, by Redraw as a preview and by OK for good (with that
    transformation on the undo list); Cancel and the close button put it
    back.

    Rows come from the choice lists (zero, the selected program line, the
    machine position, the camera point, the machine points list), from
    typing into a cell (double click; "," reads as "."), from the clipboard
    (right-button menu) or from a point-pair file.

    A table that cannot determine the map (one or two rows, sources on one
    straight line, a fitted map that folds the program) is refused with a
    message: Redraw then shows the transformation of the opening and OK keeps
    the dialog open with nothing changed. OK with an empty table changes
    nothing and closes. Message thread. */
class Comp_Points final : public Comp_WithButtons, public MyBaseComp::Listener, public juce::TableListBoxModel
{
public:
    enum ChoiceId { none = 1, zero = 10, programLine = 20, position = 30, camera = 40, fromPointsGap = 1000, fromPoints = 1010 };

    explicit Comp_Points (ProgramTransformTarget& target);
    ~Comp_Points() override;

    void OnOK() override;
    void OnCancel() override;
    void OnOtherButton (juce::Button* button) override;
    void ResizedContent (juce::Rectangle<int>& area) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void mouseDown (const juce::MouseEvent& e) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

    /** The right-button menu's actions: 1 copy, 2 paste. */
    void RunMenuItem (int id);
    /** Paste from text instead of the clipboard. */
    void PasteText (const juce::String& text);
    juce::String CopyText() const;
    bool LoadFile (const juce::File& file);
    bool SaveFile (const juce::File& file) const;

    /** A cell's value from typed text (column 1 to 4). */
    void SetCell (int row, int column, const juce::String& text);
    double GetCell (int row, int column) const;
    std::vector<PointPair>& GetPairs() noexcept { return pairs; }
    void SelectRow (int row);
    int GetSelectedRow() const;
    void Refresh();

    /** The value of a choice in display units; false when it cannot be had. */
    bool GetChoiceValue (int id, double& x, double& y);

    juce::Label sourceLabel, destinationLabel;
    MyComboBox sourceChoice, destinationChoice;
    MyTextButton sourceTake, destinationTake;
    MyTextButton addButton, updateButton, deleteButton, redrawButton;
    juce::TableListBox table;
    MyTextButton loadButton, saveButton;

private:
    class Cell;

    /** Fits the table on top of the saved transformation; a refusal is told. */
    PointFitOutcome applyFit();
    void restoreSaved();
    void fillFromMachinePoints (bool destination);
    void takeChoices (int row, bool source, bool destination);

    ProgramTransformTarget& target;
    TransformationCls saved;
    std::vector<PointPair> pairs;
};
