/*
 * Turns a settings key into a byte position inside the settings record, so values can be read,
 * written and compared without naming struct members. A SettingsFieldRef looks its key up in the
 * field table once, at construction, and afterwards works from the stored table entry and offset
 * on whichever record it is handed. SettingsEdits walks the same table over two records, keeps the
 * differing elements as raw bytes, and can later copy them into a third. Both hold pointers into
 * the table, so its entries must stay in place while they are in use.
 */
#include "settingsdialog/SettingsFields.h"

#include <cmath>
#include <cstring>

namespace
{
using SettingsKeys::Kind;

// Bytes in one element, which is also the stride between elements of an indexed field. A text
// counts as one element of its full buffer: textSize 32 gives 32 * sizeof (wchar_t) bytes.
size_t elementSize (const SettingsKeys::FieldInfo& f) noexcept
{
    switch (f.kind)
    {
        case Kind::Int:
        case Kind::Flag:
        case Kind::Choice: return sizeof (int32_t);
        case Kind::Float: return sizeof (float);
        case Kind::Double: return sizeof (double);
        case Kind::Colour: return sizeof (uint32_t);
        case Kind::Text: return (size_t) f.textSize * sizeof (wchar_t);
    }
    return 0;
}

const SettingsKeys::FieldInfo* findField (const char* key) noexcept
{
    int n = 0;
    const auto* table = SettingsKeys::GetFieldTable (n);
    for (int i = 0; i < n; ++i)
        if (std::strcmp (table[i].key, key) == 0)
            return &table[i];
    return nullptr;
}

// Copying through memcpy keeps the access valid whatever the alignment at this byte offset. T must
// match the field's kind, as nothing here checks it.
template <typename T>
T read (const SettingsStruct& s, size_t offset) noexcept
{
    T v;
    std::memcpy (&v, reinterpret_cast<const unsigned char*> (&s) + offset, sizeof (T));
    return v;
}

template <typename T>
void write (SettingsStruct& s, size_t offset, T v) noexcept
{
    std::memcpy (reinterpret_cast<unsigned char*> (&s) + offset, &v, sizeof (T));
}

// Limits before the cast, because converting an out-of-range double to an integer is undefined in
// C++. NaN and infinities become 0; fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives
// -2.
int32_t toInt32 (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return (int32_t) juce::jlimit (-2147483648.0, 2147483647.0, value);
}
}

SettingsFieldRef::SettingsFieldRef (const char* key, int index)
{
    const auto* f = key != nullptr ? findField (key) : nullptr;
    if (f == nullptr)
        return;
    // A count of 0 marks a single field and is treated as one element; a negative index means
    // element 0.
    const int elements = f->count > 0 ? f->count : 1;
    const int element = index < 0 ? 0 : index;
    // A text buffer needs room for at least one character and its terminator. Returning here
    // leaves info null, which turns the getters and setters into no-ops.
    if (element >= elements || (f->kind == Kind::Text && f->textSize < 2))
        return;
    info = f;
    // For a double field with count 3, index 2 lands 16 bytes past the field's start, while index
    // 3 was refused above.
    offset = f->offset + (size_t) element * elementSize (*f);
}

double SettingsFieldRef::GetNumber (const SettingsStruct& s) const noexcept
{
    if (info == nullptr)
        return 0.0;
    switch (info->kind)
    {
        case Kind::Int:
        case Kind::Flag:
        case Kind::Choice: return read<int32_t> (s, offset);
        // Read as unsigned, so a colour with high alpha stays positive: 0xFFFFFFFF gives
        // 4294967295.
        case Kind::Colour: return read<uint32_t> (s, offset);
        case Kind::Float: return read<float> (s, offset);
        case Kind::Double: return read<double> (s, offset);
        case Kind::Text: break;
    }
    return 0.0;
}

void SettingsFieldRef::SetNumber (SettingsStruct& s, double value) const noexcept
{
    if (info == nullptr)
        return;
    switch (info->kind)
    {
        case Kind::Int:
        case Kind::Flag:
        case Kind::Choice: write<int32_t> (s, offset, toInt32 (value)); break;
        case Kind::Colour: write<uint32_t> (s, offset, (uint32_t) juce::jlimit (0.0, 4294967295.0, std::isfinite (value) ? value : 0.0)); break;
        case Kind::Float: write<float> (s, offset, (float) value); break;
        case Kind::Double: write<double> (s, offset, value); break;
        case Kind::Text: break;
    }
}

juce::String SettingsFieldRef::GetText (const SettingsStruct& s) const
{
    if (! IsText())
        return {};
    const auto* field = reinterpret_cast<const wchar_t*> (reinterpret_cast<const unsigned char*> (&s) + offset);
    size_t length = 0;
    // Bounded by the buffer size too, so a field filled to the end without a terminator is not
    // read past.
    while (length < (size_t) info->textSize && field[length] != 0)
        ++length;
    juce::String text;
    for (size_t i = 0; i < length; ++i)
        text += juce::String::charToString ((juce::juce_wchar) field[i]);
    return text;
}

void SettingsFieldRef::SetText (SettingsStruct& s, const juce::String& text) const noexcept
{
    if (! IsText())
        return;
    auto* field = reinterpret_cast<wchar_t*> (reinterpret_cast<unsigned char*> (&s) + offset);
    const size_t size = (size_t) info->textSize;
    // Clearing the whole buffer supplies the terminator and also removes leftovers of a longer old
    // text, which Between would otherwise report as a difference since it compares all bytes.
    std::memset (field, 0, size * sizeof (wchar_t));
    size_t i = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && i + 1 < size; ++i)
        field[i] = (wchar_t) p.getAndAdvance();
}

//==============================================================================
SettingsEdits SettingsEdits::Between (const SettingsStruct& before, const SettingsStruct& after,
                                      const juce::StringArray& skipKeys)
{
    SettingsEdits edits;
    int n = 0;
    const auto* table = SettingsKeys::GetFieldTable (n);
    const auto* a = reinterpret_cast<const unsigned char*> (&before);
    const auto* b = reinterpret_cast<const unsigned char*> (&after);
    for (int i = 0; i < n; ++i)
    {
        // Element by element: an edited axis leaves the live values of the others alone.
        const auto& f = table[i];
        const size_t size = elementSize (f);
        if (size == 0 || skipKeys.contains (f.key))
            continue;
        for (int e = 0; e < (f.count > 0 ? f.count : 1); ++e)
        {
            const size_t at = f.offset + (size_t) e * size;
            // The comparison is bitwise: 0.0 and -0.0 differ, while identical NaN patterns are
            // equal. The bytes are copied, so the edits do not depend on either record afterwards.
            if (std::memcmp (a + at, b + at, size) != 0)
                edits.ranges.push_back ({ &f, at, std::vector<unsigned char> (b + at, b + at + size) });
        }
    }
    return edits;
}

juce::StringArray SettingsEdits::GetKeys() const
{
    juce::StringArray keys;
    for (const auto& r : ranges)
        keys.addIfNotAlreadyThere (r.field->key);
    return keys;
}

bool SettingsEdits::Contains (const char* key) const
{
    for (const auto& r : ranges)
        if (std::strcmp (r.field->key, key) == 0)
            return true;
    return false;
}

void SettingsEdits::ApplyTo (SettingsStruct& record) const
{
    auto* target = reinterpret_cast<unsigned char*> (&record);
    for (const auto& r : ranges)
        std::memcpy (target + r.offset, r.bytes.data(), r.bytes.size());
}
