#pragma once

#include "import/gerber/ImportGerberData.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySeparatorV.h"
#include "widgets/MySlider.h"

#include <array>

/** The options dialog of the Gerber import. It edits an import option record
    in place: every change of a widget goes into the record at once, so OK adds
    nothing, and the import command reads the record after the window closed
    with OK (2); Cancel, Escape and the close button leave it to be thrown
    away. Before it shows the record it corrects it (ImportGerberData::Adjust)
    and keeps the same relations while the operator edits: the tool-change
    offset only with the tool change, pad holes only with the pads. The three
    cutting paths are one radio group, so one of them is chosen.

    Lengths and feeds are shown in the unit of the "units" setting and kept in
    millimetres; tool numbers, passes and the spindle speed as they are. Its
    texts are the format's own words and are not translated. Three columns:
    general options, outputs and the copper used; pad marks and the cutting
    path; pad drills and copper clearing. Message thread. */
class Comp_DlgImportGerber : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    /** The record stays the caller's and must outlive the dialog. */
    explicit Comp_DlgImportGerber (ImportGerberData* record);
    ~Comp_DlgImportGerber() override;

    void OnOK() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;

    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    ImportGerberData& GetRecord() noexcept { return data; }

    /** The five shape toggles of a pad group: circle, rectangle, oval, polygon, other. */
    struct PadGroup
    {
        MyLabel heading;
        std::array<MyRadioButton, 5> shapes;
        MySlider cutHeight;
        MyRadioButton pause;
        MySlider tool;
    };

    // The widgets, for the tests that drive them.
    MySlider feedSpeed, plungeSpeed, safeHeight, startHeight;
    MyRadioButton toolChange, toolChangeOffset, mirror;
    MySlider sizeX, sizeY;
    MyRadioButton spindle;
    MySlider spindleSpeed;
    MyRadioButton flood, mist;
    MyRadioButton usePolygons, useTracks, usePads, useHoles;
    PadGroup mark, drill;
    MyRadioButton cutMode;   ///< Isolation, Centerline, Outline
    MySlider passes, cutHeight;
    MyRadioButton cutPause;
    MySlider cutTool, cutDiameter;
    MyRadioButton clearEnable, clearOutline;
    MySlider clearBorder, clearCutHeight;
    MyRadioButton clearPause;
    MySlider clearTool, clearDiameter;

private:
    void build();
    void addToggle (MyRadioButton& group, const juce::String& caption, const juce::String& text, bool on, int width);
    void addSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval, double step,
                    double drag, double defaultValue, double value);
    void addHeading (MyLabel& label, const juce::String& text);
    void addPadGroup (PadGroup& g, const juce::String& heading, const bool* flags, double cutHeightMm, bool pause,
                      int tool, double defaultHeight, double defaultHeightInch, int defaultTool, int pauseWidth);
    bool* padFlag (MyBaseComp* sender);

    ImportGerberData& data;

    juce::Label title;
    MySeparatorH topSeparator, outputsSeparator, useSeparator, middleSeparator, rightSeparator;
    MyLabel cutHeading, clearHeading;
    MySeparatorV columnSeparator1, columnSeparator2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_DlgImportGerber)
};
