/*
 * Holds raw byte copies of those settings fields whose keys start with the prefix of one import
 * kind. The constructor copies them out of the record, GetNumber and SetNumber convert single
 * values in the copies, and StoreInto writes the bytes back to the same offsets. Until StoreInto
 * runs, edits do not touch the settings.
 */
#include "commands/ImportOptions.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStruct.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Gives the bytes a field occupies in the settings record. The result is the length of raw copies
// in both directions, so it must agree with the field's declaration there. A Double with count 3
// gives 24; a count of 0 or less is taken as one value. A text counts characters, so its size
// depends on the platform's wchar_t.
size_t fieldSize (const SettingsKeys::FieldInfo& f)
{
    using SettingsKeys::Kind;
    size_t one = 0;
    switch (f.kind)
    {
        case Kind::Int:
        case Kind::Flag:
        case Kind::Choice: one = sizeof (int32_t); break;
        case Kind::Float: one = sizeof (float); break;
        case Kind::Double: one = sizeof (double); break;
        case Kind::Colour: one = sizeof (uint32_t); break;
        case Kind::Text: return (size_t) f.textSize * sizeof (wchar_t);
    }
    return one * (size_t) (f.count > 0 ? f.count : 1);
}
}

const char* ImportOptions::GetPrefix (Kind k) noexcept
{
    switch (k)
    {
        case Kind::cad: return "importCAD_";
        case Kind::gerber: return "importGerber_";
        case Kind::ncDrill: return "importNCDrill_";
        case Kind::image: return "importImage_";
    }
    return "";
}

ImportOptions::ImportOptions (Kind k, const SettingsStruct& from)
    : kind (k)
{
    const char* prefix = GetPrefix (k);
    const size_t prefixLength = std::strlen (prefix);
    int n = 0;
    const SettingsKeys::FieldInfo* table = SettingsKeys::GetFieldTable (n);
    for (int i = 0; i < n; ++i)
    {
        const auto& f = table[i];
        // Entries marked notStored are left out here, so StoreInto never writes them either.
        if ((f.flags & SettingsKeys::notStored) != 0 || std::strncmp (f.key, prefix, prefixLength) != 0)
            continue;
        // The option keeps a pointer into the key table, not a copy of the entry, so the table
        // must outlive the record.
        Option o { &f, std::vector<unsigned char> (fieldSize (f)) };
        std::memcpy (o.bytes.data(), reinterpret_cast<const unsigned char*> (&from) + f.offset, o.bytes.size());
        options.push_back (std::move (o));
    }
}

const ImportOptions::Option* ImportOptions::find (const char* key) const
{
    // Keys are compared whole, prefix included.
    for (const auto& o : options)
        if (std::strcmp (o.field->key, key) == 0)
            return &o;
    return nullptr;
}

ImportOptions::Option* ImportOptions::find (const char* key)
{
    // Dropping const is allowed because this overload is only called on a non-const object.
    return const_cast<Option*> (static_cast<const ImportOptions*> (this)->find (key));
}

double ImportOptions::GetNumber (const char* key) const
{
    using SettingsKeys::Kind;
    const Option* o = find (key);
    if (o == nullptr || o->field->kind == Kind::Text)
        return std::numeric_limits<double>::quiet_NaN();
    const unsigned char* p = o->bytes.data();
    // The bytes are copied into a typed variable because the buffer itself has no type. Int, Flag
    // and Choice share the default case, all being 32-bit integers. Of a field with several values
    // only the first is read.
    switch (o->field->kind)
    {
        case Kind::Float: { float v; std::memcpy (&v, p, sizeof v); return v; }
        case Kind::Double: { double v; std::memcpy (&v, p, sizeof v); return v; }
        case Kind::Colour: { uint32_t v; std::memcpy (&v, p, sizeof v); return v; }
        default: { int32_t v; std::memcpy (&v, p, sizeof v); return v; }
    }
}

bool ImportOptions::SetNumber (const char* key, double value)
{
    using SettingsKeys::Kind;
    Option* o = find (key);
    if (o == nullptr || o->field->kind == Kind::Text)
        return false;
    unsigned char* p = o->bytes.data();
    switch (o->field->kind)
    {
        case Kind::Float: { const float v = (float) value; std::memcpy (p, &v, sizeof v); break; }
        case Kind::Double: std::memcpy (p, &value, sizeof value); break;
        case Kind::Colour: { const uint32_t v = (uint32_t) value; std::memcpy (p, &v, sizeof v); break; }
        // Tests for non-zero before any conversion: 0.5 stores 1 in a flag, whereas the integer
        // cast below would cut it to 0.
        case Kind::Flag: { const int32_t v = value != 0.0 ? 1 : 0; std::memcpy (p, &v, sizeof v); break; }
        default: { const int32_t v = (int32_t) value; std::memcpy (p, &v, sizeof v); break; }
    }
    return true;
}

void ImportOptions::StoreInto (SettingsStruct& s) const
{
    // Copies whole fields, including the further values of a counted field that SetNumber cannot
    // reach.
    for (const auto& o : options)
        std::memcpy (reinterpret_cast<unsigned char*> (&s) + o.field->offset, o.bytes.data(), o.bytes.size());
}
