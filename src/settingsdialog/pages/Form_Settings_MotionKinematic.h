#pragma once

#include "motion/kinematics/KinematicsBase.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/pages/KinematicsPanels.h"

#include <memory>

class KinematicsItem;

/** The machine's kinematics kind, chosen among the registered kinds, with
    the chosen kind's settings panel. The panel's values come from and go
    back to the dialog's kinematics snapshot, which OK applies; the values of
    the kind the machine is using are also handed to it when the panel is
    left, but only while nothing runs (a run keeps the kinematics it started
    with). A kind the copy names but the registry lacks shows the direct
    mapping's panel. The page list does not offer it; it is made directly. */
class Form_Settings_MotionKinematic : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotionKinematic (Form_Settings* owner);
    ~Form_Settings_MotionKinematic() override;

    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;

    /** The panel shown, or null. */
    KinematicsBaseComp* GetPanel() const noexcept { return panel.get(); }

private:
    void show (const KinematicsItem& item);
    void giveBack();

    juce::Component panelHost;
    std::unique_ptr<KinematicsBase> kinematics;
    std::unique_ptr<KinematicsBaseComp> panel;
};
