#pragma once

#include "import/export/ExportOptions.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorH.h"

/** The options dialog of the CSV export of the program's path. It edits its
    record in place: every change goes into the record at once, so OK adds
    nothing, and the export command reads the record after the window closed
    with OK (2); Cancel and Escape (1) leave it to be thrown away.

    The two skip options act only with axis names: while "Use Axis Names:" is
    off they are disabled and shown off, and their fields keep the operator's
    choice for when the names come back. A separator code that is none of
    the three offered leaves the list without a selection and stays in force
    until an item is picked. Message thread. */
class Comp_DlgExportCSV : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    static constexpr int width = 285, height = 245;

    /** The record stays the caller's and must outlive the dialog. */
    explicit Comp_DlgExportCSV (ExportCSVData* record);
    ~Comp_DlgExportCSV() override;

    void OnOK() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;

    void ValueChangedDouble (MyBaseComp*, double) override {}
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;

    // The widgets, for the tests that drive them.
    juce::Label title;
    MySeparatorH separator;
    MyRadioButton useAxisNames;
    MyComboBox separatorBox;
    MyRadioButton skipUnused, skipSame;

private:
    void showSkips();

    ExportCSVData& data;
};

/** The options dialog of the DXF export, in the same way: arcs as segments,
    and every height written as 0. */
class Comp_DlgExportDXF : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    static constexpr int width = 285, height = 245;

    explicit Comp_DlgExportDXF (ExportDXFData* record);
    ~Comp_DlgExportDXF() override;

    void OnOK() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;

    void ValueChangedDouble (MyBaseComp*, double) override {}
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;
    void ValueChangedInt (MyBaseComp*, int32_t) override {}

    juce::Label title;
    MySeparatorH separator;
    MyRadioButton interpolateArcs, force2D;

private:
    ExportDXFData& data;
};
