#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The limits of programmed motion as a whole: the path's maximum speed
    (stored per second, shown per minute), acceleration and deceleration,
    and for each axis group X Y Z, A B C, U V W whether its moves are bound
    by them. The head of the Motion group. A table page. */
class Form_Settings_Motion : public Form_SettingsBase
{
public:
    explicit Form_Settings_Motion (Form_Settings* owner);
    ~Form_Settings_Motion() override;
};

/** The timing and buffering figures of the motion chain: the cycle time
    and the engine's buffer (shown only: every read of the settings fixes
    them), the controller link's buffers and packet limit, the planner's
    read-ahead and the curve tolerance. A table page. */
class Form_Settings_MotionAdvanced : public Form_SettingsBase
{
public:
    explicit Form_Settings_MotionAdvanced (Form_Settings* owner);
    ~Form_Settings_MotionAdvanced() override;
};
