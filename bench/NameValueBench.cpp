// Lookups in a named-value table filled like the interpreter's: some 800 bound
// system names, the plain start values and a few hundred numbered parameters.
#include "core/NameValueCls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using Corvantix::NameValueCls;

/** Serves every bound id with a constant, as cheap as a lookup can be. */
class ConstantLookup : public NameValueCls::LookupCls
{
public:
    // The result depends on both arguments: id 20 with index 2 gives 22.
    double ReadValue (int32_t id, int32_t index) override { return id + index; }
    // Reports 1 and drops the value, so a later read of the id still gives id plus index.
    int WriteValue (int32_t, int32_t, uint8_t, double) override { return 1; }
};

// The table is given the address of lookup, so lookup has to stand before it: members are
// destroyed in reverse order, and the table is gone before the lookup is.
struct InterpreterLikeTable
{
    InterpreterLikeTable()
    {
        table.SetLookup (&lookup, &lookup);
        const char* families[] = { "_", "_machine_", "_probe_", "_tooloff_", "_workoff_", "_axisoff_",
                                   "_coordsys_", "_home1_", "_home2_", "_operator_", "_motorspu_",
                                   "_motorspeed_", "_motoracc_", "_motordec_", "_hw_motor_", "_hw_work_",
                                   "_prog_min_", "_prog_max_", "_prog_mintrav_", "_prog_maxtrav_",
                                   "_prog_minfeed_", "_prog_maxfeed_", "_selected_gcode_", "_coord_",
                                   "_home_swpos_", "_home_moveto_", "_tool_off_", "_tool_tc_",
                                   "_coordsystem_", "_point_", "_hw_dist_", "_home_order_", "_home_dir_" };
        const char* axes = "xyzabcuvw";
        // Ids run on from 1 without gaps: 33 families of ten names take 1 to 330, the numbered
        // settings 331 to 800 and the last two names 801 and 802.
        int32_t id = 1;
        for (const char* family : families)
        {
            // Nine axis names and then one name for the whole axis group: the second family binds
            // _machine_x as 11 and _machine_axis as 20.
            for (int a = 0; a < 9; ++a)
                table.Bind (std::string (family) + axes[a], id++, NameValueCls::unitLength);
            table.Bind (std::string (family) + "axis", id++, NameValueCls::unitAxis);
        }
        for (int i = 0; i < 470; ++i)
            table.Bind ("_setting_number_" + std::to_string (i), id++, NameValueCls::unitNone);
        table.Bind ("_tool_dia_num", id++, NameValueCls::unitLength);
        table.Bind ("_current_tool", id++, NameValueCls::unitNone);

        for (const char* plain : { "_start_firstline", "_start_lastline", "_start_loops", "_return" })
            table.SetValue (plain, true, true, 0.0, -1, 1, 0, 0);
        for (int i = 1; i <= 300; ++i)
            table.SetValue (std::to_string (i), true, true, i, -1, 1, 0, 0);
        // The loops below wrap their index with a mask of 63, which works because 64 is a power of
        // two: after 63 comes 64 & 63, which is 0. Another count needs another mask.
        for (int i = 0; i < 64; ++i)
            plainNames.push_back ("_user_depth_" + std::to_string (i));
        for (const auto& name : plainNames)
            table.SetValue (name, true, true, 1.0, -1, 1, 0, 0);
    }

    ConstantLookup lookup;
    NameValueCls table;
    std::vector<std::string> plainNames;
};

void BM_NameValueGetLowerCase (benchmark::State& state)
{
    InterpreterLikeTable t;
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (t.table.GetValue (t.plainNames[i], true, true, -1));
        i = (i + 1) & 63;
    }
}
BENCHMARK (BM_NameValueGetLowerCase);

void BM_NameValueGetMixedCase (benchmark::State& state)
{
    InterpreterLikeTable t;
    std::vector<std::string> names;
    // name is a copy, so plainNames keeps its lower-case spelling. Positions 1 and 6 hold the u
    // and the d: _user_depth_0 becomes _User_Depth_0, ahead of the loop so that the change is not
    // timed.
    for (auto name : t.plainNames)
    {
        name[1] = 'U';
        name[6] = 'D';
        names.push_back (name);
    }
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (t.table.GetValue (names[i], true, true, -1));
        i = (i + 1) & 63;
    }
}
BENCHMARK (BM_NameValueGetMixedCase);

void BM_NameValueGetByKeyNumbered (benchmark::State& state)
{
    InterpreterLikeTable t;
    for (auto _ : state)
        benchmark::DoNotOptimize (t.table.GetValueByKey ("127", true, true, -1));
}
BENCHMARK (BM_NameValueGetByKeyNumbered);

void BM_NameValueGetBoundInches (benchmark::State& state)
{
    InterpreterLikeTable t;
    // false asks for inches, and 2 is passed as the index of this bound name.
    for (auto _ : state)
        benchmark::DoNotOptimize (t.table.GetValue ("_machine_axis", false, true, 2));
}
BENCHMARK (BM_NameValueGetBoundInches);

void BM_NameValueGetIndexedByName (benchmark::State& state)
{
    InterpreterLikeTable t;
    // Both halves are bound names: the text after the bar names the value that serves as the
    // index.
    for (auto _ : state)
        benchmark::DoNotOptimize (t.table.GetValueIndexed ("_tool_dia_num|_current_tool", true, true));
}
BENCHMARK (BM_NameValueGetIndexedByName);

void BM_NameValueGetMissing (benchmark::State& state)
{
    InterpreterLikeTable t;
    // The constructor neither binds nor sets this name, so the search finds nothing.
    for (auto _ : state)
        benchmark::DoNotOptimize (t.table.GetValue ("_no_such_parameter", true, true, -1));
}
BENCHMARK (BM_NameValueGetMissing);

void BM_NameValueSetExisting (benchmark::State& state)
{
    InterpreterLikeTable t;
    std::size_t i = 0;
    double v = 0.0;
    for (auto _ : state)
    {
        // The constructor has already set these names, and v grows by 1 per pass, so existing
        // entries get new values.
        benchmark::DoNotOptimize (t.table.SetValue (t.plainNames[i], true, true, v, -1, 1, 0, 0));
        i = (i + 1) & 63;
        v += 1.0;
    }
}
BENCHMARK (BM_NameValueSetExisting);
} // namespace
