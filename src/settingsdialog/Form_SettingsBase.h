#pragma once

#include "settingsdialog/SettingsFields.h"
#include "settingsdialog/SettingsRow.h"
#include "widgets/MyBaseComp.h"
#include "widgets/MySeparatorH.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Form_Settings;

/** The base of every settings page: the settings pointer (the dialog's copy
    of the record, never the live one), the title with a separator under it,
    the layout that stacks the page's widgets in one column (captions end at
    x 150, the controls start there; y from 48, 6 after a label, 11 after any
    other widget; a hidden widget takes no room), the unit helpers, and the
    binding of the page's table of rows (SettingsRow).

    Binding: AddRow builds a row's widget, fills it from the copy without
    notification, makes the page its listener and adds it to the page in
    layout order. The listener operations of the base take every report of a
    bound widget, convert the value, check it, write it into the copy at once
    and run the row's hook; a page with behaviour of its own overrides an
    operation for its own widgets and passes the others on to the base. Each
    change runs guarded: when a check refuses the value, or a hook or a
    page's own code throws, the copy is put back as it was before the change,
    the widgets show it again and a message says so.

    A page exists only while its row of the dialog is selected: it reads the
    copy afresh each time it is created and writes nothing when it is created.
    Message thread only. */
class Form_SettingsBase : public juce::Component, public MyBaseComp::Listener
{
public:
    Form_SettingsBase (Form_Settings* owner, const juce::String& titlePath);
    ~Form_SettingsBase() override;

    void resized() override;
    /** Lays the page out again after widgets were shown, hidden or resized. */
    void UpdateLayout() { resized(); }

    Form_Settings* GetOwner() const noexcept { return owner; }
    SettingsStruct* GetSettings() const noexcept { return settings; }
    juce::Label& GetTitleLabel() noexcept { return title; }

    /** "in" when the copy's "units" is 1, otherwise "mm". */
    juce::String getUnitsSuffix() const;
    /** Millimetres to what the page shows: / 25.4 in inch mode. */
    double toDisplayUnits (double mm) const;
    double fromDisplayUnits (double shown) const;
    bool IsInchMode() const;

    //==============================================================================
    // The binding table

    /** Builds the row's widget, fills it from the copy and adds it to the page. */
    MyBaseComp* AddRow (SettingsRow row);
    void AddRows (std::vector<SettingsRow> rows);
    /** Lays out a widget the page made itself (a juce::Component too) as the
        row's widget: captioned, listened to and added like a built one. */
    MyBaseComp* AddOwnWidget (SettingsRow row, std::unique_ptr<MyBaseComp> widget);
    /** Binds a part of a page-made widget (a slider or box inside it) to a
        row: set up, filled, stored and listened to as a row's own widget,
        but placed by its owner, not added to the page. */
    MyBaseComp* BindPart (SettingsRow row, MyBaseComp& part);
    /** The widget of the row of that name (SettingsRow::GetName), or null. */
    MyBaseComp* FindWidget (const juce::String& name) const;
    template <class T>
    T* Find (const juce::String& name) const { return dynamic_cast<T*> (FindWidget (name)); }
    /** The row a widget belongs to, or null for a widget of the page's own. */
    const SettingsRow* FindRow (const MyBaseComp* widget) const;
    /** Fills every bound widget from the copy again (without notification). */
    void LoadRows();
    /** The setting's default in the settings file's key table, or NaN. */
    static double RecordDefault (const char* key, int index);

    /** A stored number of a row as the widget shows it, and back. */
    double ToDisplay (const SettingsRow& row, double stored) const;
    double FromDisplay (const SettingsRow& row, double shown) const;
    juce::String GetUnitsText (const SettingsRow& row) const;

    /** Runs a change of the copy guarded: a throw puts the copy back, reloads
        the widgets and reports what failed. False when it failed. */
    bool Guarded (const juce::String& what, const std::function<void()>& change);

    //==============================================================================
    // MyBaseComp::Listener: the bound rows
    void ButtonClicked (MyBaseComp* sender) override;
    void ValueChangedInt (MyBaseComp* sender, int32_t value) override;
    void ValueChangedDouble (MyBaseComp* sender, double value) override;
    void TextChanged (MyBaseComp* sender, const juce::String& text) override;
    void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count) override;
    void ValueChangedInt64 (MyBaseComp* sender, int64_t value) override;

    /** Layout figures. */
    static constexpr int columnX = 150;
    static constexpr int firstY = 48;
    static constexpr int heightBudget = 2967;

private:
    struct Bound
    {
        SettingsRow row;
        std::unique_ptr<MyBaseComp> owned;
        MyBaseComp* widget = nullptr;
        SettingsFieldRef field, also;
        std::vector<SettingsFieldRef> toggleFields;
        bool part = false;
    };

    Bound* find (const MyBaseComp* widget) const;
    std::unique_ptr<Bound> configure (SettingsRow row, MyBaseComp& widget, bool part);
    void load (Bound& b);
    /** Writes a number into the row's setting (and its second key). */
    void storeNumber (Bound& b, double stored);
    /** Writes through write, checks, runs the hook; guarded. */
    void store (Bound& b, const std::function<void (SettingsStruct&)>& write);
    void reportFault (const juce::String& what, const juce::String& why);

    Form_Settings* owner;
    SettingsStruct* settings;
    juce::Label title;
    MySeparatorH separator;
    std::vector<std::unique_ptr<Bound>> rows;
    /** The widget laid out last, for a row placed on its row. */
    MyBaseComp* lastTopLevel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Form_SettingsBase)
};
