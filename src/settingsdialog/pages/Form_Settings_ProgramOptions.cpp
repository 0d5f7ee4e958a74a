/*
 * Builds the program defaults as table rows, except that the twelve transformation sliders are
 * also kept in the matrix array. ValueChangedDouble picks reports from those sliders out and
 * passes others to the base class. For a matrix slider it collects the numbers from all twelve
 * widgets, tests them together, and either stores the whole set or marks the caption of the slider
 * that was changed.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptions.h"

#include "interpreter/state/TransformationCls.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MySlider.h"

#include <algorithm>

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptions> registration ("50", "Set/Program Options");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
// The floor given to AtLeast for the traverse and feed speeds; the spindle speed has none, and its
// range starts at 0.
constexpr double leastSpeed = 0.0001;
constexpr int matrixWidth = 120, matrixGap = 40;
const char* const matrixCaptions[] = { "A0:", "B0:", "C0:", "A1:", "B1:", "C1:", "A2:", "B2:", "C2:", "A3:", "B3:", "C3:" };
}

Form_Settings_ProgramOptions::Form_Settings_ProgramOptions (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Program Options")
{
    namespace P = ProgramOptionsRows;
    // The number beside a G word is its code, not its place in the list: G18 is 3 and G19 is 2,
    // G98 is 2 and G99 is 1. When reordering choices, keep the pairs together.
    AddRows ({
        Row::Heading ("Set/Program Options/Mode"),
        P::Coded ("Set/Program Options/Units", "programUnits", { { "G21", 1 }, { "G20", 2 } }, 1),
        P::Coded ("Set/Program Options/Plane", "programPlane", { { "G17", 1 }, { "G18", 3 }, { "G19", 2 } }, 1),
        P::Coded ("Set/Program Options/Distance Mode", "programDistanceMode", { { "G90", 1 }, { "G91", 2 } }, 1),
        P::Coded ("Set/Program Options/Distance Mode IJK", "programDistanceModeIJK", { { "G90.1", 1 }, { "G91.1", 2 } }, 1),
        P::Coded ("Set/Program Options/Distance Mode ABC", "programDistanceModeABC", { { "G90.2", 1 }, { "G91.2", 2 } }, 1),
        P::Coded ("Set/Program Options/Cycle Return Mode", "programCycleReturnMode", { { "G98", 2 }, { "G99", 1 } }, 1),
        P::Coded ("Set/Program Options/Lathe Mode", "programLatheMode", { { "G07", 2 }, { "G08", 1 } }, 1),
        Row::Separator(),
        Row::Heading ("Set/Program Options/Speed"),
        Row::Slider ("Set/Program Options/Traverse Speed", "speedTraverse").Range (0.001, 1000000, 0.01, 1, 2500, 2400)
            .Convert (Unit::feed).AtLeast (leastSpeed).Width (150),
        Row::Slider ("Set/Program Options/Traverse Speed ABC", "speedTraverseABC").Range (0.001, 1000000, 0.01, 1, 2500, 2400)
            .Units ("\xc2\xb0/min").AtLeast (leastSpeed).Width (150),
        Row::Slider ("Set/Program Options/Feed Speed", "speedFeed").Range (0.001, 1000000, 0.01, 1, 2500, 2100)
            .Convert (Unit::feed).AtLeast (leastSpeed).Width (150),
        Row::Separator(),
        Row::Slider ("Set/Program Options/Spindle Speed", "speedSpindle").Range (0, 1000000, 0.01, 1, 10000, 24000)
            .Units ("RPM").Width (150),
        Row::Separator(),
        Row::Heading ("Set/Program Options/Transformation"),
    });
    for (int i = 0; i < 12; ++i)
    {
        auto row = Row::Slider (matrixCaptions[i], "programTrans", i).Range (-1000000, 1000000, 0.0001, 1, 1000, 0)
            .NoColon().Width (matrixWidth);
        // Three numbers share a line: i = 3 starts a new one, i = 4 is shifted by 120 + 40 = 160
        // and i = 5 by 320.
        if (i % 3 != 0)
            row.OnPreviousRow().OffsetX ((i % 3) * (matrixWidth + matrixGap));
        // The slot is the same as the record's index, which ValueChangedDouble relies on when it
        // copies the values across.
        matrix[(size_t) i] = static_cast<MySlider*> (AddRow (std::move (row)));
    }
    AddRows ({
        Row::Separator(),
        Row::CheckBox ("Set/Program Options/Use E Word", "programUseEWord", "Enable").ToggleWidth (150),
    });
}

Form_Settings_ProgramOptions::~Form_Settings_ProgramOptions() = default;

void Form_Settings_ProgramOptions::ValueChangedDouble (MyBaseComp* sender, double value)
{
    const auto at = std::find (matrix.begin(), matrix.end(), sender);
    if (at == matrix.end())
    {
        Form_SettingsBase::ValueChangedDouble (sender, value);
        return;
    }
    // The numbers come from the sliders, not the record, because a refused number was never
    // stored. If one edit is refused and a second makes the matrix invertible, both are stored by
    // the second.
    double values[12];
    for (size_t i = 0; i < matrix.size(); ++i)
        values[i] = matrix[i]->GetValue();
    const auto& live = GetOwner()->GetHost().GetLiveSettings();
    // On refusal the record keeps its last invertible matrix and just the changed slider's caption
    // is coloured. The colour comes from the live settings, not from the copy being edited.
    if (! TransformationCls::IsInvertible (values))
    {
        (*at)->GetCaptionLabel().setColour (juce::Label::textColourId, juce::Colour ((juce::uint32) live.uiToolbarColorBtnAlert));
        return;
    }
    // The twelve numbers are written in one step under one name, without the base class's
    // handling, which would deal with the changed slider alone.
    Guarded ("programTrans", [this, &values] {
        for (int i = 0; i < 12; ++i)
            GetSettings()->programTrans[i] = values[i];
    });
    // Every caption is reset, since the one in the alert colour may belong to another slider than
    // the one that cured the matrix.
    for (auto* slider : matrix)
        slider->GetCaptionLabel().setColour (juce::Label::textColourId, juce::Colour ((juce::uint32) live.uiColorText));
}
