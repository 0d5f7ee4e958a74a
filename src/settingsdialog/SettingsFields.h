#pragma once

#include "settings/SettingsKeys.h"
#include "settings/SettingsStruct.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

/** The fields of SettingsStruct as the settings pages name them: by their key
    in Settings.settings, an indexed field by its key and an element index.
    A reference carries where the element lies and what kind of value it
    holds, taken from the key table (SettingsKeys::GetFieldTable), so that a
    page's binding table names settings by key and the page base reads and
    writes every one the same way. */
class SettingsFieldRef
{
public:
    SettingsFieldRef() = default;
    /** The field of key (element index of an indexed key; 0 or -1 for a
        single one); invalid when the table has no such field or element. */
    SettingsFieldRef (const char* key, int index);

    bool IsValid() const noexcept { return info != nullptr; }
    SettingsKeys::Kind GetKind() const noexcept { return info->kind; }
    bool IsText() const noexcept { return IsValid() && info->kind == SettingsKeys::Kind::Text; }
    /** Characters of a text field, terminator included. */
    int GetTextSize() const noexcept { return info->textSize; }
    const SettingsKeys::FieldInfo& GetInfo() const noexcept { return *info; }
    size_t GetOffset() const noexcept { return offset; }

    /** A numeric element as a double (colours as their unsigned value). */
    double GetNumber (const SettingsStruct& s) const noexcept;
    /** Stores a number: integers and colours take the value as it is (the
        caller rounds), floats are narrowed. */
    void SetNumber (SettingsStruct& s, double value) const noexcept;
    juce::String GetText (const SettingsStruct& s) const;
    /** Copies at most size - 1 code points and clears the rest of the field. */
    void SetText (SettingsStruct& s, const juce::String& text) const noexcept;

private:
    const SettingsKeys::FieldInfo* info = nullptr;
    size_t offset = 0;
};

/** What the settings dialog changed in its copy of the record: the byte
    ranges of every field whose value differs between the record as the
    dialog opened and its copy at OK, with the copy's bytes. Applying it to
    the live record at the moment of replacement changes only those fields,
    so values that change live while the dialog is open (overrides, the
    simulated position, the jog speed, the last opened file) keep their live
    values. */
class SettingsEdits
{
public:
    /** The fields that differ between before and after, except those in
        skipKeys (fields the dialog keeps in step with the live record itself). */
    static SettingsEdits Between (const SettingsStruct& before, const SettingsStruct& after,
                                  const juce::StringArray& skipKeys = {});

    bool IsEmpty() const noexcept { return ranges.empty(); }
    /** The keys of the edited fields, in table order (an indexed key once). */
    juce::StringArray GetKeys() const;
    bool Contains (const char* key) const;
    /** Writes the edited fields into record. */
    void ApplyTo (SettingsStruct& record) const;

private:
    struct Range
    {
        const SettingsKeys::FieldInfo* field;
        size_t offset;
        std::vector<unsigned char> bytes;
    };
    std::vector<Range> ranges;
};
