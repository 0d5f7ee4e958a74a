#include "core/NameValueCls.h"

#include "core/NumberUtils.h"
#include "core/TextEncoding.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace Corvantix
{

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double mmPerInch = 25.4;
constexpr double pi = 3.141592653589793;

bool isLinearIndex (int32_t index) noexcept
{
    return (index >= 0 && index <= 2) || (index >= 6 && index <= 8);
}

bool isRotaryIndex (int32_t index) noexcept
{
    return index >= 3 && index <= 5;
}

//==============================================================================
// Keys are hashed and compared eight bytes at a time. A name is lower-cased
// word by word on the fly, so a lookup by name needs neither a copy nor an
// allocation; the stored keys are lower-cased by the same fold, which keeps
// "hash of the folded name" and "hash of the stored key" the same function.

constexpr uint64_t everyByte (uint64_t byte) noexcept
{
    return byte * 0x0101010101010101ull;
}

// Words are read as little-endian on every host, so that shifting a word moves
// whole bytes of the text. Every load has a fixed size and compiles to plain
// moves; a variable-length copy would cost more than the rest of a lookup.
uint64_t fromLittleEndian (uint64_t word) noexcept
{
   #if defined (__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64 (word);
   #else
    return word;
   #endif
}

uint64_t loadWord (const char* p) noexcept
{
    uint64_t word;
    std::memcpy (&word, p, sizeof word);
    return fromLittleEndian (word);
}

/** The last count bytes (1 to 7) of the text p[0, size) in the low bytes of a
    word, zero above them. */
uint64_t loadTail (const char* p, std::size_t size, std::size_t count) noexcept
{
    if (size >= 8)
        return loadWord (p + size - 8) >> (8 * (8 - count));

    // A text shorter than a word: two overlapping 4-byte reads, or three single bytes.
    const char* t = p + size - count;
    if (count >= 4)
    {
        uint32_t low, high;
        std::memcpy (&low, t, sizeof low);
        std::memcpy (&high, t + count - 4, sizeof high);
       #if defined (__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        low = __builtin_bswap32 (low);
        high = __builtin_bswap32 (high);
       #endif
        return static_cast<uint64_t> (low) | (static_cast<uint64_t> (high) << (8 * (count - 4)));
    }

    const auto* b = reinterpret_cast<const unsigned char*> (t);
    return static_cast<uint64_t> (b[0])
         | (static_cast<uint64_t> (b[count / 2]) << (8 * (count / 2)))
         | (static_cast<uint64_t> (b[count - 1]) << (8 * (count - 1)));
}

/** ASCII A-Z to a-z in each byte of a word; every other byte (0x80 and up
    included) stays as it is. */
uint64_t foldWord (uint64_t word) noexcept
{
    // For each byte with the top bit clear: the top bit of atLeastA is set when
    // the byte is >= 'A', that of aboveZ when it is > 'Z'; no sum carries into
    // the next byte because the low seven bits plus the constant stay below 0x100.
    const uint64_t low7 = word & everyByte (0x7F);
    const uint64_t atLeastA = low7 + everyByte (0x80 - 'A');
    const uint64_t aboveZ = low7 + everyByte (0x7F - 'Z');
    const uint64_t isUpper = atLeastA & ~aboveZ & ~word & everyByte (0x80);
    return word | (isUpper >> 2); // 0x80 >> 2 is the case bit 0x20
}

template <bool foldCase>
uint64_t keyWord (uint64_t word) noexcept
{
    if constexpr (foldCase)
        return foldWord (word);
    else
        return word;
}

template <bool foldCase>
bool keyEquals (const std::string& key, std::string_view name) noexcept
{
    const std::size_t size = name.size();
    if (key.size() != size)
        return false;

    const char* a = key.data();
    const char* b = name.data();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
        if (loadWord (a + i) != keyWord<foldCase> (loadWord (b + i)))
            return false;

    return i == size || loadTail (a, size, size - i) == keyWord<foldCase> (loadTail (b, size, size - i));
}

/** The same ASCII-only fold as StrToLowerCopy, kept here so that stored keys
    and the word-wise fold of lookups can never disagree. */
void lowerInPlace (std::string& key) noexcept
{
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
}

/** Rounds half away from zero; -1 (no index) for a value that is not finite or
    does not fit an index. */
int32_t toIndex (double value) noexcept
{
    if (! std::isfinite (value))
        return -1;

    const double rounded = std::round (value);
    if (rounded < static_cast<double> (std::numeric_limits<int32_t>::min())
        || rounded > static_cast<double> (std::numeric_limits<int32_t>::max()))
        return -1;

    return static_cast<int32_t> (rounded);
}

bool isSplitTrimmed (char c) noexcept
{
    return c == '\r' || c == '\n' || c == '\t';
}

std::string_view trimSplitPiece (std::string_view piece) noexcept
{
    while (! piece.empty() && isSplitTrimmed (piece.front()))
        piece.remove_prefix (1);
    while (! piece.empty() && isSplitTrimmed (piece.back()))
        piece.remove_suffix (1);
    return piece;
}

/** The number at the start of a piece of text, by the system's number syntax. */
double parseNumber (std::string_view text)
{
    // StrToDouble wants a terminated text; index texts are short, so a buffer on
    // the stack serves and a longer one is copied into a string.
    char buffer[64];
    if (text.size() < sizeof buffer)
    {
        std::memcpy (buffer, text.data(), text.size());
        buffer[text.size()] = 0;
        return StrToDouble (buffer);
    }

    const std::string copy (text);
    return StrToDouble (copy.c_str());
}
} // namespace

//==============================================================================
NameValueCls::NameValueCls() = default;

NameValueCls::~NameValueCls() = default;

void NameValueCls::SetLookup (LookupCls* newReadLookup, LookupCls* newWriteLookup)
{
    readLookup.store (newReadLookup, std::memory_order_release);
    writeLookup.store (newWriteLookup, std::memory_order_release);
}

NameValueCls::LookupCls* NameValueCls::GetReadLookup() const
{
    return readLookup.load (std::memory_order_acquire);
}

NameValueCls::LookupCls* NameValueCls::GetWriteLookup() const
{
    return writeLookup.load (std::memory_order_acquire);
}

//==============================================================================
void NameValueCls::Clear()
{
    std::vector<Node> oldNodes;
    std::vector<Slot> oldSlots;
    std::vector<uint32_t> oldNumbered;
    {
        SpinWriteLock guard (lock);
        oldNodes.swap (nodes);
        oldSlots.swap (slots);
        oldNumbered.swap (numbered);
    }
    // The old entries are freed here, after the lock is released.
}

void NameValueCls::Empty()
{
    SpinWriteLock guard (lock);
    nodes.clear();
    std::fill (slots.begin(), slots.end(), Slot {});
    std::fill (numbered.begin(), numbered.end(), 0u);
}

int NameValueCls::GetCount() const
{
    SpinReadLock guard (lock);
    return static_cast<int> (nodes.size());
}

std::optional<NameValueCls::Entry> NameValueCls::Find (std::string_view name) const
{
    return findEntry<true> (name);
}

std::optional<NameValueCls::Entry> NameValueCls::FindByKey (std::string_view key) const
{
    return findEntry<false> (key);
}

bool NameValueCls::Exists (std::string_view name) const
{
    return findEntry<true> (name).has_value();
}

bool NameValueCls::ExistsByKey (std::string_view key) const
{
    return findEntry<false> (key).has_value();
}

int NameValueCls::Remove (std::string_view name)
{
    return removeEntry<true> (name);
}

int NameValueCls::RemoveByKey (std::string_view key)
{
    return removeEntry<false> (key);
}

int NameValueCls::Bind (std::string_view name, int32_t id, int32_t unitType)
{
    if (id == 0)
        return 0;

    const KeyCode code = codeOfKey<true> (name);

    SpinWriteLock guard (lock);
    if (findNode<true> (name, code) != notFound)
        return 0;

    Entry entry;
    entry.id = id;
    entry.unitType = unitType;
    insertNode<true> (name, code, entry);
    return 1;
}

//==============================================================================
double NameValueCls::GetEntryValue (const Entry* entry, bool metric, bool degrees, int32_t index) const
{
    if (entry == nullptr)
        return nan;

    double raw = entry->value;
    if (entry->id != 0)
    {
        // Called without the table's lock: the modal state may read this table.
        auto* lookup = readLookup.load (std::memory_order_acquire);
        if (lookup == nullptr)
            return nan;
        raw = lookup->ReadValue (entry->id, index);
    }

    // Millimetres and degrees are the stored units: nothing to convert.
    return metric && degrees ? raw : ToCallerUnits (raw, entry->unitType, metric, degrees, index);
}

double NameValueCls::GetEntryValue (const std::optional<Entry>& entry, bool metric, bool degrees, int32_t index) const
{
    return GetEntryValue (entry ? &*entry : nullptr, metric, degrees, index);
}

double NameValueCls::GetValue (std::string_view name, bool metric, bool degrees, int32_t index) const
{
    return readValue<true> (name, metric, degrees, index);
}

double NameValueCls::GetValueW (const std::wstring& name, bool metric, bool degrees, int32_t index) const
{
    return readValue<true> (WideToUtf8 (name, Utf8Encode), metric, degrees, index);
}

double NameValueCls::GetValueByKey (std::string_view key, bool metric, bool degrees, int32_t index) const
{
    return readValue<false> (key, metric, degrees, index);
}

double NameValueCls::GetValueOfNumber (int32_t n, bool metric, bool degrees, int32_t index) const
{
    if (n < 0 || n >= numberedLimit)
    {
        char digits[12];
        const auto end = std::to_chars (digits, digits + sizeof digits, n).ptr;
        return readValue<false> (std::string_view (digits, static_cast<std::size_t> (end - digits)), metric, degrees, index);
    }

    Entry entry;
    {
        SpinReadLock guard (lock);
        const std::size_t i = findNumbered (n);
        if (i == notFound)
            return nan;
        // A value of its own in stored units, the common read of a program: as it stands.
        const Entry& stored = nodes[i].entry;
        if (stored.id == 0 && metric && degrees)
            return stored.value;
        entry = stored;
    }
    return GetEntryValue (&entry, metric, degrees, index);
}

double NameValueCls::GetValueIndexed (std::string_view text, bool metric, bool degrees) const
{
    if (text.find ('|') == std::string_view::npos)
        return readValue<true> (text, metric, degrees, -1);

    std::string_view name;
    int32_t index = -1;
    if (! splitIndexed (text, metric, degrees, name, index))
        return nan;

    return readValue<true> (name, metric, degrees, index);
}

double NameValueCls::GetValueIndexedW (const std::wstring& text, bool metric, bool degrees) const
{
    return GetValueIndexed (WideToUtf8 (text, Utf8Encode), metric, degrees);
}

//==============================================================================
int NameValueCls::SetValue (std::string_view name, bool metric, bool degrees, double value,
                            int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    return writeValue<true> (name, codeOfKey<true> (name), metric, degrees, value, index, permission, unitType, flags);
}

int NameValueCls::SetValueW (const std::wstring& name, bool metric, bool degrees, double value,
                             int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    const std::string utf8 = WideToUtf8 (name, Utf8Encode);
    return writeValue<true> (utf8, codeOfKey<true> (utf8), metric, degrees, value, index, permission, unitType, flags);
}

int NameValueCls::SetValueByKey (std::string_view key, bool metric, bool degrees, double value,
                                 int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    return writeValue<false> (key, codeOfKey<false> (key), metric, degrees, value, index, permission, unitType, flags);
}

int NameValueCls::SetValueByKey (const PreparedKey& key, bool metric, bool degrees, double value,
                                 int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    return writeValue<false> (key.key, { key.number, key.hash }, metric, degrees, value, index, permission, unitType, flags);
}

int NameValueCls::SetValueOfNumber (int32_t n, bool metric, bool degrees, double value,
                                    int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    char digits[12];
    const auto end = std::to_chars (digits, digits + sizeof digits, n).ptr;
    const std::string_view key (digits, static_cast<std::size_t> (end - digits));
    // In the index's range the number is the key's code as it stands.
    const KeyCode code = n >= 0 && n < numberedLimit ? KeyCode { n, 0u } : codeOfKey<false> (key);
    return writeValue<false> (key, code, metric, degrees, value, index, permission, unitType, flags);
}

int NameValueCls::SetValueIndexed (std::string_view text, bool metric, bool degrees, double value,
                                   int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    if (text.find ('|') == std::string_view::npos)
        return writeValue<true> (text, codeOfKey<true> (text), metric, degrees, value, index, permission, unitType, flags);

    std::string_view name;
    int32_t textIndex = -1;
    if (! splitIndexed (text, metric, degrees, name, textIndex))
        return 0;

    return writeValue<true> (name, codeOfKey<true> (name), metric, degrees, value, textIndex, permission, unitType, flags);
}

int NameValueCls::SetValueIndexedW (const std::wstring& text, bool metric, bool degrees, double value,
                                    int32_t index, uint8_t permission, int32_t unitType, uint8_t flags)
{
    return SetValueIndexed (WideToUtf8 (text, Utf8Encode), metric, degrees, value, index, permission, unitType, flags);
}

//==============================================================================
int NameValueCls::CopyFrom (const NameValueCls* other)
{
    if (other == nullptr)
        return 0;

    if (other == this)
        return GetCount(); // emptying first would lose every entry

    // Copy under the other table's lock, then swap in under this one's: never
    // both at once, so two tables copying each other cannot deadlock.
    std::vector<Node> copy;
    {
        SpinReadLock guard (other->lock);
        copy = other->nodes;
    }

    const auto count = static_cast<int> (copy.size());
    std::vector<Slot> copySlots = buildSlots (copy);
    std::vector<uint32_t> copyNumbered = buildNumbered (copy);
    {
        SpinWriteLock guard (lock);
        nodes.swap (copy);
        slots.swap (copySlots);
        numbered.swap (copyNumbered);
    }
    return count;
}

NameValueCls::Position NameValueCls::GetFirst() const
{
    SpinReadLock guard (lock);
    return nodes.empty() ? Position() : Position (0);
}

bool NameValueCls::GetNext (Position& position, Entry& entry, std::string& name) const
{
    if (position.IsNone())
        return false;

    SpinReadLock guard (lock);
    if (position.next >= nodes.size())
    {
        position = Position();
        return false;
    }

    const Node& node = nodes[position.next];
    entry = node.entry;
    name = node.key;
    ++position.next;
    return true;
}

std::string NameValueCls::GetParamString (int n) const
{
    std::string text;
    if (n <= 0)
        return text;

    // Reads the stored value of parameter number k; false when it has no entry.
    auto storedValue = [this] (int64_t k, double& value)
    {
        char digits[24];
        const auto end = std::to_chars (digits, digits + sizeof digits, k).ptr;
        const std::string_view key (digits, static_cast<std::size_t> (end - digits));
        const std::size_t i = findNode<false> (key, codeOfKey<false> (key));
        if (i == notFound)
            return false;
        value = nodes[i].entry.value;
        return true;
    };

    SpinReadLock guard (lock);

    double lengthValue = nan;
    if (! storedValue (n, lengthValue))
        return text;

    const double length = std::round (lengthValue);
    if (! (length >= 1.0 && length <= 511.0))
        return text;

    const int64_t last = static_cast<int64_t> (n) + static_cast<int64_t> (length);
    for (int64_t k = static_cast<int64_t> (n) + 1; k <= last; ++k)
    {
        double code = nan;
        // An unset (NaN) or infinite code has no byte to give and is skipped like a missing one.
        if (! storedValue (k, code) || ! std::isfinite (code))
            continue;

        const double rounded = std::round (code);
        if (rounded == 0.0)
            break;

        // The low 8 bits, as a two's complement integer would give them.
        double low = std::fmod (rounded, 256.0);
        if (low < 0.0)
            low += 256.0;
        text += static_cast<char> (static_cast<unsigned char> (low));
    }
    return text;
}

//==============================================================================
double NameValueCls::ToCallerUnits (double value, int32_t unitType, bool metric, bool degrees, int32_t index) noexcept
{
    if (! metric)
    {
        switch (unitType)
        {
            case unitLength:    return value / mmPerInch;
            case unitPerLength: return value * mmPerInch;
            case unitAxis:      if (isLinearIndex (index)) value = value / mmPerInch; break;
            case unitPerAxis:   if (isLinearIndex (index)) value = value * mmPerInch; break;
            default:            break;
        }
    }

    if (degrees)
        return value;

    switch (unitType)
    {
        case unitAngle:    return value * pi / 180.0;
        case unitPerAngle: return value * 180.0 / pi;
        case unitAxis:     return isRotaryIndex (index) ? value * pi / 180.0 : value;
        case unitPerAxis:  return isRotaryIndex (index) ? value * 180.0 / pi : value;
        default:           return value;
    }
}

double NameValueCls::ToStoredUnits (double value, int32_t unitType, bool metric, bool degrees, int32_t index) noexcept
{
    if (! metric)
    {
        switch (unitType)
        {
            case unitLength:    value = value * mmPerInch; break;
            case unitPerLength: value = value / mmPerInch; break;
            case unitAxis:      if (isLinearIndex (index)) value = value * mmPerInch; break;
            case unitPerAxis:   if (isLinearIndex (index)) value = value / mmPerInch; break;
            default:            break;
        }
    }

    if (! degrees)
    {
        switch (unitType)
        {
            case unitAngle:    value = value * 180.0 / pi; break;
            case unitPerAngle: value = value * pi / 180.0; break;
            case unitAxis:     if (isRotaryIndex (index)) value = value * 180.0 / pi; break;
            case unitPerAxis:  if (isRotaryIndex (index)) value = value * pi / 180.0; break;
            default:           break;
        }
    }
    return value;
}

//==============================================================================
template <bool foldCase>
uint32_t NameValueCls::hashKey (std::string_view name) noexcept
{
    // Multiply-and-fold over 64-bit words; cheap for the short names the table
    // holds and good enough in its low bits, which pick the home slot.
    const std::size_t size = name.size();
    const char* p = name.data();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t> (size) * 0xC2B2AE3D27D4EB4Full);

    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        h = (h ^ keyWord<foldCase> (loadWord (p + i))) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (i < size)
    {
        h = (h ^ keyWord<foldCase> (loadTail (p, size, size - i))) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }

    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 32;
    return static_cast<uint32_t> (h);
}

template <bool foldCase>
NameValueCls::KeyCode NameValueCls::codeOfKey (std::string_view name) noexcept
{
    // A numbered key needs no hash: it is found and kept by its number
    // (digits have no case to fold).
    const int32_t number = numberOfKey (name);
    return { number, number >= 0 ? 0u : hashKey<foldCase> (name) };
}

NameValueCls::PreparedKey::PreparedKey (std::string_view text) noexcept : key (text)
{
    const KeyCode code = codeOfKey<false> (text);
    number = code.number;
    hash = code.hash;
}

template <bool foldCase>
std::size_t NameValueCls::findNode (std::string_view name, KeyCode code) const noexcept
{
    return code.number >= 0 ? findNumbered (code.number) : findNamed<foldCase> (name, code.hash);
}

template <bool foldCase>
std::size_t NameValueCls::findNamed (std::string_view name, uint32_t hash) const noexcept
{
    if (slots.empty())
        return notFound;

    // Linear probing; the index is never more than half full, so an empty slot ends every probe.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const Slot& slot = slots[i];
        if (slot.node == 0)
            return notFound;
        if (slot.hash == hash && keyEquals<foldCase> (nodes[slot.node - 1].key, name))
            return slot.node - 1;
    }
}

std::size_t NameValueCls::findSlotOfNode (std::size_t nodeIndex) const noexcept
{
    const std::size_t mask = slots.size() - 1;
    const auto wanted = static_cast<uint32_t> (nodeIndex + 1);
    for (std::size_t i = nodes[nodeIndex].hash & mask;; i = (i + 1) & mask)
        if (slots[i].node == wanted)
            return i;
}

std::vector<NameValueCls::Slot> NameValueCls::buildSlots (const std::vector<Node>& nodeList)
{
    std::size_t size = 16;
    while (size < 2 * nodeList.size())
        size *= 2;

    std::vector<Slot> built (size);
    const std::size_t mask = size - 1;
    for (std::size_t n = 0; n < nodeList.size(); ++n)
    {
        if (numberOfKey (nodeList[n].key) >= 0)
            continue; // found through numbered
        std::size_t i = nodeList[n].hash & mask;
        while (built[i].node != 0)
            i = (i + 1) & mask;
        built[i] = { nodeList[n].hash, static_cast<uint32_t> (n + 1) };
    }
    return built;
}

template <bool foldCase>
std::size_t NameValueCls::insertNode (std::string_view key, KeyCode code, const Entry& entry)
{
    const std::size_t nodeIndex = nodes.size();
    jassert (nodeIndex < std::numeric_limits<uint32_t>::max());
    const int32_t number = code.number;
    const uint32_t hash = code.hash;

    // The number's cell is made before the node, so that a failure leaves both as they were.
    if (number >= 0)
        growNumbered (static_cast<std::size_t> (number));
    // Made in place: the key is copied once, straight into the node.
    Node& node = nodes.emplace_back (key, entry, hash);
    if constexpr (foldCase)
        lowerInPlace (node.key);
    if (number >= 0)
        numbered[static_cast<std::size_t> (number)] = static_cast<uint32_t> (nodeIndex + 1);

    if (2 * nodes.size() > slots.size())
    {
        try
        {
            slots = buildSlots (nodes);
        }
        catch (...)
        {
            // keep nodes and indexes in step
            if (number >= 0)
                numbered[static_cast<std::size_t> (number)] = 0;
            nodes.pop_back();
            throw;
        }
        return nodeIndex;
    }

    // A numbered key has its own index and no slot.
    if (number >= 0)
        return nodeIndex;

    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].node != 0)
        i = (i + 1) & mask;
    slots[i] = { hash, static_cast<uint32_t> (nodeIndex + 1) };
    return nodeIndex;
}

void NameValueCls::eraseSlotOfNode (std::size_t nodeIndex) noexcept
{
    // Backward-shift deletion keeps the probe chains whole without tombstones:
    // every later slot of the cluster whose home lies at or before the hole
    // moves into it, and the hole moves on.
    const std::size_t mask = slots.size() - 1;
    std::size_t hole = findSlotOfNode (nodeIndex);
    for (std::size_t j = (hole + 1) & mask; slots[j].node != 0; j = (j + 1) & mask)
    {
        const std::size_t home = slots[j].hash & mask;
        if (((j - home) & mask) >= ((j - hole) & mask))
        {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole] = Slot();
}

std::string NameValueCls::eraseNode (std::size_t nodeIndex)
{
    std::string oldKey;
    oldKey.swap (nodes[nodeIndex].key);
    const int32_t number = numberOfKey (oldKey);
    if (number >= 0)
        numbered[static_cast<std::size_t> (number)] = 0;
    else
        eraseSlotOfNode (nodeIndex);

    // The last node fills the gap so that the nodes stay dense.
    const std::size_t lastIndex = nodes.size() - 1;
    if (nodeIndex != lastIndex)
    {
        const int32_t moved = numberOfKey (nodes[lastIndex].key);
        if (moved >= 0)
            numbered[static_cast<std::size_t> (moved)] = static_cast<uint32_t> (nodeIndex + 1);
        else
            slots[findSlotOfNode (lastIndex)].node = static_cast<uint32_t> (nodeIndex + 1);
        nodes[nodeIndex] = std::move (nodes[lastIndex]);
    }
    nodes.pop_back();
    return oldKey;
}

int32_t NameValueCls::numberOfKey (std::string_view key) noexcept
{
    // "0" alone, or up to four digits without a leading zero.
    const std::size_t size = key.size();
    if (size == 0 || size > 4 || (key[0] == '0' && size > 1))
        return -1;
    int32_t n = 0;
    for (const char c : key)
    {
        const unsigned digit = static_cast<unsigned> (static_cast<unsigned char> (c)) - '0';
        if (digit > 9)
            return -1;
        n = n * 10 + static_cast<int32_t> (digit);
    }
    return n;
}

void NameValueCls::growNumbered (std::size_t n)
{
    if (n >= numbered.size())
        numbered.resize (std::max (n + 1, std::min<std::size_t> (2 * numbered.size(), numberedLimit)), 0u);
}

std::vector<uint32_t> NameValueCls::buildNumbered (const std::vector<Node>& nodeList)
{
    std::vector<uint32_t> built;
    for (std::size_t i = 0; i < nodeList.size(); ++i)
    {
        const int32_t number = numberOfKey (nodeList[i].key);
        if (number < 0)
            continue;
        const auto n = static_cast<std::size_t> (number);
        if (n >= built.size())
            built.resize (n + 1, 0u);
        built[n] = static_cast<uint32_t> (i + 1);
    }
    return built;
}

//==============================================================================
template <bool foldCase>
std::optional<NameValueCls::Entry> NameValueCls::findEntry (std::string_view name) const
{
    const KeyCode code = codeOfKey<foldCase> (name);
    SpinReadLock guard (lock);
    const std::size_t i = findNode<foldCase> (name, code);
    if (i == notFound)
        return std::nullopt;
    return nodes[i].entry;
}

template <bool foldCase>
int NameValueCls::removeEntry (std::string_view name)
{
    const KeyCode code = codeOfKey<foldCase> (name);
    std::string oldKey; // freed after the lock is released
    SpinWriteLock guard (lock);
    const std::size_t i = findNode<foldCase> (name, code);
    if (i == notFound)
        return 0;
    oldKey = eraseNode (i);
    return 1;
}

template <bool foldCase>
double NameValueCls::readValue (std::string_view name, bool metric, bool degrees, int32_t index) const
{
    const std::optional<Entry> entry = findEntry<foldCase> (name);
    return GetEntryValue (entry, metric, degrees, index);
}

// Inlined into each writer: the call of a separate function would cost a
// numbered write, the most frequent, a fifth of its time.
template <bool foldCase>
__attribute__ ((always_inline)) inline int NameValueCls::writeValue (std::string_view name, KeyCode code, bool metric,
                                                                    bool degrees, double value, int32_t index,
                                                                    uint8_t permission, int32_t unitType, uint8_t flags)
{
    int32_t id = 0;
    double stored = nan;
    {
        SpinWriteLock guard (lock);
        std::size_t i = findNode<foldCase> (name, code);
        if (i == notFound)
        {
            Entry fresh;
            fresh.unitType = unitType;
            i = insertNode<foldCase> (name, code, fresh);
        }

        Entry& entry = nodes[i].entry;
        if (entry.flags == 0)
            entry.flags = flags;

        stored = metric && degrees ? value : ToStoredUnits (value, entry.unitType, metric, degrees, index);
        if (entry.id == 0)
        {
            entry.value = stored;
            return 1;
        }
        id = entry.id;
    }

    // Called without the table's lock: the modal state may use this table.
    auto* lookup = writeLookup.load (std::memory_order_acquire);
    if (lookup == nullptr)
        return 0;
    return lookup->WriteValue (id, index, permission, stored);
}

bool NameValueCls::splitIndexed (std::string_view text, bool metric, bool degrees,
                                 std::string_view& name, int32_t& index) const
{
    // Split at '|' as the string lists do: each piece trimmed of CR, LF and TAB,
    // empty pieces dropped; exactly two pieces must remain.
    std::string_view pieces[2];
    int count = 0;
    for (std::size_t start = 0;;)
    {
        const std::size_t bar = text.find ('|', start);
        const std::string_view piece = trimSplitPiece (text.substr (start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (! piece.empty())
        {
            if (count == 2)
                return false;
            pieces[count++] = piece;
        }
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    if (count != 2)
        return false;

    const char first = pieces[1].front();
    const bool isName = first == '_' || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    // A number prefix counts even when text follows it ("2mm" is index 2).
    const double indexValue = isName ? readValue<true> (pieces[1], metric, degrees, -1)
                                     : parseNumber (pieces[1]);
    name = pieces[0];
    index = toIndex (indexValue);
    return true;
}

} // namespace Corvantix
