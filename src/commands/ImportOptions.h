#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

struct SettingsStruct;

namespace SettingsKeys
{
struct FieldInfo;
}

/** The record of an import option dialog: one option for every settings
    entry of the import kind ("importCAD_", "importGerber_", "importNCDrill_",
    "importImage_"), each named after the entry it mirrors. It is filled from
    a settings record when the dialog opens and, when the operator confirms,
    copied back into the settings as the new defaults. The options come from
    the settings key table, so a new key of a kind joins its record without
    code. */
class ImportOptions
{
public:
    enum class Kind { cad, gerber, ncDrill, image };

    static const char* GetPrefix (Kind kind) noexcept;

    ImportOptions (Kind kind, const SettingsStruct& from);

    Kind GetKind() const noexcept { return kind; }
    int GetCount() const noexcept { return (int) options.size(); }
    bool Has (const char* key) const { return find (key) != nullptr; }

    /** A number, flag, choice or colour option; NaN for an unknown key or a text. */
    double GetNumber (const char* key) const;
    /** False for an unknown key or a text option. A flag stores 0 or 1. */
    bool SetNumber (const char* key, double value);

    /** Copies every option into the settings entry of the same name. */
    void StoreInto (SettingsStruct& s) const;

private:
    struct Option
    {
        const SettingsKeys::FieldInfo* field;
        std::vector<unsigned char> bytes;
    };
    const Option* find (const char* key) const;
    Option* find (const char* key);

    Kind kind;
    std::vector<Option> options;
};
