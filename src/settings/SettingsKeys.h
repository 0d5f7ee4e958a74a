#pragma once

#include "settings/SettingsStruct.h"

#include <cstddef>
#include <cstdint>

class SettingsReader;
class SettingsWriter;
struct SettingsHookContext;

/** The key table of Settings.settings as code: the generated reader and writer
    that copy the settings record from and to the settings store, and a table
    that describes each field (used by the tests and by tools that list the
    settings). Both procedures and the table are generated from
    src/settings/SettingsKeys.tsv; the keys with behaviour of their own call the
    hand-written hooks of SettingsKeyHooks.cpp. */
namespace SettingsKeys
{
/** Reads every field from the reader's store view, in the table's order, with
    each key's default and clamp, and runs the reading hooks. */
void ReadAll (SettingsStruct& s, const SettingsReader& in, SettingsHookContext& ctx);

/** Writes every stored field in the table's order (which fixes the key order of
    a new file) and runs the writing hooks; the record is not const because
    "tim" is brought up to date before it is written. */
void WriteAll (SettingsStruct& s, SettingsWriter& out, SettingsHookContext& ctx);

enum class Kind { Int, Flag, Choice, Float, Double, Colour, Text };

/** Flags of FieldInfo::flags. */
enum : uint32_t
{
    notStored       = 1u << 0,  ///< field without a key
    notReadPlainly  = 1u << 1,  ///< read by a hook, forced, or not read at all
    readWithHook    = 1u << 2,  ///< a hook runs after the plain read
    notWritten      = 1u << 3,  ///< read but never written
    writtenWithHook = 1u << 4   ///< a hook runs before or instead of the plain write
};

/** One field of SettingsStruct as the table describes it. */
struct FieldInfo
{
    const char* key;        ///< key = field name; indexed keys append the index
    int count;              ///< 0 for a single value, else the number of elements
    Kind kind;
    size_t offset;          ///< offset of the field in SettingsStruct
    int textSize;           ///< wide characters of a text field, terminator included
    bool clamped;
    double min, max;        ///< clamp bounds when clamped
    const char* defaults;   ///< default as written in the table (comma list for arrays)
    uint32_t flags;
};

/** The fields in table order; count receives their number. */
const FieldInfo* GetFieldTable (int& count) noexcept;
}
