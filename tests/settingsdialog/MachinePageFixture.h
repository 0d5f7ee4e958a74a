#pragma once

#include "DialogFixture.h"

#include "settingsdialog/SettingsFields.h"

#include <cmath>
#include <cstring>

namespace CorvantixTest
{
/** The dialog opened on one page in either units, its settings copy, the
    widgets by name and the settings by key and element index. */
class MachinePageTest : public SettingsDialogTest
{
protected:
    SettingsStruct& copy() { return *dialog->GetForm()->GetSettings(); }

    Form_SettingsBase& openOn (const char* title, int units = 0)
    {
        host->live->units = units;
        open();
        return show (title);
    }

    void cancel()
    {
        dialog->GetForm()->PressCancel();
        ASSERT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
    }

    /** Opens each page in either units and finds the copy as it was. */
    template <class Titles>
    void expectOpeningWritesNothing (const Titles& titles)
    {
        for (int units : { 0, 1 })
            for (const char* title : titles)
            {
                SCOPED_TRACE (title);
                openOn (title, units);
                auto& s = copy();
                s.settingsPageNumber = host->live->settingsPageNumber;
                EXPECT_EQ (std::memcmp (&s, host->live.get(), sizeof (SettingsStruct)), 0);
                cancel();
            }
    }

    template <class T>
    static T& widget (Form_SettingsBase& page, const juce::String& name)
    {
        auto* w = page.Find<T> (name);
        if (w == nullptr)
            ADD_FAILURE() << "no widget " << name;
        return *w;
    }

    static double get (const SettingsStruct& s, const char* key, int index)
    {
        const SettingsFieldRef field (key, index);
        EXPECT_TRUE (field.IsValid()) << key << index;
        return field.IsValid() ? field.GetNumber (s) : std::nan ("");
    }

    static void put (SettingsStruct& s, const char* key, int index, double value)
    {
        const SettingsFieldRef field (key, index);
        ASSERT_TRUE (field.IsValid()) << key << index;
        field.SetNumber (s, value);
    }
};
}
