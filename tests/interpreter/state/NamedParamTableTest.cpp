// Every row of the named-parameter registry: its entry in the store, its unit
// conversion in millimetre and inch mode, and what a write does with it (the
// round trip, the limits, refused values, the index range, the settings flag,
// the read-only answer).
#include "interpreter/state/NamedParamFixture.h"

#include "interpreter/state/NamedParamRegistry.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace Interpreter;

namespace
{
// NaN compares unequal to everything, itself included, so expectations about it have to go through
// Same or std::isnan.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// True for indices 0 to 2 and 6 to 8. The rotary axes 3 to 5 answer false, and so does -1, the
// value used for "no index".
bool IsLinearAxis (int32_t index)
{
    return (index >= 0 && index <= 2) || (index >= 6 && index <= 8);
}

/** Stored value (mm) divided by this is the value in inch mode. */
double InchFactor (int32_t unitType, int32_t index)
{
    // Types 1 and 2 are reciprocal: a length of 25.4 mm reads as 1 in inch mode, while 100 steps
    // per millimetre read as 100 / (1 / 25.4) = 2540 steps per inch. Types 5 and 6 are the same
    // pair decided per axis, so index 4 gives 1.0. The default also covers type 3, the angles,
    // which read alike in both modes.
    switch (unitType)
    {
        case 1: return 25.4;
        case 2: return 1.0 / 25.4;
        case 5: return IsLinearAxis (index) ? 25.4 : 1.0;
        case 6: return IsLinearAxis (index) ? 1.0 / 25.4 : 1.0;
        default: return 1.0;
    }
}

bool Same (double a, double b)
{
    // Two NaNs count as equal here, because an undefined value has to survive a comparison of
    // reads before and after a write.
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    // The exact test comes first because the difference of two equal infinities is NaN and would
    // fail the second part. The tolerance is relative, about 2.5e-8 at 25.4, so zero matches
    // nothing but zero.
    return a == b || std::fabs (a - b) <= 1e-9 * std::max (std::fabs (a), std::fabs (b));
}

bool IsIntegral (NamedParamLimitKind kind)
{
    // A kind added later falls into the default and is then held to unit type 0 by the
    // RegistryShape test. A new kind that keeps fractions has to be listed beside none and clamp.
    switch (kind)
    {
        case NamedParamLimitKind::none:
        case NamedParamLimitKind::clamp: return false;
        default: return true;
    }
}

/** A registered modal state in a busy world: a machine that reports distinct
    values, a started user interface, a tool 5 and a coordinate system 3. */
struct World
{
    World()
    {
        host.machine = &machine;
        host.started = true;
        host.uiReady = true;
        host.progress = 0.5;
        host.width = 1024;
        host.height = 600;
        host.cmdFull = 4;
        host.cmdFree = 5;
        host.cmdLevel = 1;
        host.lineNumber = 77;
        host.changeTool = 3;
        host.points = { POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9), POSITION (9, 8, 7, 6, 5, 4, 3, 2, 1) };
        host.selectedRow = 12;
        host.selectedPosition = POSITION (5, 6, 7, 8, 9, 10, 11, 12, 13);
        for (int k = 0; k < 10; ++k)
        {
            host.moveTo[k] = 100.0 + k;
            host.moveToFlag[k] = (k % 2) == 0;
        }
        host.program.size = 2048;
        host.program.totalLength = 1234.5;
        host.program.extentMin = POSITION (-1, -2, -3, -4, -5, -6, -7, -8, -9);
        host.program.extentMax = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
        host.program.minFeed = 100;
        host.program.maxFeed = 2000;

        // The providers and the settings record are attached before registration, and the
        // positions and tables are filled afterwards. The rows read live state, so values assigned
        // after RegisterSystemParameters still show up in Read.
        state.SetMachineStateProvider (&machine);
        state.SetHostInfo (&host);
        state.SetSettingsRecord (&settings);
        state.RegisterSystemParameters();
        state.programPos = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
        state.machinePos = POSITION (10, 20, 30, 40, 50, 60, 70, 80, 90);
        state.toolOffset = POSITION (0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 0);
        state.workOffset = POSITION (1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5);
        state.measurePos = VECTOR (3, 4, 5);
        state.measureSize = VECTOR (6, 7, 8);

        // Tool 5 and coordinate system 3 are the entries IndicesOf picks for the "_tool_" and
        // "_coordsystem_" rows. Changing a number here without changing it there would leave those
        // rows without an entry to write to.
        ToolEntry* tool = state.toolTable.Add (5);
        tool->comment = "Mill";
        tool->type = 1;
        tool->diameter = 6;
        tool->offset = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
        CoordSystemTableCls::Data* cs = state.coordSystemTable.Add (3);
        cs->offset = POSITION (10, 11, 12, 13, 14, 15, 16, 17, 18);
        cs->rotation = 30;

        auto& s = settings;
        for (int k = 0; k < 9; ++k)
        {
            s.motorStepsPerUnit[k] = 200 + k;
            s.motorMaxSpeed[k] = 50 + k;
            s.homeSwPos[k] = -5 - k;
        }
        s.cameraOffset1[0] = 10; s.cameraOffset1[1] = 20; s.cameraOffset1[2] = 0;
        s.cameraOffset2[0] = 12; s.cameraOffset2[1] = 24; s.cameraOffset2[2] = 100;
        s.jogSpeedDef = 12;
        s.probeSpeed = 150;
        s.speedSpindle = 24000;
    }

    double Read (const char* name, int32_t index, bool metric = true)
    {
        return state.parameters.GetValue (name, metric, true, index);
    }
    // The permission argument is the settings flag: with 0 a settings write is accepted but has no
    // effect. The result 1 means accepted, not stored, since refused and ignored values also
    // answer 1; read-only names answer 0.
    int Write (const char* name, double value, int32_t index, bool metric = true, uint8_t permission = 1)
    {
        return state.parameters.SetValue (name, metric, true, value, index, permission, 0, 0);
    }

    // The state holds pointers to these three objects, so they are declared before it. Members are
    // destroyed in reverse order, which means the state goes first and does not outlive what it
    // points to.
    SettingsStruct settings {};
    CorvantixTest::BusyMachine machine;
    CorvantixTest::FakeHostInfo host;
    ModalStateCls state;
};

/** The indices a row is tried with. */
std::vector<int32_t> IndicesOf (const NamedParamRow& row)
{
    switch (row.index)
    {
        case NamedParamIndex::axis:
            // The probe families have components only at the first axes.
            if (std::strcmp (row.name, "_probe_size_axis") == 0 || std::strcmp (row.name, "_probe_off_axis") == 0)
                return { 1 };
            // One linear and one rotary axis, so that unit types 5 and 6 go through both of their
            // conversions.
            return { 2, 4 };
        case NamedParamIndex::xyz: return { 1 };
        case NamedParamIndex::bit: return { 3 };
        case NamedParamIndex::aux: return { 2 };
        case NamedParamIndex::num:
            if (std::strncmp (row.name, "_tool_", 6) == 0) return { 5 };
            if (std::strncmp (row.name, "_coordsystem_", 13) == 0) return { 3 };
            return { 1 };
        case NamedParamIndex::none: break;
    }
    // Rows without an index are called with -1.
    return { -1 };
}

int32_t OutOfRange (NamedParamIndex kind)
{
    // The index just past the last axis (0 to 8) or the last x, y, z component (0 to 2), and one
    // beyond the range for the other two families. The caller skips none and num, so the default
    // is a filler value.
    switch (kind)
    {
        case NamedParamIndex::axis: return 9;
        case NamedParamIndex::xyz:  return 3;
        case NamedParamIndex::bit:  return 33;
        case NamedParamIndex::aux:  return 9;
        default: return -1000;
    }
}

/** Two different stored values that the limit takes unchanged. */
void TwoValues (const NamedParamRow& row, double& first, double& second)
{
    const NamedParamLimit& lim = row.limit;
    // Keeps v when it lies in the range and otherwise takes a point at the given fraction of it.
    // For the range 0 to 1, 2.5 becomes 0.3 and 7.25 becomes 0.6; for 5 to 10, 2.5 becomes 6.5 and
    // 7.25 stays.
    auto inside = [&] (double v, double fraction) { return v >= lim.lo && v <= lim.hi ? v : lim.lo + (lim.hi - lim.lo) * fraction; };
    switch (lim.kind)
    {
        case NamedParamLimitKind::none:        first = 2.5; second = 7.25; break;
        case NamedParamLimitKind::clamp:       first = inside (2.5, 0.3); second = inside (7.25, 0.6); break;
        case NamedParamLimitKind::flag:        first = 1; second = 0; break;
        case NamedParamLimitKind::truncate:    first = 7; second = -3; break;
        case NamedParamLimitKind::toolNumber:  first = 5; second = 12; break;
        case NamedParamLimitKind::intElse:
        case NamedParamLimitKind::intSaturate:
            // The fallbacks keep the two values apart in narrow ranges. For 0 to 1, first is 1,
            // and since hi equals it, second becomes 0. For -1 to 8 they are 0 and 8.
            first = lim.lo + 1 <= lim.hi ? lim.lo + 1 : lim.lo;
            second = lim.hi != first ? lim.hi : lim.lo;
            break;
        case NamedParamLimitKind::code:
        // Relies on such a row having at least two codes.
        case NamedParamLimitKind::code10:      first = lim.codes[0].value; second = lim.codes[1].value; break;
    }
    // Selecting a coordinate system refuses 0 with the answer 0, so its values are fixed here
    // whatever the limit kind suggested. System 3 has an entry in World and 4 has none; both can
    // be selected.
    if (std::strcmp (row.name, "_coordsys") == 0)
    {
        first = 3;
        second = 4;
    }
}

// Expects the row to hold a legal value already, as EveryRow leaves it. Writes are made in
// millimetre mode with the settings flag set, so the limits are compared in stored units.
void CheckLimits (World& w, const NamedParamRow& row, int32_t index)
{
    const NamedParamLimit& lim = row.limit;
    // The write still answers 1 when the limit changes the value, so the correction shows up in
    // the read alone.
    auto expectStored = [&] (double written, double expected)
    {
        SCOPED_TRACE ("written " + std::to_string (written));
        EXPECT_EQ (w.Write (row.name, written, index), 1);
        EXPECT_PRED2 (Same, w.Read (row.name, index), expected);
    };
    // The value is read first because the earlier checks leave different values behind. A refused
    // write answers 1 as well.
    auto expectUnchanged = [&] (double written)
    {
        SCOPED_TRACE ("refused " + std::to_string (written));
        const double before = w.Read (row.name, index);
        EXPECT_EQ (w.Write (row.name, written, index), 1);
        EXPECT_PRED2 (Same, w.Read (row.name, index), before);
    };

    switch (lim.kind)
    {
        // Returns before the NaN check at the end, because an unlimited row may take NaN as its
        // value.
        case NamedParamLimitKind::none:
            return;
        case NamedParamLimitKind::clamp:
            // Subtracting the magnitude as well as 1 lands below the limit whatever its sign: -10
            // is tried with -21 and 200 with -1. The upper side works the same way, 3000 with
            // 6001.
            expectStored (lim.lo - 1 - std::fabs (lim.lo), lim.lo);
            expectStored (lim.hi + 1 + std::fabs (lim.hi), lim.hi);
            // Infinity is limited like any large number; NaN is what gets refused.
            expectStored (-std::numeric_limits<double>::infinity(), lim.lo);
            break;
        case NamedParamLimitKind::flag:
            // Here lo is the threshold from which a value counts as set. With 1e-13, 5e-14 stores
            // 0 and 1e-13 itself stores 1. The write of -2 shows that the magnitude is tested, not
            // the sign.
            expectStored (lim.lo * 0.5, 0);
            expectStored (-2, 1);
            expectStored (lim.lo, 1);
            break;
        case NamedParamLimitKind::intElse:
            // A value outside the range is replaced by the row's fallback, not moved to the nearer
            // limit. With a range up to 8 and the fallback -1, 9.4 and 8.4 both store -1, while
            // 7.5 rounds to 8.
            expectStored (lim.lo - 1, lim.otherwise);
            expectStored (lim.hi + 0.4, lim.otherwise); // tested before rounding
            expectStored (lim.hi - 0.5, lim.hi);        // halves away from zero
            // Done for a negative lower limit alone: -1 + 0.5 = -0.5 rounds away from zero to -1,
            // whereas from 0 the value 0.5 would round up to 1.
            if (lim.lo < 0)
                expectStored (lim.lo + 0.5, lim.lo);
            break;
        case NamedParamLimitKind::intSaturate:
            // Unlike intElse, a value outside the range moves to the nearer limit.
            expectStored (lim.lo - 5, lim.lo);
            expectStored (lim.hi + 5, lim.hi);
            expectStored (lim.hi - 0.5, lim.hi);
            break;
        case NamedParamLimitKind::truncate:
            // The fraction is cut towards zero, where rounding would give -3. Values beyond 32
            // bits stop at the integer limits, since converting such a double directly is
            // undefined in C++.
            expectStored (-2.7, -2);
            expectStored (3e10, 2147483647.0);
            expectStored (-3e10, -2147483648.0);
            break;
        case NamedParamLimitKind::toolNumber:
            // Tool numbers run up to 999 and are tested after rounding: 999.6 becomes 1000 and is
            // refused, 4.6 becomes 5.
            expectUnchanged (-1);
            expectUnchanged (1000);
            expectUnchanged (999.6);
            expectStored (4.6, 5);
            break;
        case NamedParamLimitKind::code:
            for (int32_t k = 0; k < lim.codeCount; ++k)
                expectStored (lim.codes[k].value + 0.9, lim.codes[k].value); // truncated
            // Depends on 1 not being a code of a row of this kind.
            expectUnchanged (1);
            break;
        case NamedParamLimitKind::code10:
            // These codes are told apart by their tenths, so 0.04 more still matches while 0.1
            // more is another code. The refusal below needs the first code plus a tenth to be no
            // code of the same row.
            for (int32_t k = 0; k < lim.codeCount; ++k)
                expectStored (lim.codes[k].value + 0.04, lim.codes[k].value);
            expectUnchanged (lim.codes[0].value + 0.1);
            break;
    }
    expectUnchanged (notANumber);
}
}

//==============================================================================
TEST (NamedParamTable, RegistryShape)
{
    const NamedParamRow* rows = NamedParamRegistry::GetRows();
    // Fatal on failure, because the loops below index the rows by this count.
    ASSERT_EQ (NamedParamRegistry::GetCount(), 794);
    EXPECT_EQ (namedParamCount, 794);

    // Ids 1 to 796 in order, without 631 and 632.
    int32_t expected = 1;
    std::set<std::string> names;
    for (int k = 0; k < NamedParamRegistry::GetCount(); ++k)
    {
        // The gap is skipped before the comparison, so the row after id 630 has to carry 633. 796
        // ids less these two give the 794 rows.
        if (expected == 631)
            expected = 633;
        EXPECT_EQ (rows[k].id, expected) << rows[k].name;
        ++expected;

        const std::string name = rows[k].name;
        EXPECT_EQ (name[0], '_');
        for (char c : name)
            EXPECT_FALSE (c >= 'A' && c <= 'Z') << name;
        EXPECT_TRUE (names.insert (name).second) << name;
        // Comparing addresses, not contents, shows that both lookups return the table's own row.
        EXPECT_EQ (NamedParamRegistry::FindById (rows[k].id), rows + k);
        EXPECT_EQ (NamedParamRegistry::FindByName (name), rows + k);

        // Whole-number parameters carry no unit: converting them would make a
        // count, a code or a flag a fraction.
        if (IsIntegral (rows[k].limit.kind))
        {
            EXPECT_EQ (rows[k].unitType, 0) << name;
        }
    }
    EXPECT_EQ (NamedParamRegistry::FindById (631), nullptr);
    EXPECT_EQ (NamedParamRegistry::FindById (632), nullptr);
    EXPECT_EQ (NamedParamRegistry::FindById (797), nullptr);
    EXPECT_EQ (rows[NamedParamRegistry::GetCount() - 1].id, 796);

    // The sixteen-character probe height name, and no longer form.
    EXPECT_EQ (std::strlen (NamedParamRegistry::FindById (NamedParamId::probe_safeheigh)->name), 16u);
    EXPECT_EQ (NamedParamRegistry::FindByName ("_probe_safeheight"), nullptr);
}

TEST (NamedParamTable, UnitTypesThatBreakTheirFamilies)
{
    struct Case { const char* name; int32_t unit; };
    // Members of one family may convert differently: "_motorspu_x" has type 2, its rotary sister
    // "_motorspu_a" has 0, and the indexed "_motorspu_axis" has 6 so that the index decides.
    const Case cases[] = {
        { "_x", 1 }, { "_a", 3 }, { "_work_axis", 5 }, { "_machine_c", 3 },
        { "_motorspu_x", 2 }, { "_motorspu_a", 0 }, { "_motorspu_b", 0 }, { "_motorspu_c", 0 },
        { "_motorspu_u", 2 }, { "_motorspu_axis", 6 },
        { "_hw_dist_a", 0 }, { "_hw_dist_abc", 0 }, { "_hw_dist_xyz", 1 }, { "_hw_dist_uvw", 1 }, { "_hw_dist_axis", 5 },
        { "_gantrysquare_move_u", 1 }, { "_gantrysquare_move_v", 1 },
        { "_spindlespeed", 0 }, { "_feedspeed", 1 },
        { "_axisscale_i", 0 }, { "_axisscale_kuvw", 0 }, { "_axisscale_x", 1 }, { "_axisscale_w", 1 },
        { "_axisrot_ang", 3 }, { "_coordsys_rot", 3 }, { "_measure_rot", 3 }, { "_coord_rot", 3 },
        { "_motoroutputorder_axis", 0 }, { "_limitpin_n_axis", 0 }, { "_home_dir_axis", 0 },
        { "_probe_size_axis", 5 }, { "_probe_off_axis", 5 }, { "_tool_so_z_num", 1 },
        { "_home_swpos_b", 3 }, { "_prog_maxfeed_c", 3 }, { "_tool_off_b_num", 3 },
        // A speed in revolutions per minute and a flag carry no length unit.
        { "_speed_spindle", 0 }, { "_workoff_useprobe", 0 },
    };
    for (const Case& c : cases)
    {
        const NamedParamRow* row = NamedParamRegistry::FindByName (c.name);
        ASSERT_NE (row, nullptr) << c.name;
        EXPECT_EQ (row->unitType, c.unit) << c.name;
    }
}

TEST (NamedParamTable, EveryRow)
{
    const NamedParamRow* rows = NamedParamRegistry::GetRows();
    for (int k = 0; k < NamedParamRegistry::GetCount(); ++k)
    {
        const NamedParamRow& row = rows[k];
        SCOPED_TRACE (row.name);
        // A fresh world per row keeps the writes of one row from changing what the next one reads.
        World w;

        // Registered as a bound entry with its id and unit type; a second
        // registration of the name changes nothing.
        const auto entry = w.state.parameters.Find (row.name);
        ASSERT_TRUE (entry.has_value());
        EXPECT_EQ (entry->id, row.id);
        EXPECT_EQ (entry->unitType, row.unitType);
        EXPECT_EQ (w.state.parameters.Register (row.name, 9999, 0), 0);

        std::string upper = row.name;
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values other than EOF.
        for (char& c : upper)
            c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));

        for (const int32_t index : IndicesOf (row))
        {
            SCOPED_TRACE ("index " + std::to_string (index));
            const double factor = InchFactor (row.unitType, index);

            // Reading: the same value in both letter cases; inch mode divides by the unit.
            const double mm = w.Read (row.name, index);
            EXPECT_PRED2 (Same, w.Read (upper.c_str(), index), mm);
            EXPECT_PRED2 (Same, w.Read (row.name, index, false), mm / factor);

            if (row.access == NamedParamAccess::readOnly)
            {
                EXPECT_EQ (w.Write (row.name, 1.0, index), 0);
                EXPECT_EQ (w.Write (row.name, 1.0, index, true, 0), 0);
                EXPECT_PRED2 (Same, w.Read (row.name, index), mm);
                // Leaves the index loop alone; the out-of-range checks further down still run for
                // read-only rows.
                continue;
            }

            double first = 0, second = 0;
            TwoValues (row, first, second);

            // Round trips in millimetres and, converted by the unit, in inches.
            EXPECT_EQ (w.Write (row.name, first, index), 1);
            EXPECT_PRED2 (Same, w.Read (row.name, index), first);
            // Writes the second value so that a conversion that stored nothing would still show
            // the first. For a length, 7.25 mm goes in as about 0.2854 and has to come back as
            // 7.25.
            EXPECT_EQ (w.Write (row.name, second / factor, index, false), 1);
            EXPECT_PRED2 (Same, w.Read (row.name, index), second);
            EXPECT_PRED2 (Same, w.Read (row.name, index, false), second / factor);

            // Without the settings flag a settings write is accepted and ignored;
            // a modal-state write takes effect.
            EXPECT_EQ (w.Write (row.name, first, index, true, 0), 1);
            // The inch write left second in place, so a settings row still shows it, while a
            // modal-state row now holds first.
            EXPECT_PRED2 (Same, w.Read (row.name, index), row.access == NamedParamAccess::settings ? second : first);

            // This row answers 0 to a bad number where the others answer 1, so CheckLimits does
            // not apply to it.
            if (std::strcmp (row.name, "_coordsys") == 0)
            {
                EXPECT_EQ (w.Write (row.name, 0, index), 0);
                EXPECT_EQ (w.Write (row.name, notANumber, index), 0);
                continue;
            }
            CheckLimits (w, row, index);
        }

        // An index outside the family's range reads NaN and writes nothing.
        if (row.index != NamedParamIndex::none && row.index != NamedParamIndex::num)
        {
            const int32_t bad = OutOfRange (row.index);
            const int32_t good = IndicesOf (row)[0];
            EXPECT_TRUE (std::isnan (w.Read (row.name, bad)));
            // An indexed family called without an index has no value to answer.
            EXPECT_TRUE (std::isnan (w.Read (row.name, -1)));
            const double before = w.Read (row.name, good);
            EXPECT_EQ (w.Write (row.name, 3.0, bad), row.access == NamedParamAccess::readOnly ? 0 : 1);
            EXPECT_PRED2 (Same, w.Read (row.name, good), before);
        }
    }
}
