#pragma once

#include "core/SpinRWLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvantix
{

/** The store behind every named and numbered parameter: a table from a
    case-insensitive name to a numeric value.

    An entry either keeps its value itself or is bound to a numeric id; a bound
    entry is read and written through the table's LookupCls objects, which serve
    live values (modal state, machine state, settings). Every entry carries a
    unit type so that callers working in inches or radians read and write values
    that the table keeps in millimetres and degrees.

    Names are lower-cased (ASCII letters only) before every lookup; the ByKey
    operations take a key that is already lower-case and use it as it is.

    The table is shared between the interpreter thread and the threads of panels,
    scripts and the C API, so every operation holds the table's own reader/writer
    lock for its duration. Nothing that points into the table leaves it: lookups
    hand out copies of entries, and the lookup objects are called after the lock
    is released, so they may use this table themselves. */
class NameValueCls
{
public:
    /** Unit types of an entry. Stored values are millimetres and degrees; a
        caller's metric flag false means inches, its degrees flag false radians.
        Types 5 and 6 depend on the caller's index: 0, 1, 2, 6, 7, 8 (X, Y, Z,
        U, V, W) are linear, 3, 4, 5 (A, B, C) rotary, anything else neither. */
    enum UnitType : int32_t
    {
        unitNone = 0,              ///< no conversion
        unitLength = 1,            ///< mm / inch
        unitPerLength = 2,         ///< per mm / per inch (steps per unit)
        unitAngle = 3,             ///< degrees / radians
        unitPerAngle = 4,          ///< per degree / per radian
        unitAxis = 5,              ///< length on a linear index, angle on a rotary index
        unitPerAxis = 6            ///< per length on a linear index, per angle on a rotary index
    };

    /** One entry of the table. Operations that give entries out give copies. */
    struct Entry
    {
        /** Stored value (mm, degrees); NaN means unset. Not used while bound. */
        double value = std::numeric_limits<double>::quiet_NaN();
        /** 0: the entry keeps its value; otherwise the id the lookups serve. */
        int32_t id = 0;
        /** One of UnitType, fixed when the entry is created. */
        int32_t unitType = unitNone;
        /** Non-zero marks the entry as persistent; once set, writes never change it. */
        uint8_t flags = 0;
    };

    /** The source of the values of bound entries. Implemented by the
        interpreter's modal state; the table does not own it. */
    class LookupCls
    {
    public:
        /** The value for id and index in stored units; NaN for an unknown id. */
        virtual double ReadValue (int32_t id, int32_t index) = 0;
        /** Writes a value in stored units; 1 when the id was handled, 0 when unknown.
            The permission byte is the writer's, passed through unchanged. */
        virtual int WriteValue (int32_t id, int32_t index, uint8_t permission, double value) = 0;

    protected:
        // Never deleted through this interface.
        ~LookupCls() = default;
    };

    /** Where a walk over the entries stands (GetFirst, GetNext). */
    class Position
    {
    public:
        /** A position at no entry. */
        Position() = default;
        bool IsNone() const noexcept { return next == none; }

    private:
        friend class NameValueCls;
        static constexpr std::size_t none = ~std::size_t {};
        explicit Position (std::size_t n) noexcept : next (n) {}
        std::size_t next = none;
    };

    /** A key whose way of lookup is worked out once, for a key a caller
        writes again and again (the argument names of every call, a return
        value). The text must be a key already (no upper-case letter) and
        outlive the object. Writing through it is SetValueByKey of its text. */
    class PreparedKey
    {
    public:
        explicit PreparedKey (std::string_view key) noexcept;
        std::string_view Text() const noexcept { return key; }

    private:
        friend class NameValueCls;
        std::string_view key;
        int32_t number;
        uint32_t hash;
    };

    NameValueCls();
    virtual ~NameValueCls();

    NameValueCls (const NameValueCls&) = delete;
    NameValueCls& operator= (const NameValueCls&) = delete;

    //==============================================================================
    /** Installs the objects that serve bound entries (either may be null). */
    void SetLookup (LookupCls* readLookup, LookupCls* writeLookup);
    LookupCls* GetReadLookup() const;
    LookupCls* GetWriteLookup() const;

    //==============================================================================
    /** Destroys every entry. */
    void Clear();
    /** Destroys every entry as Clear does but keeps the room the table had,
        for a table that is filled again at once (a call frame's locals). */
    void Empty();
    int GetCount() const;

    /** A copy of the entry of the lower-cased name; none when there is none. */
    std::optional<Entry> Find (std::string_view name) const;
    std::optional<Entry> FindByKey (std::string_view key) const;
    bool Exists (std::string_view name) const;
    bool ExistsByKey (std::string_view key) const;
    /** The same as ExistsByKey. */
    bool HasKey (std::string_view key) const { return ExistsByKey (key); }

    /** Erases the entry of the lower-cased name; 1 if one was erased, else 0. */
    int Remove (std::string_view name);
    int RemoveByKey (std::string_view key);

    /** Creates an entry bound to id (value NaN, flags 0) under the lower-cased
        name; 1 when created, 0 without any change for id 0 or an existing name. */
    int Bind (std::string_view name, int32_t id, int32_t unitType);
    /** The same as Bind. */
    int Register (std::string_view name, int32_t id, int32_t unitType) { return Bind (name, id, unitType); }

    //==============================================================================
    // Reading. metric false: the caller works in inches; degrees false: in
    // radians. index is the caller's index (-1 for none). An unknown name, a
    // bound entry without a read lookup and an id the lookup does not know read NaN.

    /** The value of an entry (as given by Find) in the caller's units; NaN for none. */
    double GetEntryValue (const Entry* entry, bool metric, bool degrees, int32_t index) const;
    double GetEntryValue (const std::optional<Entry>& entry, bool metric, bool degrees, int32_t index) const;

    double GetValue (std::string_view name, bool metric, bool degrees, int32_t index) const;
    /** GetValue of the name converted to UTF-8. */
    double GetValueW (const std::wstring& name, bool metric, bool degrees, int32_t index) const;
    double GetValueByKey (std::string_view key, bool metric, bool degrees, int32_t index) const;
    /** GetValueByKey of the decimal digits of n (n >= 0, as written without
        a leading zero): the numbered parameters, read without a key. */
    double GetValueOfNumber (int32_t n, bool metric, bool degrees, int32_t index) const;

    /** Reads a name that may carry an index after a vertical bar: "name|2", or
        "name|other" which takes the index from the value of other. A text that
        does not split into exactly two non-empty pieces reads NaN. */
    double GetValueIndexed (std::string_view text, bool metric, bool degrees) const;
    double GetValueIndexedW (const std::wstring& text, bool metric, bool degrees) const;

    //==============================================================================
    // Writing. A missing name is created as a plain entry with value NaN and the
    // given unitType (an existing entry keeps its own); flags are stored only
    // while the entry's flags are 0. The value is converted from the caller's
    // units to stored units. A plain entry stores it and answers 1; a bound entry
    // hands it with index and permission to the write lookup and answers what
    // that answers (0 without a write lookup).

    int SetValue (std::string_view name, bool metric, bool degrees, double value,
                  int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);
    int SetValueW (const std::wstring& name, bool metric, bool degrees, double value,
                   int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);
    int SetValueByKey (std::string_view key, bool metric, bool degrees, double value,
                       int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);
    int SetValueByKey (const PreparedKey& key, bool metric, bool degrees, double value,
                       int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);
    /** SetValueByKey of the decimal digits of n: the numbered parameters,
        written without reading their number back from a key. */
    int SetValueOfNumber (int32_t n, bool metric, bool degrees, double value,
                          int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);

    /** Writes a name that may carry an index after a vertical bar (see
        GetValueIndexed); with an index in the text, the index argument is not
        used. A malformed text writes nothing and answers 0. */
    int SetValueIndexed (std::string_view text, bool metric, bool degrees, double value,
                         int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);
    int SetValueIndexedW (const std::wstring& text, bool metric, bool degrees, double value,
                          int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);

    //==============================================================================
    /** Replaces all entries by copies of other's (keys and all fields, in other's
        order; the lookups are not copied). Answers the number copied; 0 and no
        change for null. */
    int CopyFrom (const NameValueCls* other);

    /** A position at the first entry; none when the table is empty. */
    Position GetFirst() const;
    /** Copies the entry at position and its key and advances; false at the end.
        Entries added or removed during a walk may be missed or seen twice, but a
        walk never touches freed memory. */
    bool GetNext (Position& position, Entry& entry, std::string& name) const;

    /** The text kept in numbered parameters from n on: parameter n holds the
        length (1 to 511), the parameters after it one character code each, a
        code 0 ends the text and a missing parameter is skipped. Stored values are
        read directly (no binding, no unit conversion). Empty for n <= 0 or a bad
        length. */
    std::string GetParamString (int n) const;

    //==============================================================================
    /** Converts a stored value (mm, degrees) into the caller's units. */
    static double ToCallerUnits (double stored, int32_t unitType, bool metric, bool degrees, int32_t index) noexcept;
    /** Converts a value in the caller's units into stored units (the exact inverse). */
    static double ToStoredUnits (double value, int32_t unitType, bool metric, bool degrees, int32_t index) noexcept;

private:
    struct Node
    {
        Node() = default;
        Node (std::string_view k, const Entry& e, uint32_t h) : key (k), entry (e), hash (h) {}

        std::string key;
        Entry entry;
        uint32_t hash = 0;
    };

    /** One cell of the open-addressing index: the key's hash and the node
        number plus one (0 for an empty cell). */
    struct Slot
    {
        uint32_t hash = 0;
        uint32_t node = 0;
    };

    static constexpr std::size_t notFound = ~std::size_t {};
    /** Keys of the numbers below this are indexed by number as well. */
    static constexpr int32_t numberedLimit = 10000;

    /** The number of a key of decimal digits without a leading zero below numberedLimit, else -1. */
    static int32_t numberOfKey (std::string_view key) noexcept;
    /** Makes room in numbered for number n. */
    void growNumbered (std::size_t n);
    static std::vector<uint32_t> buildNumbered (const std::vector<Node>& nodes);

    /** How a key is found: by its number (numberOfKey) or, for -1, by its hash. */
    struct KeyCode
    {
        int32_t number;
        uint32_t hash;
    };

    template <bool foldCase> static uint32_t hashKey (std::string_view name) noexcept;
    template <bool foldCase> static KeyCode codeOfKey (std::string_view name) noexcept;
    template <bool foldCase> std::size_t findNode (std::string_view name, KeyCode code) const noexcept;
    /** The node of a numbered key (numberOfKey >= 0). Inline: every read of
        a numbered parameter and every write of a call's argument asks. */
    std::size_t findNumbered (int32_t number) const noexcept
    {
        const auto n = static_cast<std::size_t> (number);
        return n < numbered.size() && numbered[n] != 0 ? numbered[n] - 1 : notFound;
    }
    /** The node of a key that is not numbered, through the slots. */
    template <bool foldCase> std::size_t findNamed (std::string_view name, uint32_t hash) const noexcept;
    std::size_t findSlotOfNode (std::size_t nodeIndex) const noexcept;
    void eraseSlotOfNode (std::size_t nodeIndex) noexcept;
    /** Adds the key (lower-cased when foldCase) as a new node; code is its
        codeOfKey: a numbered key goes into numbered only. */
    template <bool foldCase> std::size_t insertNode (std::string_view key, KeyCode code, const Entry& entry);
    /** Erases the node; gives its key, to be freed after the lock is released. */
    std::string eraseNode (std::size_t nodeIndex);
    static std::vector<Slot> buildSlots (const std::vector<Node>& nodes);

    template <bool foldCase> std::optional<Entry> findEntry (std::string_view name) const;
    template <bool foldCase> int removeEntry (std::string_view name);
    template <bool foldCase> double readValue (std::string_view name, bool metric, bool degrees, int32_t index) const;
    /** Writes the entry of name, whose codeOfKey is code. */
    template <bool foldCase> int writeValue (std::string_view name, KeyCode code, bool metric, bool degrees, double value,
                                             int32_t index, uint8_t permission, int32_t unitType, uint8_t flags);
    bool splitIndexed (std::string_view text, bool metric, bool degrees,
                       std::string_view& name, int32_t& index) const;

    // The entries in insertion order (a removal moves the last entry into the
    // gap) and the index over those that are not numbered; both guarded by lock.
    std::vector<Node> nodes;
    std::vector<Slot> slots;
    // The numbered keys ("0" to "9999") by number, node number plus one (0
    // for none), grown on demand; these keys have no slot. The interpreter
    // reads #1 on almost every line of a subroutine and a call writes its
    // arguments, and a number needs neither a hash nor a compare.
    std::vector<uint32_t> numbered;
    std::atomic<LookupCls*> readLookup { nullptr };
    std::atomic<LookupCls*> writeLookup { nullptr };
    mutable SpinRWLock lock;
};

} // namespace Corvantix
