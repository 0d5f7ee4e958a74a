#pragma once

#include "import/cad/ImportCADData.h"
#include "widgets/Comp_WithButtons.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySeparatorV.h"
#include "widgets/MySlider.h"

#include <array>

/** The options dialog of the drawing imports (DXF, HPGL/PLT and SVG, its
    title the record's format name). It edits an import option record in
    place: every change of a widget goes into the record at once, so OK adds
    nothing, and the import command reads the record after the window closed
    with OK (2); Cancel, Escape and the close button leave it to be thrown
    away. Before it shows the record it adjusts it (ImportCADData::Adjust) and
    keeps the same relations while the operator edits: the reverse option only
    with sorting, the tool-change offset only with the tool change, tabs and
    the tangential knife only in 2D, the UVW and plane choices only in 3D, the
    safe height only on the XY plane without UVW.

    Lengths and feeds are shown in the unit of the "units" setting and kept in
    millimetres; scale, loops, spindle speed and delays as they are. Three
    columns: drawing and shapes, mode and heights, outputs. Message thread. */
class Comp_DlgImportCAD : public Comp_WithButtons, public MyBaseComp::Listener
{
public:
    /** The origin chooser: five toggles, the four corners and the centre of
        the drawing (Origin 1 to 5), at most one on. */
    class MyOriginComponent : public MyBaseComp, public juce::Component
    {
    public:
        MyOriginComponent();
        ~MyOriginComponent() override;
        MyRadioButton& GetToggle (int origin) { return *toggles[(size_t) juce::jlimit (1, 5, origin) - 1]; }

    private:
        std::array<std::unique_ptr<MyRadioButton>, 5> toggles;
    };

    /** The record stays the caller's and must outlive the dialog. */
    explicit Comp_DlgImportCAD (ImportCADData* record);
    ~Comp_DlgImportCAD() override;

    void OnOK() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;

    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    ImportCADData& GetRecord() noexcept { return data; }

    // The widgets, for the tests that drive them.
    MyRadioButton unitsMetric, unitsImperial;
    MySlider scale;
    MyOriginComponent origin;
    MySlider loops;
    MyRadioButton interpolate, smooth, sort, reverse;
    MyRadioButton process, path, stroke, fill, shapeUnion;
    MySlider offset;
    MyRadioButton offsetRound;
    MyRadioButton toolChange, toolChangeOffset, toolChangePause;
    MyRadioButton mode, plane;
    MyRadioButton safeHeightEnable;
    MySlider safeHeight, startHeight, stepDown, cutHeight;
    MyRadioButton tabEnable;
    MySlider tabDistance, tabSize;
    MySlider feedSpeed, plungeSpeed;
    MyRadioButton knifeEnable;
    MyRadioButton spindle, flood, mist;
    MySlider spindleSpeed;

    /** One of the four groups that act at every plunge and retract. */
    struct OutputBlock
    {
        MySeparatorH separator;
        MyLabel label;
        MyRadioButton spindle, flood, mist;
        MySlider delay;
        MyRadioButton pause;
    };
    std::array<OutputBlock, 4> blocks;   ///< Bottom - Off, Top - Off, Top - On, Bottom - On

private:
    void build();
    void addToggle (MyRadioButton& group, const juce::String& caption, const juce::String& text, bool on, int width);
    void addSlider (MySlider& slider, const juce::String& caption, double min, double max, double interval, double step,
                    double drag, double defaultValue, int width, double value);
    void addSection (MyLabel& label, const juce::String& text);
    void updateStates();
    void setPlaneRow();
    bool* outputFlag (MyBaseComp* sender);
    double* outputDelay (MyBaseComp* sender);

    ImportCADData& data;

    juce::Label title;
    MySeparatorH topSeparator, leftSeparator1, leftSeparator2, leftSeparator3;
    MySeparatorV columnSeparator1, columnSeparator2;
    MyLabel modeLabel;
    MySeparatorH heightSeparator, tabsSeparator, feedSeparator, knifeSeparator;
    MyLabel heightLabel, tabsLabel, outputsLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_DlgImportCAD)
};
