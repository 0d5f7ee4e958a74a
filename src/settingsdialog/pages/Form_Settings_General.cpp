/*
 * Builds its page from one table of rows and leaves the loading and storing of keyed rows to the
 * base class. The password row has no key, so the page handles it itself: the constructor fills
 * the field from the dialog's pending password or gives it a masked hint, and TextChanged hands
 * each edit back to the dialog.
 */
#include "settingsdialog/pages/Form_Settings_General.h"

#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsPageList.h"
#include "widgets/MyTextEditor.h"

namespace
{
const SettingsPageListStore<Form_Settings_General> registration ("00", "Set/General");

constexpr juce::juce_wchar bullet = 0x2022;
constexpr int passwordLength = 31;
}

Form_Settings_General::Form_Settings_General (Form_Settings* owner) : Form_SettingsBase (owner, "Set/General")
{
    using Row = SettingsRow;
    AddRows ({
        Row::Text ("Set/General/Description", "description").MaxLength (259),
        Row::Choices ("Set/General/Units", "units",
                      { { "Set/General/Metric (mm)", 0 }, { "Set/General/Imperial (in)", 1 } })
            .AlsoStore ("programUnits"),
        Row::TextMulti ("Set/General/Notes", "notes").MaxLength (1039).Height (160),
        Row::Separator(),
        Row::Text ("Set/General/Password", nullptr).MaxLength (passwordLength).Id ("password"),
        Row::CheckBox ("Set/General/Check For Updates", "checkForUpdates"),
    });

    auto* password = Find<MyTextEditor> ("password");
    password->setPasswordCharacter (bullet);
    const bool stored = GetSettings()->password[0] != 0;
    // A pending password wins over the stored one, so text typed earlier in this dialog shows
    // again when the page is rebuilt.
    if (owner->HasPendingPassword())
        password->SetText (owner->GetPendingPassword());
    else if (stored)
        password->setTextToShowWhenEmpty (juce::String::repeatedString (juce::String::charToString (bullet), 8),
                                          password->findColour (juce::TextEditor::textColourId).withAlpha (0.5f));
}

Form_Settings_General::~Form_Settings_General() = default;

void Form_Settings_General::TextChanged (MyBaseComp* sender, const juce::String& text)
{
    if (sender == FindWidget ("password"))
    {
        // Emptied text is passed on too: a pending empty password is not the same as none pending.
        GetOwner()->SetPendingPassword (text.substring (0, passwordLength));
        return;
    }
    Form_SettingsBase::TextChanged (sender, text);
}
