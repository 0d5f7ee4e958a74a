#pragma once

#include "import/drill/ImportNCDrillData.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySeparatorV.h"
#include "widgets/MySlider.h"

#include <array>

/** The options dialog of the NC drill (Excellon) import. Before it shows the
    record it reads the drill file once to find how it is written (units,
    zero suppression, digits; NCDrill2GCode::DetectFormat, which leaves the
    loaded program alone) and puts what it found into the record, so the
    operator confirms or corrects it. Like the Gerber dialog it edits the
    record in place: every change goes in at once, OK adds nothing, and the
    import command reads the record after the window closed with OK (2).

    Lengths and feeds are shown and entered in millimetres whatever the
    "units" setting says. The six formats are two radio groups of which at
    most one button is on, and the three zero choices are three check boxes
    kept exclusive; a detected format or zero combination the dialog does not
    offer shows no button on and stays in the record until the operator picks
    one. Texts are the format's own words and are not translated. Message
    thread. */
class Comp_DlgImportNCDrill : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    /** Runs the detection on the record's file; the record stays the
        caller's and must outlive the dialog. */
    explicit Comp_DlgImportNCDrill (ImportNCDrillData* record);
    ~Comp_DlgImportNCDrill() override;

    void OnOK() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;

    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    // The widgets, for the tests that drive them.
    MySlider feedSpeed, plungeSpeed, safeHeight, startHeight, cutHeight;
    MyRadioButton toolChange, toolChangeOffset, mirror;
    MySlider sizeX, sizeY;
    MyRadioButton units;            ///< Inches, Millimeters
    MyRadioButton format2, format4; ///< 2:3 2:4 2:5, and 4:2 4:3 4:4
    MyRadioButton keepZeros, suppressLeading, suppressTrailing;

private:
    void build();
    void addToggle (MyRadioButton& group, const juce::String& caption, const juce::String& text, bool on, int width);
    void addSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval, double step,
                    double drag, double defaultValue, double value);
    void addHeading (MyLabel& label, const juce::String& text);
    void addFormatGroup (MyRadioButton& group, int integerDigits, int firstDecimals);
    void chooseFormat (int integerDigits, int decimals, MyRadioButton& other);
    void chooseZeros (bool keepLeading, bool keepTrailing, MyRadioButton& chosen);

    ImportNCDrillData& data;

    juce::Label title;
    MySeparatorH topSeparator;
    MySeparatorV columnSeparator;
    MyLabel unitsHeading, formatHeading, zerosHeading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_DlgImportNCDrill)
};
