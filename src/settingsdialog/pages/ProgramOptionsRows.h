#pragma once

#include "core/AppServices.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsFields.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"

/** Rows the pages of the program options share: the output and input pin
    lists ("---" id 1, pins 1 to 8 as ids 1001 to 1008, stored as the pin or
    0), the numbered lists that store an id less an offset, the copying of
    the upper motor limit of Z into a safe height, and the right-click entry
    that takes a machine position, which acts only with a connected
    controller that reports the machine's position. */
namespace ProgramOptionsRows
{
using Row = SettingsRow;

constexpr int zAxis = 2;

inline double stored (Form_SettingsBase& page, const Row& row)
{
    return SettingsFieldRef (row.key, row.index).GetNumber (*page.GetSettings());
}

inline std::vector<Row::Choice> PinItems()
{
    std::vector<Row::Choice> items { { "---", 1 } };
    for (int pin = 1; pin <= 8; ++pin)
        items.push_back ({ juce::String (pin), 1000 + pin });
    return items;
}

inline Row Pin (const char* captionKey, const char* key, int index = -1)
{
    return Row::ComboBox (captionKey, key, PinItems(), index).Untranslated().Width (80)
        .CustomLoad ([] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
            const int pin = (int) stored (page, row);
            static_cast<MyComboBox&> (w).SetSelectedId (pin > 0 ? pin + 1000 : 1);
        })
        .CustomStoreInt ([] (Form_SettingsBase&, const Row& row, SettingsStruct& s, int id) {
            SettingsFieldRef (row.key, row.index).SetNumber (s, id > 1000 ? id - 1000 : 0);
        });
}

/** A list whose item id is the setting + offset. */
inline Row Coded (const char* captionKey, const char* key, std::vector<Row::Choice> items, int offset)
{
    return Row::ComboBox (captionKey, key, std::move (items)).Untranslated().Width (150)
        .CustomLoad ([offset] (Form_SettingsBase& page, const Row& row, MyBaseComp& w) {
            static_cast<MyComboBox&> (w).SetSelectedId ((int) stored (page, row) + offset);
        })
        .CustomStoreInt ([offset] (Form_SettingsBase&, const Row& row, SettingsStruct& s, int id) {
            SettingsFieldRef (row.key, row.index).SetNumber (s, id - offset);
        });
}

/** Copies the upper motor limit of Z of the copy into key. */
inline void CopyZLimit (Form_SettingsBase& page, const char* key)
{
    auto& s = *page.GetSettings();
    SettingsFieldRef (key, -1).SetNumber (s, s.motorLimitPos[zAxis]);
    page.LoadRows();
}

/** A slider whose right-click entry 1 copies the upper motor limit of Z. */
inline Row& CopyLimitEntry (Row& row)
{
    const char* key = row.key;
    row.CustomStoreInt ([key] (Form_SettingsBase& page, const Row&, SettingsStruct& s, int entry) {
           if (entry == 1)
               SettingsFieldRef (key, -1).SetNumber (s, s.motorLimitPos[zAxis]);
       })
        .After ([] (Form_SettingsBase& page, const Row&) { page.LoadRows(); });
    return row;
}

/** The "Copy Motor Limits" button beside a safe height. */
inline Row CopyLimitButton (const char* textKey, const char* key, int offsetX)
{
    return Row::Button (textKey, [key] (Form_SettingsBase& page, const Row&) { CopyZLimit (page, key); })
        .Width (100).Height (22).OnPreviousRow().OffsetX (offsetX).Id ("copyMotorLimits");
}

/** The machine position of axis from the host, or a message why there is none. */
inline bool MachinePosition (Form_SettingsBase& page, int axis, double& position)
{
    auto* owner = page.GetOwner();
    if (owner != nullptr && owner->GetHost().GetMachinePosition (axis, position))
        return true;
    if (owner != nullptr)
        owner->GetHost().ShowMessage ("Settings", Corvantix::Translate ("No position: no controller is connected or it reports no machine position."));
    return false;
}
}
