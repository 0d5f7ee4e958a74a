/*
 * Tests the name-value table through its public calls, with expected results written out by hand
 * or kept in a simple model beside the table. Most tests write and read through setStored and
 * getStored, which work in mm and degrees so that no conversion hides the stored number, while the
 * unit tests pass other caller units on purpose. Bound entries hold no value of their own, so
 * FakeLookup stands behind them and records each call for checking. Two long tests replay seeded
 * random operations against a std::map, and a threaded one checks that readers see whole values.
 */
#include "core/NameValueCls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Corvantix::NameValueCls;

// NaN is the table's mark for an unset or missing value. It compares unequal even to itself, so
// the tests check for it with std::isnan and not with EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = 3.141592653589793;

// Plain writes and reads in stored units, no index.
int setStored (NameValueCls& table, std::string_view name, double value, int32_t unitType = 0, uint8_t flags = 0)
{
    // The two true arguments say that the value is already in mm and degrees, so even an entry
    // with a unit type stores it unchanged. The -1 means no index and the 0 after it is the
    // permission. The result is 1 for a stored value and 0 for a refused one.
    return table.SetValue (name, true, true, value, -1, 0, unitType, flags);
}

double getStored (const NameValueCls& table, std::string_view name)
{
    // On a bound entry this goes to the read lookup with index -1. A missing name, an unset value
    // and a bound entry without a lookup all come back as NaN, so use Exists to tell a missing
    // name from the others.
    return table.GetValue (name, true, true, -1);
}

// Walks the whole table and collects the keys as stored. A set swallows repeats, so a key visited
// twice does not show here; compare GetCount as well, or check each insertion as the walk test
// does.
std::set<std::string> keysOf (const NameValueCls& table)
{
    std::set<std::string> keys;
    NameValueCls::Entry entry;
    std::string key;
    for (auto pos = table.GetFirst(); table.GetNext (pos, entry, key);)
        keys.insert (key);
    return keys;
}

/** Serves bound entries from a map by id and records what it is asked. */
class FakeLookup : public NameValueCls::LookupCls
{
public:
    // The arguments of one WriteValue call. The records stay in call order, so a test can match
    // them by position.
    struct Write
    {
        int32_t id;
        int32_t index;
        uint8_t permission;
        double value;
    };

    double ReadValue (int32_t id, int32_t index) override
    {
        // The index is recorded and the read counted before the id is looked up, so a read of an
        // unknown id leaves a trace too and can be told from no read at all.
        lastReadIndex = index;
        ++readCount;
        const auto it = values.find (id);
        return it == values.end() ? nan : it->second;
    }

    int WriteValue (int32_t id, int32_t index, uint8_t permission, double value) override
    {
        // Recorded before the id is checked, so a refused write also counts. The test of bound
        // entries relies on this: it expects two records although the second id is unknown to the
        // writer.
        writes.push_back ({ id, index, permission, value });
        const auto it = values.find (id);
        if (it == values.end())
            return 0;
        it->second = value;
        return 1;
    }

    std::map<int32_t, double> values;
    std::vector<Write> writes;
    // A start value that no test passes as an index. Finding it unchanged means that no read took
    // place, which -1 could not show because -1 is a real argument meaning no index.
    int32_t lastReadIndex = -100;
    int readCount = 0;
};

//==============================================================================
TEST (NameValueKeys, NamesAreCaseInsensitiveKeysAreExact)
{
    NameValueCls table;
    EXPECT_EQ (setStored (table, "_X", 5.0), 1);

    EXPECT_EQ (getStored (table, "_x"), 5.0);
    EXPECT_EQ (getStored (table, "_X"), 5.0);
    EXPECT_EQ (table.GetValueByKey ("_x", true, true, -1), 5.0);
    // SetValue folded the name to "_x" before storing it, while the ByKey calls compare the bytes
    // as given, so "_X" finds nothing here.
    EXPECT_TRUE (std::isnan (table.GetValueByKey ("_X", true, true, -1)));
    EXPECT_TRUE (table.Exists ("_X"));
    EXPECT_TRUE (table.ExistsByKey ("_x"));
    EXPECT_FALSE (table.ExistsByKey ("_X"));
    EXPECT_EQ (table.GetCount(), 1);
    EXPECT_EQ (keysOf (table), std::set<std::string> { "_x" });

    // A key written by key is kept as given, so only that key reaches it.
    EXPECT_EQ (table.SetValueByKey ("MiXed", true, true, 2.0, -1, 0, 0, 0), 1);
    EXPECT_EQ (table.GetValueByKey ("MiXed", true, true, -1), 2.0);
    // Both reads fold to the key "mixed", and the table holds "MiXed". An entry whose key has
    // capitals can therefore be reached and removed by key alone.
    EXPECT_TRUE (std::isnan (getStored (table, "MiXed")));
    EXPECT_TRUE (std::isnan (getStored (table, "mixed")));
    EXPECT_EQ (table.GetCount(), 2);

    // The removals follow the same split: by key "_X" matches nothing and answers 0, by name it
    // folds to "_x" and removes the entry. The next call answers 0 because the entry is gone.
    EXPECT_EQ (table.RemoveByKey ("_X"), 0);
    EXPECT_EQ (table.Remove ("_X"), 1);
    EXPECT_EQ (table.Remove ("_x"), 0);
    EXPECT_FALSE (table.Exists ("_x"));
    EXPECT_EQ (table.RemoveByKey ("MiXed"), 1);
    EXPECT_EQ (table.GetCount(), 0);
}

TEST (NameValueKeys, APreparedKeyWritesAsItsTextDoes)
{
    // Each key written through a prepared key into one table and by its text
    // into another, among entries that are there already: the tables must
    // hold the same entries in the same order, found by the same keys.
    const std::vector<std::string> keys = { "avalue", "zvalue", "_return", "0", "7", "0123", "9999", "10000",
                                            "", "a", "exactly8", "a_longer_name_of_many_words", "#1", "_a|1" };
    NameValueCls prepared, plain;
    for (NameValueCls* table : { &prepared, &plain })
    {
        // Two of the keys exist beforehand, one a name and one a number, so the first pass below
        // both overwrites entries and creates new ones. Both tables must get the same seed in the
        // same order, as the order of the walk is compared later.
        table->SetValueByKey ("avalue", true, true, -1.0, -1, 0, 0, 0);
        table->SetValueByKey ("7", true, true, -7.0, -1, 0, 0, 0);
    }

    double value = 0.5;
    for (int pass = 0; pass < 2; ++pass) // new entries, then the same ones again
    {
        for (const std::string& key : keys)
        {
            const NameValueCls::PreparedKey k (key);
            EXPECT_EQ (k.Text(), key);
            // Index 3 is a rotary axis and the caller's angles are radians, so the conversion runs
            // on this path too: a new entry such as "zvalue" stores 1.75 as about 100.27.
            EXPECT_EQ (prepared.SetValueByKey (k, true, false, value, 3, 0, NameValueCls::unitAxis, 0),
                       plain.SetValueByKey (key, true, false, value, 3, 0, NameValueCls::unitAxis, 0)) << key;
            // Each write gets a value of its own, so a write that landed in the wrong entry would
            // show as a wrong number.
            value += 1.25;
        }
    }

    ASSERT_EQ (prepared.GetCount(), plain.GetCount());
    NameValueCls::Entry a, b;
    std::string keyA, keyB;
    auto pa = prepared.GetFirst();
    auto pb = plain.GetFirst();
    // The plain table drives the loop. The assertion inside stops the test if the prepared table
    // ends early, and the check after the loop catches an entry too many.
    while (plain.GetNext (pb, b, keyB))
    {
        ASSERT_TRUE (prepared.GetNext (pa, a, keyA));
        EXPECT_EQ (keyA, keyB);
        EXPECT_EQ (a.value, b.value) << keyB;
        EXPECT_EQ (a.unitType, b.unitType) << keyB;
        // The walk reads the entries in their order, this call goes through the key search.
        // Checking both shows that an entry is not just present but can also be found.
        EXPECT_EQ (prepared.GetValueByKey (keyB, true, true, -1), b.value) << keyB;
    }
    EXPECT_FALSE (prepared.GetNext (pa, a, keyA));
    // The numbered keys are the numbered parameters either way.
    EXPECT_EQ (prepared.GetValueOfNumber (7, true, true, -1), plain.GetValueOfNumber (7, true, true, -1));
    EXPECT_EQ (prepared.GetValueOfNumber (9999, true, true, -1), plain.GetValueOfNumber (9999, true, true, -1));
}

TEST (NameValueKeys, OnlyAsciiLettersFoldInEveryPositionOfLongNames)
{
    // Every byte value at the start, inside the first word and in the tail of
    // a name: only A-Z may fold, so 256 names give 230 entries.
    NameValueCls table;
    // The name has 24 bytes with the tested byte at positions 0, 2, 12 and 23. Building it as a
    // std::string keeps its length, so byte 0 is tested like the others and does not end the name.
    auto nameFor = [] (int b) {
        const char c = static_cast<char> (b);
        return std::string (1, c) + "x" + c + "Long_Word" + c + "_and_more_" + c;
    };
    // A plain ASCII fold written out here, so that the expected key depends neither on the table's
    // own folding nor on the locale, as std::tolower would.
    auto lower = [] (std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char> (c + 32);
        return s;
    };

    for (int b = 0; b < 256; ++b)
        setStored (table, nameFor (b), b);

    EXPECT_EQ (table.GetCount(), 256 - 26);
    // Each name is read by its folded key and by its original text. For byte 65, 'A', both reach
    // the entry that byte 97, 'a', overwrote later, so both give 97; a byte such as 64 keeps its
    // own value.
    for (int b = 0; b < 256; ++b)
    {
        const bool upper = b >= 'A' && b <= 'Z';
        const double expected = upper ? b + 32 : b; // the small letter was written later
        EXPECT_EQ (table.GetValueByKey (lower (nameFor (b)), true, true, -1), expected) << "byte " << b;
        EXPECT_EQ (getStored (table, nameFor (b)), expected) << "byte " << b;
    }

    // UTF-8 letters are bytes from 0x80 up and do not fold: Ä and ä differ.
    setStored (table, "\xC3\x84", 1.0);
    setStored (table, "\xC3\xA4", 2.0);
    EXPECT_EQ (getStored (table, "\xC3\x84"), 1.0);
    EXPECT_EQ (getStored (table, "\xC3\xA4"), 2.0);
}

TEST (NameValueKeys, NamesOfEveryLengthFoundInAnyCase)
{
    // Lengths around the 8-byte words the keys are hashed and compared in.
    NameValueCls table;
    // The seed is fixed and the output of std::mt19937 is set by the standard, so the same names
    // are made on each run and a failure can be repeated.
    std::mt19937 random (7);
    std::vector<std::string> names;
    // Length 0 is included: the empty text is a valid name with an entry of its own. One name per
    // length makes the names distinct, which gives the 41 entries expected below.
    for (std::size_t length = 0; length <= 40; ++length)
    {
        std::string name;
        for (std::size_t i = 0; i < length; ++i)
            name += static_cast<char> ('a' + static_cast<int> (random() % 26));
        names.push_back (name);
        setStored (table, name, static_cast<double> (length));
    }
    ASSERT_EQ (table.GetCount(), 41);

    for (const auto& name : names)
    {
        std::string mixed = name;
        // The names consist of small letters, so taking 32 off a byte gives its capital. About
        // half of the letters change, at random places.
        for (char& c : mixed)
            if (random() % 2 == 0)
                c = static_cast<char> (c - 32);
        EXPECT_EQ (getStored (table, mixed), static_cast<double> (name.size())) << mixed;

        // A name that differs in its last byte only is another name.
        if (! name.empty())
        {
            // The table holds a single name of each length, so this changed copy cannot match
            // another entry by chance. It fails if the comparison leaves out the tail of a name.
            std::string other = name;
            other.back() = other.back() == 'a' ? 'b' : 'a';
            EXPECT_FALSE (table.Exists (other)) << other;
        }
    }
}

TEST (NameValueKeys, WideNamesAreConvertedToUtf8)
{
    NameValueCls table;
    // The wide sharp s becomes the two bytes C3 9F and the capital M is folded, so the entry must
    // be found under "_ma" followed by those bytes.
    EXPECT_EQ (table.SetValueW (L"_Ma\u00DF", true, true, 3.0, -1, 0, 0, 0), 1);
    EXPECT_EQ (table.GetValueByKey ("_ma\xC3\x9F", true, true, -1), 3.0);
    EXPECT_EQ (table.GetValueW (L"_MA\u00DF", true, true, -1), 3.0);

    setStored (table, "_tool", 2.0);
    setStored (table, "_len", 25.4, NameValueCls::unitAxis);
    // "_Tool" holds 2, so "_len" is read as axis 2, a linear one: 25.4 mm come back as 1 inch.
    EXPECT_EQ (table.GetValueIndexedW (L"_LEN|_Tool", false, true), 1.0);
    // The unit type passed here is 0, but the entry keeps the axis type it was created with. Axis
    // 0 is linear, so 2 inches are stored as 50.8 mm.
    EXPECT_EQ (table.SetValueIndexedW (L"_len|0", false, true, 2.0, -1, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ (getStored (table, "_len"), 50.8);
}

//==============================================================================
struct UnitCase
{
    int32_t unitType;
    bool metric;
    bool degrees;
    // This decides the conversion for the two axis types, 5 and 6. Type 1 ignores it, as the row
    // with index 3 shows.
    int32_t index;
    double callerValue; // in the caller's units
    double storedValue; // mm and degrees
};

// Each row is written in the caller's units and then read back in three ways: in the same units,
// in stored units, and from the entry that Find returned.
TEST (NameValueUnits, WritesConvertToStoredUnitsAndReadsBack)
{
    // A rate of 1 per degree is 180 / pi, about 57.3, per radian. Rates convert the opposite way
    // to the quantities themselves: 10 inches become 254 mm, but 25.4 per inch become 1 per mm.
    const double perRadianOfOnePerDegree = 180.0 / pi;
    const UnitCase cases[] = {
        { 0, false, false, 0, 10.0, 10.0 },
        { 1, false, true, -1, 10.0, 254.0 },
        { 1, true, false, -1, 10.0, 10.0 },
        { 1, false, false, 3, 10.0, 254.0 },
        { 2, false, true, -1, 25.4, 1.0 },
        { 2, true, true, -1, 25.4, 25.4 },
        { 3, true, false, -1, pi / 2, 90.0 },
        { 3, false, true, -1, 90.0, 90.0 },
        { 4, true, false, -1, perRadianOfOnePerDegree, 1.0 },
        { 4, false, true, -1, 1.0, 1.0 },
        // Axis types: linear indices 0 1 2 6 7 8, rotary 3 4 5, others neither.
        { 5, true, false, 3, pi / 2, 90.0 },
        { 5, false, true, 0, 1.0, 25.4 },
        { 5, false, true, 8, 1.0, 25.4 },
        { 5, false, false, -1, 1.0, 1.0 },
        { 5, false, false, 9, 1.0, 1.0 },
        { 5, false, true, 3, 7.0, 7.0 },
        { 5, true, false, 6, 7.0, 7.0 },
        { 5, false, false, 5, pi, 180.0 },
        { 6, false, true, 0, 25.4, 1.0 },
        { 6, true, false, 4, perRadianOfOnePerDegree, 1.0 },
        { 6, false, true, 5, 3.0, 3.0 },
        { 6, false, false, 2, 25.4, 1.0 },
        { 6, false, false, -1, 3.0, 3.0 },
        // Types outside 0 to 6 are never converted.
        { 9, false, false, 0, 3.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.unitType << " metric " << c.metric
                                         << " degrees " << c.degrees << " index " << c.index);
        // A new table for each row, because an entry keeps the unit type of its first write and
        // one row would otherwise decide the conversion of the next.
        NameValueCls table;
        EXPECT_EQ (table.SetValue ("_V", c.metric, c.degrees, c.callerValue, c.index, 0, c.unitType, 0), 1);

        const auto entry = table.Find ("_v");
        // An assertion and not an expectation, since the lines below dereference the optional.
        ASSERT_TRUE (entry.has_value());
        EXPECT_EQ (entry->unitType, c.unitType);
        EXPECT_DOUBLE_EQ (entry->value, c.storedValue);
        EXPECT_DOUBLE_EQ (table.GetValue ("_v", c.metric, c.degrees, c.index), c.callerValue);
        EXPECT_DOUBLE_EQ (table.GetValue ("_v", true, true, c.index), c.storedValue);
        // Converting an entry already in hand must agree with reading it by name, so a caller may
        // hold the entry and skip the search.
        EXPECT_DOUBLE_EQ (table.GetEntryValue (entry, c.metric, c.degrees, c.index), c.callerValue);
    }
}

// The lookup works in mm and degrees like the table's own entries. The table converts after
// reading from it and before writing to it, by the unit type given to Bind.
TEST (NameValueUnits, BoundEntriesConvertAroundTheLookup)
{
    NameValueCls table;
    FakeLookup lookup;
    table.SetLookup (&lookup, &lookup);
    lookup.values[1] = 254.0;
    ASSERT_EQ (table.Bind ("_x", 1, NameValueCls::unitLength), 1);

    EXPECT_DOUBLE_EQ (table.GetValue ("_X", false, true, -1), 10.0);
    EXPECT_DOUBLE_EQ (table.GetValue ("_x", true, true, -1), 254.0);

    // The unit type 0 in this call has no effect: the binding's length type applies, and the
    // lookup receives 25.4 for the caller's 1 inch.
    EXPECT_EQ (table.SetValue ("_x", false, true, 1.0, -1, 0, 0, 0), 1);
    ASSERT_EQ (lookup.writes.size(), 1u);
    EXPECT_DOUBLE_EQ (lookup.writes[0].value, 25.4);
}

//==============================================================================
TEST (NameValueWrite, UnitTypeAndFlagsAreFixedOnceSet)
{
    NameValueCls table;
    EXPECT_EQ (table.SetValue ("p", false, true, 10.0, -1, 0, NameValueCls::unitLength, 0), 1);
    EXPECT_EQ (table.Find ("p")->flags, 0);

    // A second write with another unit type keeps type 1 and converts by it.
    EXPECT_EQ (table.SetValue ("P", false, true, 1.0, -1, 0, NameValueCls::unitNone, 3), 1);
    // Had the new type been taken, the stored value would be 1.0. The 25.4 shows that the caller's
    // 1 was still read as an inch. The flags differ: they were 0, so the first non-zero value, 3,
    // is accepted.
    EXPECT_EQ (table.Find ("p")->unitType, NameValueCls::unitLength);
    EXPECT_DOUBLE_EQ (table.Find ("p")->value, 25.4);
    EXPECT_EQ (table.Find ("p")->flags, 3);

    // Non-zero flags are never changed by a write, and 0 never clears them.
    setStored (table, "p", 1.0, 0, 5);
    EXPECT_EQ (table.Find ("p")->flags, 3);
    setStored (table, "p", 1.0, 0, 0);
    EXPECT_EQ (table.Find ("p")->flags, 3);

    // Writing NaN makes a value unset again; the entry stays.
    setStored (table, "p", nan);
    EXPECT_TRUE (std::isnan (getStored (table, "p")));
    EXPECT_TRUE (table.Exists ("p"));
}

TEST (NameValueWrite, BoundEntriesGoThroughTheLookups)
{
    NameValueCls table;
    ASSERT_EQ (table.Bind ("_Motor", 7, NameValueCls::unitNone), 1);
    ASSERT_EQ (table.Bind ("_gone", 8, NameValueCls::unitNone), 1);

    // Without lookups: reads NaN, writes answer 0 and change nothing but the flags.
    EXPECT_TRUE (std::isnan (getStored (table, "_motor")));
    // The flags are set to 9 although the write itself answers 0, so a result of 0 does not mean
    // that the entry is untouched.
    EXPECT_EQ (table.SetValue ("_motor", true, true, 4.0, 2, 1, 0, 9), 0);
    EXPECT_TRUE (std::isnan (table.Find ("_motor")->value));
    EXPECT_EQ (table.Find ("_motor")->flags, 9);

    // Two separate objects, so that a read sent to the writer or a write sent to the reader would
    // show. Only the reader holds 12.5 for id 7, and its list of writes must stay empty.
    FakeLookup reader, writer;
    table.SetLookup (&reader, &writer);
    EXPECT_EQ (table.GetReadLookup(), &reader);
    EXPECT_EQ (table.GetWriteLookup(), &writer);
    reader.values[7] = 12.5;
    writer.values[7] = 0.0;

    EXPECT_EQ (table.GetValue ("_motor", true, true, 4), 12.5);
    EXPECT_EQ (reader.lastReadIndex, 4);
    EXPECT_TRUE (std::isnan (getStored (table, "_gone"))); // an id the lookup does not know

    // Index and permission pass through; the lookup's answer is the result.
    EXPECT_EQ (table.SetValue ("_MOTOR", true, true, 4.0, 2, 1, 0, 0), 1);
    // The writer has no id 8 and answers 0, and that 0 is passed on as the result. The call still
    // reaches the lookup, which is why two records are expected.
    EXPECT_EQ (table.SetValue ("_gone", true, true, 4.0, -1, 0, 0, 0), 0);
    ASSERT_EQ (writer.writes.size(), 2u);
    EXPECT_EQ (writer.writes[0].id, 7);
    EXPECT_EQ (writer.writes[0].index, 2);
    EXPECT_EQ (writer.writes[0].permission, 1);
    EXPECT_EQ (writer.writes[0].value, 4.0);
    EXPECT_EQ (writer.values[7], 4.0);
    EXPECT_EQ (writer.writes[1].id, 8);
    EXPECT_TRUE (reader.writes.empty());

    // The bound entry's own value is never used.
    EXPECT_TRUE (std::isnan (table.Find ("_motor")->value));

    // Removing the lookups leaves the binding in place. The entry reads as NaN again, so the table
    // kept no copy of the 12.5 or the 4.0 that went through it.
    table.SetLookup (nullptr, nullptr);
    EXPECT_TRUE (std::isnan (getStored (table, "_motor")));
}

TEST (NameValueWrite, BindCreatesOnlyNewBoundEntries)
{
    NameValueCls table;
    // An id of 0 is refused and creates nothing, because 0 is the id of a plain entry, as the last
    // part of this test shows.
    EXPECT_EQ (table.Bind ("_a", 0, 1), 0);
    EXPECT_FALSE (table.Exists ("_a"));

    EXPECT_EQ (table.Bind ("_A", 3, NameValueCls::unitAngle), 1);
    auto entry = table.FindByKey ("_a");
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->id, 3);
    EXPECT_EQ (entry->unitType, NameValueCls::unitAngle);
    EXPECT_EQ (entry->flags, 0);
    EXPECT_TRUE (std::isnan (entry->value));

    // Register keeps to the rule of Bind: a name that exists answers 0, and neither its id nor its
    // unit type is replaced.
    EXPECT_EQ (table.Register ("_a", 4, NameValueCls::unitNone), 0);
    EXPECT_EQ (table.Find ("_a")->id, 3);

    // A plain entry is not turned into a bound one.
    setStored (table, "_user", 2.0);
    EXPECT_EQ (table.Bind ("_USER", 5, 0), 0);
    EXPECT_EQ (table.Find ("_user")->id, 0);
    EXPECT_EQ (getStored (table, "_user"), 2.0);
    EXPECT_EQ (table.GetCount(), 2);
}

//==============================================================================
struct IndexedCase
{
    const char* text;
    bool reads;         // whether the bound entry is read at all
    // Compared just for texts that reach the lookup; the rows that expect no read carry a 0 here
    // that is not checked.
    int32_t index;      // the index the lookup sees
};

class NameValueIndexed : public testing::Test
{
protected:
    void SetUp() override
    {
        table.SetLookup (&lookup, &lookup);
        // 50.8 mm are exactly 2 inches, so the conversion tests can tell a converted read from an
        // unconverted one.
        lookup.values[5] = 50.8;
        table.Bind ("_work_axis", 5, NameValueCls::unitAxis);
        setStored (table, "_sel", 4.0);
        setStored (table, "_half", 2.5);
        // An entry that exists but has no value. As an index it must act like a missing name and
        // give -1.
        setStored (table, "_unset", nan);
    }

    NameValueCls table;
    FakeLookup lookup;
};

TEST_F (NameValueIndexed, IndexAfterTheBar)
{
    // The text is split at the bars and empty pieces are dropped. With a bar, exactly two pieces
    // must remain: "_work_axis||2" passes, "_work_axis|" leaves one and is refused. The index
    // rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3. An index without a usable
    // number becomes -1 and the entry is still read; a malformed text reads nothing.
    const IndexedCase cases[] = {
        { "_work_axis|2", true, 2 },
        { "_WORK_AXIS|2", true, 2 },
        { "_work_axis|_sel", true, 4 },
        { "_work_axis|_SEL", true, 4 },
        { "_work_axis|_half", true, 3 },
        { "_work_axis|_unset", true, -1 },
        { "_work_axis|_missing", true, -1 },
        { "_work_axis|nan", true, -1 },       // a letter first: a name, not a number
        { "_work_axis|2.5", true, 3 },
        { "_work_axis|-2.5", true, -3 },
        { "_work_axis|2.4", true, 2 },
        { "_work_axis|2mm", true, 2 },        // the number prefix counts
        { "_work_axis|0x10", true, 16 },
        { "_work_axis|-inf", true, -1 },
        { "_work_axis|1e20", true, -1 },      // no such index
        { "_work_axis|#", true, -1 },
        { "_work_axis||2", true, 2 },         // empty pieces are dropped
        { "_work_axis|\t2\r\n", true, 2 },    // CR, LF and TAB are trimmed
        { "\t_work_axis\n|2", true, 2 },
        { "_work_axis", true, -1 },
        { "_work_axis|", false, 0 },
        { "|2", false, 0 },
        { "_work_axis|2|3", false, 0 },
        { "_work_axis |2", false, 0 },        // spaces are part of the name
        { "", false, 0 },
        { "|", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The fixture's lookup is shared by all rows, so its records are reset for each one;
        // otherwise a row that expects no read would see the reads before it.
        lookup.readCount = 0;
        lookup.lastReadIndex = -100;
        const double value = table.GetValueIndexed (c.text, true, true);
        if (c.reads)
        {
            EXPECT_EQ (lookup.readCount, 1);
            EXPECT_EQ (lookup.lastReadIndex, c.index);
            EXPECT_EQ (value, 50.8);
        }
        else
        {
            EXPECT_EQ (lookup.readCount, 0);
            EXPECT_TRUE (std::isnan (value));
        }
    }
}

TEST_F (NameValueIndexed, IndexDrivesTheAxisConversion)
{
    // The index has two uses: it is passed to the lookup, and it selects linear or rotary for an
    // entry of an axis type. A wrong index would therefore give a wrong unit as well as a wrong
    // axis.
    EXPECT_DOUBLE_EQ (table.GetValueIndexed ("_work_axis|2", false, true), 2.0); // Z: inches
    EXPECT_DOUBLE_EQ (table.GetValueIndexed ("_work_axis|4", false, true), 50.8); // B: degrees stay
    EXPECT_DOUBLE_EQ (table.GetValueIndexed ("_work_axis", false, true), 50.8); // no index: no conversion
    EXPECT_DOUBLE_EQ (table.GetValueIndexed ("_work_axis|9", false, true), 50.8);
}

TEST_F (NameValueIndexed, WritesTakeTheIndexFromTheText)
{
    lookup.writes.clear();
    // The index 2 in the text wins over the 7 passed as an argument. It also makes the axis
    // linear, so 1 inch reaches the lookup as 25.4.
    EXPECT_EQ (table.SetValueIndexed ("_work_axis|2", false, true, 1.0, 7, 1, 0, 0), 1);
    EXPECT_EQ (table.SetValueIndexed ("_Work_Axis|_sel", true, true, 3.0, 7, 0, 0, 0), 1);
    EXPECT_EQ (table.SetValueIndexed ("_work_axis", true, true, 5.0, 7, 0, 0, 0), 1);
    ASSERT_EQ (lookup.writes.size(), 3u);
    EXPECT_EQ (lookup.writes[0].index, 2);
    EXPECT_DOUBLE_EQ (lookup.writes[0].value, 25.4);
    EXPECT_EQ (lookup.writes[0].permission, 1);
    EXPECT_EQ (lookup.writes[1].index, 4);
    EXPECT_EQ (lookup.writes[2].index, 7); // no bar: the caller's index

    // A malformed text writes nothing, not even a new entry.
    const int count = table.GetCount();
    EXPECT_EQ (table.SetValueIndexed ("_new|", true, true, 1.0, -1, 0, 0, 0), 0);
    // Three pieces are as malformed as one piece with a bar. The count taken before these calls
    // shows that the refusal comes before any entry is created.
    EXPECT_EQ (table.SetValueIndexed ("_new|1|2", true, true, 1.0, -1, 0, 0, 0), 0);
    EXPECT_EQ (table.GetCount(), count);
    EXPECT_EQ (lookup.writes.size(), 3u);

    // A new plain entry is created under the lower-cased first piece and
    // converted by its type at the text's index.
    EXPECT_EQ (table.SetValueIndexed ("_Len|0", false, true, 1.0, -1, 0, NameValueCls::unitAxis, 0), 1);
    EXPECT_DOUBLE_EQ (table.GetValueByKey ("_len", true, true, -1), 25.4);
    // The entry keeps its axis type, and the index is taken anew from each text. The same entry
    // held a length through index 0 and now takes an angle through index 3, with pi radians stored
    // as 180 degrees.
    EXPECT_EQ (table.SetValueIndexed ("_len|3", true, false, pi, -1, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ (table.GetValueByKey ("_len", true, true, -1), 180.0);
}

//==============================================================================
TEST (NameValueParamString, TextFromNumberedParameters)
{
    // The parameters are given as key and value, because some rows need keys such as "-1" or leave
    // a number out.
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, double>> params;
        int n;
        std::string expected;
    };
    // Parameter n holds the length and the numbers after it hold the character codes. Length and
    // codes are rounded half away from zero, so a length of 2.5 reads three codes and 65.5 gives
    // 66, "B". The low 8 bits of a code count: 321 is 256 + 65 and -191 is -256 + 65, both "A". In
    // the last row n + 1 would overflow an int, and the answer must be an empty text.
    const std::vector<Case> cases = {
        { "three codes", { { "100", 3 }, { "101", 65 }, { "102", 66 }, { "103", 67 } }, 100, "ABC" },
        { "code 0 ends", { { "100", 3 }, { "101", 65 }, { "102", 0 }, { "103", 67 } }, 100, "A" },
        { "missing is skipped", { { "100", 3 }, { "101", 65 }, { "103", 67 } }, 100, "AC" },
        { "unset is skipped", { { "100", 3 }, { "101", 65 }, { "102", nan }, { "103", 67 } }, 100, "AC" },
        { "infinite is skipped", { { "100", 2 }, { "101", HUGE_VAL }, { "102", 67 } }, 100, "C" },
        { "length 512", { { "100", 512 }, { "101", 65 } }, 100, "" },
        { "length 0", { { "100", 0 }, { "101", 65 } }, 100, "" },
        { "length rounds", { { "100", 2.5 }, { "101", 65 }, { "102", 66 }, { "103", 67 } }, 100, "ABC" },
        { "length 0.4", { { "100", 0.4 }, { "101", 65 } }, 100, "" },
        { "length NaN", { { "100", nan }, { "101", 65 } }, 100, "" },
        { "length missing", { { "101", 65 } }, 100, "" },
        { "n 0", { { "0", 1 }, { "1", 65 } }, 0, "" },
        { "n negative", { { "-1", 1 }, { "0", 65 } }, -1, "" },
        { "codes round half away", { { "7", 2 }, { "8", 65.5 }, { "9", 64.4 } }, 7, "B@" },
        { "low 8 bits", { { "7", 3 }, { "8", 321 }, { "9", -191 }, { "10", 256 + 'z' } }, 7, "AAz" },
        { "tiny code is 0", { { "7", 2 }, { "8", 0.4 }, { "9", 65 } }, 7, "" },
        { "last number", { { "2147483647", 2 } }, 2147483647, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        NameValueCls table;
        for (const auto& [key, value] : c.params)
            setStored (table, key, value);
        EXPECT_EQ (table.GetParamString (c.n), c.expected);
    }
}

// The text is built from the values held in the table itself. Bound entries are skipped without
// asking the lookup, and codes are taken in stored units.
TEST (NameValueParamString, ReadsStoredValuesWithoutBindingOrUnits)
{
    NameValueCls table;
    FakeLookup lookup;
    lookup.values[1] = 66;
    table.SetLookup (&lookup, &lookup);
    setStored (table, "100", 3);
    table.Bind ("101", 1, 0);                        // bound: own value NaN, skipped
    // 2.56 inches are stored as 65.024, which rounds to 65, the code of "A". In the caller's units
    // it would round to 3. The lookup offers 66 for the bound entry, so a "B" in the result would
    // mean that it had been asked.
    table.SetValue ("102", false, true, 2.56, -1, 0, NameValueCls::unitLength, 0); // stored 65.024
    setStored (table, "103", 67);
    EXPECT_EQ (table.GetParamString (100), "AC");
    EXPECT_EQ (lookup.readCount, 0);
}

//==============================================================================
TEST (NameValueCopy, CopyReplacesEntriesButNotLookups)
{
    NameValueCls source, target;
    FakeLookup lookup;
    source.SetLookup (&lookup, &lookup);
    setStored (source, "first", 1.0, NameValueCls::unitLength, 1);
    source.Bind ("_bound", 42, NameValueCls::unitPerAxis);
    setStored (source, "third", 3.0);
    setStored (target, "old", 9.0);

    // A null source answers 0 and leaves the target as it was. An empty source also answers 0 but
    // empties the target, as the end of this test shows, so the result alone does not tell the two
    // apart.
    EXPECT_EQ (target.CopyFrom (nullptr), 0);
    EXPECT_EQ (getStored (target, "old"), 9.0);

    EXPECT_EQ (target.CopyFrom (&source), 3);
    EXPECT_FALSE (target.Exists ("old"));
    // The source has lookups and the target has none. After the copy the bound entry is in the
    // target, but it cannot be read there until the target is given a lookup of its own.
    EXPECT_EQ (target.GetReadLookup(), nullptr);
    EXPECT_EQ (target.GetWriteLookup(), nullptr);

    // Same keys, fields and order.
    auto a = source.GetFirst();
    auto b = target.GetFirst();
    NameValueCls::Entry ea, eb;
    std::string ka, kb;
    int visited = 0;
    while (source.GetNext (a, ea, ka))
    {
        ASSERT_TRUE (target.GetNext (b, eb, kb));
        EXPECT_EQ (ka, kb);
        EXPECT_EQ (ea.id, eb.id);
        EXPECT_EQ (ea.unitType, eb.unitType);
        EXPECT_EQ (ea.flags, eb.flags);
        // The bound entry's value is NaN, and NaN is not equal to NaN. So the unset state is
        // compared first, and the numbers only where there is one.
        EXPECT_EQ (std::isnan (ea.value), std::isnan (eb.value));
        if (! std::isnan (ea.value))
        {
            EXPECT_EQ (ea.value, eb.value);
        }
        ++visited;
    }
    EXPECT_FALSE (target.GetNext (b, eb, kb));
    EXPECT_EQ (visited, 3);

    // The copy is independent of its source.
    setStored (source, "first", 5.0);
    source.Remove ("third");
    EXPECT_EQ (getStored (target, "first"), 1.0);
    EXPECT_EQ (getStored (target, "third"), 3.0);

    // Copying onto itself keeps everything.
    EXPECT_EQ (target.CopyFrom (&target), 3);
    EXPECT_EQ (getStored (target, "third"), 3.0);

    NameValueCls empty;
    EXPECT_EQ (target.CopyFrom (&empty), 0);
    EXPECT_EQ (target.GetCount(), 0);
}

TEST (NameValueWalk, VisitsEveryEntryOnce)
{
    NameValueCls table;
    NameValueCls::Entry entry;
    std::string key;
    auto none = table.GetFirst();
    EXPECT_TRUE (none.IsNone());
    // A position from an empty table can be passed to GetNext, which answers false at once. The
    // loops in these tests need no check of their own for an empty table.
    EXPECT_FALSE (table.GetNext (none, entry, key));

    std::map<std::string, double> expected;
    for (int i = 0; i < 50; ++i)
    {
        const std::string name = "P" + std::to_string (i);
        setStored (table, name, i, 0, static_cast<uint8_t> (i % 2));
        expected["p" + std::to_string (i)] = i;
    }
    // Leaves a gap among the entries, which the walk must pass over without stopping or repeating
    // a neighbour.
    table.Remove ("p7");
    expected.erase ("p7");

    std::map<std::string, double> seen;
    auto pos = table.GetFirst();
    EXPECT_FALSE (pos.IsNone());
    while (table.GetNext (pos, entry, key))
    {
        // emplace reports false if the key is already there, so an entry visited twice fails here,
        // while the comparison after the loop finds one that was left out.
        EXPECT_TRUE (seen.emplace (key, entry.value).second) << key;
        // The flags were set to i % 2 beside the value i, so this shows that both fields come from
        // the same entry.
        EXPECT_EQ (entry.flags, static_cast<uint8_t> (static_cast<int> (entry.value) % 2));
    }
    EXPECT_EQ (seen, expected);
    EXPECT_FALSE (table.GetNext (pos, entry, key));

    table.Clear();
    EXPECT_EQ (table.GetCount(), 0);
    EXPECT_TRUE (table.GetFirst().IsNone());
    EXPECT_FALSE (table.Exists ("p1"));
}

//==============================================================================
TEST (NameValueTable, MatchesAModelThroughGrowthAndRemovals)
{
    // Random writes, removals, binds and clears against a plain map; the small
    // pool of names keeps probe chains long and removals frequent.
    NameValueCls table;
    std::map<std::string, double> model;
    std::mt19937 random (12345);
    std::vector<std::string> pool;
    // 7919 and 1000 have no common factor, so the 400 numbers are all different, and so are the
    // names. The added letters spread the lengths: i = 1 gives "_n919q", and the tail grows up to
    // 22 letters.
    for (int i = 0; i < 400; ++i)
        pool.push_back ("_n" + std::to_string (i * 7919 % 1000) + std::string (static_cast<std::size_t> (i % 23), 'q'));

    // Turns about a third of the letters into capitals. The table must fold them back, while the
    // model is keyed by the plain small-letter name.
    auto randomCase = [&] (std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z' && random() % 3 == 0)
                c = static_cast<char> (c - 32);
        return s;
    };

    for (int step = 0; step < 40000; ++step)
    {
        const std::string& name = pool[random() % pool.size()];
        const unsigned op = random() % 100;
        // For 5000 steps 60 of 100 operations are writes and 37 removals, for the next 5000 it is
        // 30 and 67. The table thus fills and drains several times in one run.
        const int phase = (step / 5000) % 2; // alternately growing and shrinking
        if (op < (phase == 0 ? 60u : 30u))
        {
            // A bound entry (NaN in the model) has no write lookup and refuses.
            const auto known = model.find (name);
            // The model marks a bound entry with NaN. This is unambiguous, since the values
            // written in this loop are step numbers.
            const bool bound = known != model.end() && std::isnan (known->second);
            const double value = step;
            EXPECT_EQ (setStored (table, randomCase (name), value), bound ? 0 : 1);
            if (! bound)
                model[name] = value;
        }
        else if (op < 97)
        {
            EXPECT_EQ (table.Remove (randomCase (name)), model.erase (name) ? 1 : 0) << name;
        }
        else if (op < 99)
        {
            // The result is taken before the model changes, as the expected value asks whether the
            // name was known. emplace leaves a known name alone, just as Bind does.
            const int result = table.Bind (randomCase (name), 1, 0);
            EXPECT_EQ (result, model.count (name) ? 0 : 1);
            model.emplace (name, nan);
        }
        else if (step % 7 == 0)
        {
            table.Clear();
            model.clear();
        }
        else if (step % 7 == 1)
        {
            // Both ways of emptying are mixed into the run, so entries that survive in the index
            // but not in the list, or the reverse, would show in the steps that follow.
            table.Empty(); // as Clear, keeping the room: the index must be as empty as the entries
            model.clear();
        }

        // Checked after each step and as an assertion, so the run stops where table and model
        // first part. The full comparison walks everything and is made every 1000 steps.
        ASSERT_EQ (table.GetCount(), static_cast<int> (model.size())) << "step " << step;
        if (step % 1000 == 0)
        {
            std::set<std::string> modelKeys;
            for (const auto& [key, value] : model)
            {
                modelKeys.insert (key);
                const auto entry = table.FindByKey (key);
                ASSERT_TRUE (entry.has_value()) << key;
                if (std::isnan (value))
                {
                    EXPECT_NE (entry->id, 0);
                }
                else
                {
                    EXPECT_EQ (entry->value, value);
                }
            }
            EXPECT_EQ (keysOf (table), modelKeys);
        }
    }
}

//==============================================================================
TEST (NameValueThreads, ReadersWritersAndWalksRunTogether)
{
    // Writers change values, create and remove entries and clear the table
    // while readers look up, walk and copy; a reader sees each value either
    // unset or as some writer stored it, and nothing touches freed memory.
    NameValueCls table;
    NameValueCls other;
    constexpr int rounds = 4000;
    std::atomic<int> badValues { 0 };
    std::atomic<bool> stop { false };

    // The writer stores whole numbers from 0 to rounds - 1. A value mixed from two writes would
    // most likely fall outside the range or have a fraction, and NaN is allowed because entries
    // come and go.
    auto valid = [] (double v) { return std::isnan (v) || (v >= 0.0 && v < rounds && v == std::floor (v)); };

    std::thread writer ([&] {
        for (int r = 0; r < rounds; ++r)
        {
            for (int k = 0; k < 20; ++k)
                setStored (table, "_Param_" + std::to_string (k), r);
            setStored (table, "_temporary_entry_" + std::to_string (r % 50), r);
            // Removes the name written 25 rounds before: round 10 writes number 10, and round 35
            // removes it, as (35 + 25) % 50 is 10. Entries are thus created and removed throughout
            // the run.
            table.Remove ("_temporary_entry_" + std::to_string ((r + 25) % 50));
            if (r % 500 == 499)
                table.Clear();
        }
    });
    std::thread copier ([&] {
        while (! stop.load())
        {
            // Copying back can bring old values and removed names into the table again. The
            // readers can therefore check that a value is valid, but not that it is the latest.
            other.CopyFrom (&table);
            table.CopyFrom (&other); // the reverse direction at the same time cannot deadlock
            std::this_thread::yield();
        }
    });

    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back ([&] {
            while (! stop.load())
            {
                for (int k = 0; k < 20; ++k)
                    if (! valid (table.GetValue ("_PARAM_" + std::to_string (k), true, true, -1)))
                        ++badValues;
                // Reads two names in one call, the second as the index. The entries have no unit
                // type, so the index does not alter the value and the same check applies.
                if (! valid (table.GetValueIndexed ("_param_1|_param_2", true, true)))
                    ++badValues;

                NameValueCls::Entry entry;
                std::string key;
                // The table may change or be cleared between two steps of this walk. The test does
                // not ask that each entry be seen, just that what is seen has a proper key and
                // value.
                for (auto pos = table.GetFirst(); table.GetNext (pos, entry, key);)
                    if (! valid (entry.value) || (key.rfind ("_param_", 0) != 0 && key.rfind ("_temporary_entry_", 0) != 0))
                        ++badValues;
            }
        });

    // The writer ends by itself after its rounds; the copier and the readers run until stop is
    // set. So the writer is joined first, and all are joined before the locals they refer to are
    // destroyed.
    writer.join();
    stop.store (true);
    copier.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ (badValues.load(), 0);
}

// Holding a non-recursive lock while calling the lookup would hang this test or fail it, since
// both of the lookup's methods call back into the table.
TEST (NameValueThreads, LookupsMayUseTheirOwnTable)
{
    // The modal state reads and writes other names of its table while serving
    // a bound entry; the table must not hold its lock across the call.
    struct ReentrantLookup : NameValueCls::LookupCls
    {
        NameValueCls* table = nullptr;
        double ReadValue (int32_t, int32_t) override { return getStored (*table, "_base") + 1.0; }
        int WriteValue (int32_t, int32_t, uint8_t, double value) override
        {
            return setStored (*table, "_shadow", value);
        }
    };

    NameValueCls table;
    ReentrantLookup lookup;
    lookup.table = &table;
    table.SetLookup (&lookup, &lookup);
    table.Bind ("_live", 1, 0);
    setStored (table, "_base", 41.0);

    // 41 from "_base" plus 1 added by the lookup. The write below stores 7 in a new entry,
    // "_shadow", so the table also has to bear growing while it serves a bound entry.
    EXPECT_EQ (getStored (table, "_live"), 42.0);
    EXPECT_EQ (setStored (table, "_live", 7.0), 1);
    EXPECT_EQ (getStored (table, "_shadow"), 7.0);
}

TEST (NameValueTable, NumbersReadAsTheirKeysThroughGrowthRemovalsAndCopies)
{
    // Numbered keys are also indexed by number; reading by number must give
    // what the key gives, whatever the table went through. Keys of a leading
    // zero, of five digits and of names share the table without being numbers.
    NameValueCls table;
    std::map<std::string, double> model;
    std::mt19937 random (2024);
    // Chosen around the limits of the number index: 0 and 9999 are its ends, 10000 lies just
    // beyond, "00" and "07" are not the text of a number, and the rest are names or mixed texts.
    // The loop adds numbers spread over the range, such as 5838 for i = 2.
    std::vector<std::string> pool = { "0", "00", "07", "9999", "10000", "12345", "-1", "1a", "_n", "_return", "avalue" };
    for (int i = 0; i < 60; ++i)
        pool.push_back (std::to_string ((i * 7919) % 10000));

    auto checkAll = [&] (const NameValueCls& t, int step) {
        // An assertion in a lambda leaves the lambda only. The test itself goes on, so one
        // divergence may be reported again at later steps.
        ASSERT_EQ (t.GetCount(), static_cast<int> (model.size())) << "step " << step;
        // Numbers keep an index of their own: the walk still sees every entry once.
        std::set<std::string> modelKeys;
        for (const auto& entry : model)
            modelKeys.insert (entry.first);
        EXPECT_EQ (keysOf (t), modelKeys) << "step " << step;
        for (const std::string& key : pool)
        {
            const auto known = model.find (key);
            const double byKey = t.GetValueByKey (key, true, true, -1);
            EXPECT_EQ (t.FindByKey (key).has_value(), known != model.end()) << key << " step " << step;
            if (known != model.end() && ! std::isnan (known->second))
                EXPECT_EQ (byKey, known->second) << key << " step " << step;
            else
                EXPECT_TRUE (std::isnan (byKey)) << key << " step " << step;

            // Skips the keys that are no plain number, such as "-1", "1a" and "07"; "0" passes, as
            // it has a single digit. "10000" passes too and must still read alike by number and by
            // key.
            if (key.find_first_not_of ("0123456789") != std::string::npos || (key.size() > 1 && key[0] == '0'))
                continue;
            const double byNumber = t.GetValueOfNumber (std::stoi (key), true, true, -1);
            // The two reads are compared with each other, so NaN has to be handled apart: both
            // unset counts as equal, one unset does not.
            EXPECT_TRUE (byNumber == byKey || (std::isnan (byNumber) && std::isnan (byKey))) << key << " step " << step;
            // In inches and radians, where the entry's unit type converts the value.
            const double inchByKey = t.GetValueByKey (key, false, false, 1);
            const double inchByNumber = t.GetValueOfNumber (std::stoi (key), false, false, 1);
            EXPECT_TRUE (inchByNumber == inchByKey || (std::isnan (inchByNumber) && std::isnan (inchByKey))) << key << " step " << step;
        }
    };
    // A key that is the decimal text of a number is also written by that number.
    auto numberOf = [] (const std::string& key, int& n) {
        if (key.empty() || key.find_first_not_of ("-0123456789") != std::string::npos)
            return false;
        n = std::stoi (key);
        // The round trip decides. "07" becomes 7 and then "7", which differs, so it is written by
        // key alone; "-1" comes back unchanged and may be written by number.
        return std::to_string (n) == key;
    };

    for (int step = 0; step < 20000; ++step)
    {
        const std::string& key = pool[random() % pool.size()];
        const unsigned op = random() % 100;
        const int phase = (step / 2000) % 2; // alternately growing and shrinking
        if (op < (phase == 0 ? 60u : 25u))
        {
            const auto known = model.find (key);
            const bool bound = known != model.end() && std::isnan (known->second);
            // Some entries are lengths, which the inch reads convert.
            const int32_t unitType = step % 3 == 0 ? NameValueCls::unitLength : NameValueCls::unitNone;
            int n = 0;
            // Even steps write by number where the key allows it, the others by key. Both ways
            // create and overwrite the same entries, so neither may leave the other's index
            // behind. Values are passed in mm, so a length also stores the step number that the
            // model holds.
            if (step % 2 == 0 && numberOf (key, n))
                EXPECT_EQ (table.SetValueOfNumber (n, true, true, step, -1, 0, unitType, 0), bound ? 0 : 1) << key;
            else
                EXPECT_EQ (table.SetValueByKey (key, true, true, step, -1, 0, unitType, 0), bound ? 0 : 1) << key;
            if (! bound)
                model[key] = step;
        }
        else if (op < 96)
        {
            EXPECT_EQ (table.RemoveByKey (key), model.erase (key) ? 1 : 0) << key;
        }
        else if (op < 98)
        {
            EXPECT_EQ (table.Bind (key, 1, 0), model.count (key) ? 0 : 1);
            model.emplace (key, nan);
        }
        else if (op == 98)
        {
            NameValueCls copy;
            // An entry that the model does not know. If the copy kept it, the count in checkAll
            // would be one too high.
            copy.SetValueByKey ("4242", true, true, 1, -1, 0, 0, 0); // replaced by the copy
            copy.CopyFrom (&table);
            checkAll (copy, step);
            // Copies back, so the steps that follow run on a table whose entries and number index
            // were rebuilt by two copies.
            table.CopyFrom (&copy);
        }
        else if (step % 2 == 0)
        {
            table.Empty();
            model.clear();
        }
        else
        {
            table.Clear();
            model.clear();
        }

        if (step % 100 == 0)
            checkAll (table, step);
    }
    // The step -1 in a message marks this last check, made because the loop ends between two of
    // its regular ones.
    checkAll (table, -1);

    // Numbers outside the index read and write as their keys too.
    table.SetValueByKey ("123456", true, true, 6, -1, 0, 0, 0);
    EXPECT_EQ (table.GetValueOfNumber (123456, true, true, -1), 6);
    EXPECT_EQ (table.SetValueOfNumber (-7, true, true, 8, -1, 0, 0, 0), 1);
    EXPECT_EQ (table.GetValueByKey ("-7", true, true, -1), 8);
    // Writing by number converts like writing by key, also for a number beyond the index: 2 inches
    // are stored as 50.8 mm under the key "10001".
    EXPECT_EQ (table.SetValueOfNumber (10001, false, true, 2, -1, 0, NameValueCls::unitLength, 0), 1);
    EXPECT_EQ (table.GetValueByKey ("10001", true, true, -1), 2 * 25.4);
    EXPECT_TRUE (std::isnan (table.GetValueOfNumber (-1, true, true, -1)));
    EXPECT_TRUE (std::isnan (table.GetValueOfNumber (10000, true, true, -1)));
}
} // namespace
