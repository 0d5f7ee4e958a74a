#pragma once

#include "settingsdialog/Form_SettingsBase.h"

#include <vector>

/** How a tool change is carried out: on or off, skipping the same tool, the
    spindle check, the safe height (with the copy of the upper motor limit of
    Z), the tool-change position, the action (message, pause, both), where a
    measured offset goes and where the offset is set from, the return after
    the change, and the automatic tool changer: its speeds and, for unloading
    and loading, the approach points, two output pins switched twice with
    their waits and the departure points.

    Its own behaviour: the action's two boxes set and clear one bit each; the
    position row is enabled only while "Position" is on and the changer's 30
    inputs only while "ATC" is on (disabled inputs keep their values). */
class Form_Settings_ProgramOptionsToolChange : public Form_SettingsBase
{
public:
    explicit Form_Settings_ProgramOptionsToolChange (Form_Settings* owner);
    ~Form_Settings_ProgramOptionsToolChange() override;

    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;

    /** Enables the position row and the changer's inputs from the copy. */
    void UpdateEnabled();
    const std::vector<MyBaseComp*>& GetChangerInputs() const noexcept { return changerInputs; }

private:
    void addPhase (bool unload);

    std::vector<MyBaseComp*> changerInputs;
};
