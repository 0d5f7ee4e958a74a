#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** The title bars and the menu bar: their four colours and the title size,
    from which the title bar height of dialog windows follows (the title
    size - 4, at most 32). A table page. */
class Form_Settings_02UserInterfaceMenu : public Form_SettingsBase
{
public:
    explicit Form_Settings_02UserInterfaceMenu (Form_Settings* owner);
    ~Form_Settings_02UserInterfaceMenu() override;

    static int DialogTitleSize (int titleSize) noexcept { return juce::jmin (titleSize - 4, 32); }
};
