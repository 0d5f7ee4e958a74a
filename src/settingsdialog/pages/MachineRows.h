#pragma once

#include "core/AppServices.h"
#include "core/AxisLetters.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsFields.h"
#include "widgets/MyComboBox.h"

#include <cmath>
#include <vector>

/** Rows the machine pages share: the per-axis captions ("Motor X:"), the
    axis list ("---" id 1, X to W ids 10 to 18, stored as the axis index or
    -1), the output pin list of the spindle and coolant pages ("---" id 10,
    pins 1 to 8 ids 11 to 18, stored as the pin or 0), and the backlash an
    axis takes up in whole motor steps, which every change of the backlash
    or of the steps per unit recomputes. */
namespace MachineRows
{
using Row = SettingsRow;

constexpr int axisCount = 9;
constexpr int noAxisId = 1, firstAxisId = 10;
constexpr int noPinId = 10;
/** The most motor steps a backlash may take. */
constexpr double maxBacklashSteps = 32000.0;

inline juce::String AxisLetter (int axis)
{
    return juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis));
}

/** The translation of captionKey, a blank, the untranslated suffix and ":". */
inline juce::String Caption (const char* captionKey, const juce::String& suffix)
{
    return Corvantix::Translate (captionKey) + " " + suffix + ":";
}

/** "Motor X:" and so on: only the word is translated. */
inline juce::String MotorCaption (int axis)
{
    return Caption ("Set/Motors/Motor", AxisLetter (axis));
}

inline double Stored (Form_SettingsBase& page, const Row& row)
{
    return SettingsFieldRef (row.key, row.index).GetNumber (*page.GetSettings());
}

inline std::vector<Row::Choice> AxisItems()
{
    std::vector<Row::Choice> items { { "---", noAxisId } };
    for (int axis = 0; axis < axisCount; ++axis)
        items.push_back ({ AxisLetter (axis), firstAxisId + axis });
    return items;
}

/** An axis or none (-1). */
inline Row AxisList (const char* captionKey, const char* key, int index = -1)
{
    return Row::ComboBox (captionKey, key, AxisItems(), index).Untranslated()
        .CustomLoad ([] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
            const int axis = (int) Stored (page, row);
            static_cast<MyComboBox&> (w).SetSelectedId (axis < 0 ? noAxisId : axis + firstAxisId);
        })
        .CustomStoreInt ([] (Form_SettingsBase&, const Row& row, SettingsStruct& s, int id) {
            SettingsFieldRef (row.key, row.index).SetNumber (s, id >= firstAxisId ? id - firstAxisId : -1);
        });
}

/** An output pin 1 to 8 or none (0), as the spindle and coolant pages list them;
    pins names the pins offered. */
inline Row OutputPin (const char* captionKey, const char* key, std::vector<int> pins = { 1, 2, 3, 4, 5, 6, 7, 8 })
{
    std::vector<Row::Choice> items { { "---", noPinId } };
    for (int pin : pins)
        items.push_back ({ juce::String (pin), noPinId + pin });
    return Row::ComboBox (captionKey, key, std::move (items)).Untranslated().Width (80)
        .CustomLoad ([] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
            static_cast<MyComboBox&> (w).SetSelectedId ((int) Stored (page, row) + noPinId);
        })
        .CustomStoreInt ([] (Form_SettingsBase&, const Row& row, SettingsStruct& s, int id) {
            SettingsFieldRef (row.key, row.index).SetNumber (s, id > noPinId ? id - noPinId : 0);
        });
}

/** After a change of the backlash or the steps per unit of axis: the backlash
    cut back to 32000 motor steps, its rounding to whole steps (halves away
    from zero) for the planner, and the simulator's take-up kept at the same
    end of the changed play. True when the backlash was cut back. */
inline bool UpdateBacklash (SettingsStruct& s, int axis)
{
    const double stepsPerUnit = s.motorStepsPerUnit[axis];
    bool cut = false;
    if (stepsPerUnit * s.motorBacklash[axis] > maxBacklashSteps)
    {
        s.motorBacklash[axis] = maxBacklashSteps / stepsPerUnit;
        cut = true;
    }
    s.motorBacklashSteps[axis] = std::round (stepsPerUnit * s.motorBacklash[axis]) / stepsPerUnit;
    s.simBacklash[axis] = s.simBacklash[axis] > 1e-10 ? s.motorBacklashSteps[axis] : 0.0;
    return cut;
}

inline bool AnyBacklash (const SettingsStruct& s)
{
    for (int axis = 0; axis < axisCount; ++axis)
        if (s.motorBacklash[axis] != 0.0)
            return true;
    return false;
}
}
