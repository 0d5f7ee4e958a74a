// Writing named system parameters: what each write changes, how values are
// limited, what is refused, and that the modal state stays consistent.
#include "interpreter/state/NamedParamFixture.h"
#include "interpreter/state/NamedParamRegistry.h"

#include <cmath>

using namespace Interpreter;
using CorvantixTest::NamedParamTest;

namespace
{
using WriteNamedParam = NamedParamTest;

bool SamePosition (const POSITION& a, const POSITION& b)
{
    return a.IsEqual (b);
}
}

TEST_F (WriteNamedParam, ReadOnlyNamesAnswerZero)
{
    state.programPos.SetX (4);
    // Both letter cases reach the same row, and the position checked below stays at 4.
    EXPECT_EQ (Write ("_x", 1), 0);
    EXPECT_EQ (Write ("_X", 1), 0);
    EXPECT_EQ (state.programPos.Get (0), 4);
    EXPECT_EQ (Write ("_hw_speed", 1), 0);
    EXPECT_EQ (Write ("_motion", 0), 0);
    EXPECT_EQ (Write ("_trans_a0", 2), 0);
    // Going in by id skips the name lookup, so ids without a row have to be caught here as well:
    // zero, the gap at 631 and one past the end. Reading such an id gives NaN.
    EXPECT_EQ (state.WriteValue (0, -1, 1, 1), 0);
    EXPECT_EQ (state.WriteValue (631, -1, 1, 1), 0);
    EXPECT_EQ (state.WriteValue (797, -1, 1, 1), 0);
    EXPECT_TRUE (std::isnan (state.ReadValue (631, -1)));
    EXPECT_TRUE (std::isnan (state.ReadValue (-5, -1)));
}

TEST_F (WriteNamedParam, TheSettingsFlagGuardsSettingsOnly)
{
    auto& s = settings;
    s.motorStepsPerUnit[0] = 100;
    EXPECT_EQ (Write ("_motorspu_x", 250, -1, 0), 1);
    EXPECT_EQ (s.motorStepsPerUnit[0], 100);
    // A work offset belongs to the modal state, so it changes although the flag is 0.
    EXPECT_EQ (Write ("_workoff_x", 3, -1, 0), 1);
    EXPECT_EQ (state.workOffset.Get (0), 3);

    CorvantixTest::BusyMachine machine;
    host.machine = &machine;
    EXPECT_EQ (Write ("_hw_returnparam", 9.9, -1, 0), 1);
    // Still the value the fake machine starts with, which shows that nothing was handed on without
    // the flag.
    EXPECT_EQ (machine.returnParam, -17);
    // The fraction is cut towards zero; rounding would have given -10.
    EXPECT_EQ (Write ("_hw_returnparam", -9.9), 1);
    EXPECT_EQ (machine.returnParam, -9);
    // The machine is a local object while the host belongs to the fixture, so this also keeps the
    // host from pointing at it after the test body ends.
    host.machine = nullptr;
    EXPECT_EQ (Write ("_hw_returnparam", 5), 1); // no controller: accepted, nowhere to go
}

TEST_F (WriteNamedParam, LimitsOfTheSettings)
{
    auto& s = settings;
    struct Case { const char* name; double written; double stored; };
    // Out-of-range values end in one of two ways. Clamped rows stop at the limit, as
    // "_spindle_freq_max" does with 600000 giving 500000; others fall back to a fixed value, as
    // "_spindle_freq_min" does with 600000 giving 0. For "_motoroutputorder_3", 8.4 is above 8 and
    // gives -1, while 7.5 is inside and rounds to 8.
    const Case cases[] = {
        { "_motorspu_x", 0, 1e-5 }, { "_motorspu_x", 3e7, 2e7 },
        { "_motoroutputorder_3", 8.4, -1 }, { "_motoroutputorder_3", 7.5, 8 }, { "_motoroutputorder_3", -1, -1 },
        { "_spindle_rc_lo", 100, 200 }, { "_spindle_rc_hi", 5000, 3000 },
        { "_spindle_freq_min", 600000, 0 }, { "_spindle_freq_max", 600000, 500000 },
        { "_spindle_pwm_freq", 3, 10 }, { "_probe_offx", 25, 10 }, { "_probe_offy", -25, -10 },
        { "_motorlimit_xn", -2e6, -1e6 }, { "_thc_speed", 150, 100 }, { "_jog_step", 0, 0.001 },
        { "_home_dir_y", 2, 0 }, { "_gantrysquare_axis", 9, -1 }, { "_workoff_useprobe", 7, 1 },
        { "_tc_unload_pin1set2", 2.6, 0 }, { "_ovrd_spindle", 12, 10 },
    };
    // Names are mapped to record fields by hand instead of through the registry, so a row bound to
    // the wrong field fails. Numbered names count from 1: "_motoroutputorder_3" is element 2.
    const auto field = [&] (const char* name) -> double
    {
        const std::string n = name;
        if (n == "_motorspu_x") return s.motorStepsPerUnit[0];
        if (n == "_motoroutputorder_3") return s.motorOutputOrder[2];
        if (n == "_spindle_rc_lo") return s.spindleRCLo;
        if (n == "_spindle_rc_hi") return s.spindleRCHi;
        if (n == "_spindle_freq_min") return s.spindleMinFreq;
        if (n == "_spindle_freq_max") return s.spindleMaxFreq;
        if (n == "_spindle_pwm_freq") return s.spindlePWMFreq;
        if (n == "_probe_offx") return s.probeOffX;
        if (n == "_probe_offy") return s.probeOffY;
        if (n == "_motorlimit_xn") return s.motorLimitNeg[0];
        if (n == "_thc_speed") return s.thcSpeed;
        if (n == "_jog_step") return s.jogStepCurrent;
        if (n == "_home_dir_y") return s.homeDir[1];
        if (n == "_gantrysquare_axis") return s.gantrySquareAxis;
        if (n == "_workoff_useprobe") return s.workoffUseProbe;
        if (n == "_tc_unload_pin1set2") return s.tcATCUnloadPin1Set2;
        if (n == "_ovrd_spindle") return s.speedSpindleOverride;
        // Several cases expect a stored 0, which the return value below would satisfy, so a case
        // added without its field has to fail explicitly.
        ADD_FAILURE() << "no field for " << n;
        return 0;
    };
    for (const Case& c : cases)
    {
        // A limited value is still an accepted write, so the answer is 1 for the whole table.
        EXPECT_EQ (Write (c.name, c.written), 1) << c.name;
        EXPECT_DOUBLE_EQ (field (c.name), c.stored) << c.name << " written " << c.written;
    }
    // Both copies of a soft limit move together.
    EXPECT_EQ (s.motionLimitNeg[0], -1e6);
    // A flag takes a nonzero value such as 0.5 as on and stores exactly 1, in both copies.
    EXPECT_EQ (Write ("_motorlimit_vp_en", 0.5), 1);
    EXPECT_EQ (s.motorLimitPosEn[7], 1);
    EXPECT_EQ (s.motionLimitPosEn[7], 1);
}

TEST_F (WriteNamedParam, SettingsBoundNamesChangeTheRecord)
{
    auto& s = settings;
    // Codes are cut to whole numbers before they are looked up: 20.7 counts as 20 and stores 1,
    // the record's own number for inches. 22 is no units code and leaves that value, and 21 stores
    // 0.
    EXPECT_EQ (Write ("_set_units", 20.7), 1);
    EXPECT_EQ (s.units, 1);
    EXPECT_EQ (Write ("_set_units", 22), 1);
    EXPECT_EQ (s.units, 1);
    EXPECT_EQ (Write ("_set_units", 21), 1);
    EXPECT_EQ (s.units, 0);

    // The record keeps small internal numbers instead of the codes: 18 is stored as 2, and further
    // down 91.2 as 1 and 98 as 1.
    EXPECT_EQ (Write ("_program_plane", 18), 1);
    EXPECT_EQ (s.programPlane, 2);
    EXPECT_EQ (Write ("_program_distmodeabc", 91.2), 1);
    EXPECT_EQ (s.programDistanceModeABC, 1);
    EXPECT_EQ (Write ("_program_distmodeabc", 91.1), 1); // the arc-centre code is no ABC code
    EXPECT_EQ (s.programDistanceModeABC, 1);
    EXPECT_EQ (Write ("_program_cyclereturn", 98), 1);
    EXPECT_EQ (s.programCycleReturnMode, 1);

    EXPECT_EQ (Write ("_spindle_pin_cw", 3), 1);
    EXPECT_EQ (s.spindlePinCW, 3);
    // The neighbouring pin stays at 0, so the write reached a single field.
    EXPECT_EQ (s.spindlePinCCW, 0);
    EXPECT_EQ (Write ("_thc_pinok", 7), 1);
    EXPECT_EQ (s.thcPin[2], 7);
    EXPECT_EQ (Write ("_probe_pin_2", 4), 1);
    EXPECT_EQ (s.probePin[1], 4);
    EXPECT_EQ (Write ("_tc_load_out2_z", -30), 1);
    EXPECT_EQ (s.tcATCLoadOut2[2], -30);
    // The current jog speed and its default are separate fields, and this name changes the current
    // one.
    EXPECT_EQ (Write ("_jog_speed", 40), 1);
    EXPECT_EQ (s.jogSpeedCurrent, 40);
    EXPECT_EQ (s.jogSpeedDef, 0);
    EXPECT_EQ (Write ("_speed_spindle", 18000), 1);
    EXPECT_EQ (s.speedSpindle, 18000);

    // In inch mode lengths arrive multiplied and steps per unit divided; the
    // spindle speed carries no unit.
    EXPECT_EQ (state.parameters.SetValue ("_motorspeed_y", false, true, 2, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (s.motorMaxSpeed[1], 50.8);
    // Steps per unit convert the other way: 2540 steps per inch are 2540 / 25.4 = 100 steps per
    // millimetre. The rotary axis B below keeps its 2540, because degrees do not depend on the
    // length unit.
    EXPECT_EQ (state.parameters.SetValue ("_motorspu_z", false, true, 2540, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (s.motorStepsPerUnit[2], 100);
    EXPECT_EQ (state.parameters.SetValue ("_motorspu_b", false, true, 2540, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (s.motorStepsPerUnit[4], 2540);
    EXPECT_EQ (state.parameters.SetValue ("_speed_spindle", false, true, 12000, -1, 1, 0, 0), 1);
    EXPECT_EQ (s.speedSpindle, 12000);
}

TEST_F (WriteNamedParam, SettingsTheEngineHoldsAreHandedOnAndReadBackFromIt)
{
    // The override factors and the current jog values act on the running
    // machine only through the engine's copy, which the host keeps.
    struct Case { const char* name; NamedParamId named; double written, stored; double SettingsStruct::*field; };
    const Case cases[] = {
        { "_ovrd_speedfeed", NamedParamId::ovrd_speedfeed, 0.5, 0.5, &SettingsStruct::speedFeedOverride },
        { "_ovrd_speedtraverse", NamedParamId::ovrd_speedtraverse, 0.25, 0.25, &SettingsStruct::speedTraverseOverride },
        { "_ovrd_spindle", NamedParamId::ovrd_spindle, 12.0, 10.0, &SettingsStruct::speedSpindleOverride },
        { "_jog_speed", NamedParamId::jog_speed, 40.0, 40.0, &SettingsStruct::jogSpeedCurrent },
        { "_jog_step", NamedParamId::jog_step, 0.1, 0.1, &SettingsStruct::jogStepCurrent },
        { "_jog_round", NamedParamId::jog_round, 9.0, 5.0, &SettingsStruct::jogRoundCurrent },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The host keeps its live values under the parameter id.
        const auto id = static_cast<int32_t> (c.named);
        EXPECT_EQ (Write (c.name, c.written, -1, 0), 1);
        EXPECT_EQ (host.live.count (id), 0u) << "without the settings flag nothing changes";
        EXPECT_EQ (Write (c.name, c.written), 1);
        // The limit applies before the value is handed on: 12 written to "_ovrd_spindle" has to
        // reach both the record and the host as 10.
        EXPECT_DOUBLE_EQ (settings.*c.field, c.stored);
        ASSERT_EQ (host.live.count (id), 1u);
        EXPECT_DOUBLE_EQ (host.live[id], c.stored);
        // The panel or the pendant changed the engine's value: a read answers it.
        host.live[id] = 0.75;
        EXPECT_DOUBLE_EQ (Read (c.name), 0.75);
    }

    // Without host information the record answers.
    state.SetHostInfo (nullptr);
    // The record still holds the 0.5 of the first case, because changing the host's value did not
    // write back to it.
    EXPECT_DOUBLE_EQ (Read ("_ovrd_speedfeed"), 0.5);
}

TEST_F (WriteNamedParam, IndexedNamesRoundTrip)
{
    auto& p = state.parameters;
    // "|" with a number.
    EXPECT_EQ (p.SetValueIndexed ("_workoff_axis|2", true, true, 7.5, -1, 1, 0, 0), 1);
    EXPECT_EQ (state.workOffset.Get (2), 7.5);
    EXPECT_EQ (p.GetValueIndexed ("_workoff_axis|2", true, true), 7.5);
    EXPECT_EQ (p.GetValueIndexed ("_workoff_z", true, true), 7.5);
    // Unit type 5 converts by the axis of the index.
    EXPECT_EQ (p.SetValueIndexed ("_workoff_axis|1", false, true, 2, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (state.workOffset.Get (1), 50.8);
    EXPECT_EQ (p.SetValueIndexed ("_workoff_axis|5", false, true, 2, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (state.workOffset.Get (5), 2);
    EXPECT_DOUBLE_EQ (p.GetValueIndexed ("_workoff_axis|1", false, true), 2);

    // "|" with a name: the settings of the axis a parameter holds.
    EXPECT_EQ (p.SetValue ("_axis_pick", true, true, 3, -1, 1, 0, 0), 1);
    EXPECT_EQ (p.SetValueIndexed ("_home_swpos_axis|_axis_pick", true, true, -12, -1, 1, 0, 0), 1);
    EXPECT_EQ (settings.homeSwPos[3], -12);
    EXPECT_EQ (p.GetValueIndexed ("_home_swpos_a", true, true), -12);
    EXPECT_EQ (p.SetValueIndexed ("_motorspu_axis|_axis_pick", false, true, 10, -1, 1, 0, 0), 1);
    EXPECT_EQ (settings.motorStepsPerUnit[3], 10); // rotary: no conversion

    // A tool field by the current tool.
    state.toolTable.Add (4);
    state.currentTool = 4;
    EXPECT_EQ (p.SetValueIndexed ("_tool_dia_num|_current_tool", true, true, 8, -1, 1, 0, 0), 1);
    EXPECT_EQ (state.toolTable.Find (4)->diameter, 8);
    EXPECT_EQ (p.GetValueIndexed ("_TOOL_DIA_NUM|4", true, true), 8);

    // Malformed texts write nothing.
    EXPECT_EQ (p.SetValueIndexed ("_workoff_axis|1|2", true, true, 1, -1, 1, 0, 0), 0);
    EXPECT_EQ (p.SetValueIndexed ("_workoff_axis|", true, true, 1, -1, 1, 0, 0), 0);
    EXPECT_EQ (state.workOffset.Get (1), 50.8);
    // An index beyond the axes writes nothing and is accepted.
    EXPECT_EQ (p.SetValueIndexed ("_workoff_axis|9", true, true, 1, -1, 1, 0, 0), 1);
    // Compares the whole offset, so a stray write to another axis would show: 50.8, 7.5 and 2 come
    // from the writes above and the rest is zero.
    EXPECT_EQ (state.workOffset, POSITION (0, 50.8, 7.5, 0, 0, 2, 0, 0, 0));
}

TEST_F (WriteNamedParam, ModalGroupsTakeTheirCodes)
{
    // The fraction is dropped, so 20.9 selects code 20. The unknown code 19 is then accepted
    // without changing the units.
    EXPECT_EQ (Write ("_units", 20.9), 1);
    EXPECT_EQ (state.units, unitsInches);
    EXPECT_EQ (Write ("_units", 19), 1);
    EXPECT_EQ (state.units, unitsInches);
    // These codes keep their tenths, unlike the units above. Writing incremental before absolute
    // makes sure that at least one of the two writes has to change the mode.
    EXPECT_EQ (Write ("_distancemode_ijk", 91.1), 1);
    EXPECT_EQ (state.distanceModeIJK, distanceIncremental);
    EXPECT_EQ (Write ("_distancemode_ijk", 90.1), 1);
    EXPECT_EQ (state.distanceModeIJK, distanceAbsolute);
    EXPECT_EQ (Write ("_cyclereturnmode", 98), 1);
    EXPECT_EQ (Read ("_cyclereturnmode"), 98);
    EXPECT_EQ (Write ("_cyclereturnmode", 99), 1);
    EXPECT_EQ (Read ("_cyclereturnmode"), 99);
    // 97 is no code of this group, so the mode stays at the 99 written before.
    EXPECT_EQ (Write ("_cyclereturnmode", 97), 1);
    EXPECT_EQ (Read ("_cyclereturnmode"), 99);
    EXPECT_EQ (Write ("_plane", 18), 1);
    EXPECT_EQ (state.plane, planeZX);
    EXPECT_EQ (Write ("_lathemode", 7), 1);
    EXPECT_EQ (state.latheMode, latheDiameter);
    // 16.5 is cut to 16, which switches polar mode on.
    EXPECT_EQ (Write ("_polarmode", 16.5), 1);
    EXPECT_EQ (state.polarMode, 1);
}

TEST_F (WriteNamedParam, ToolsAndToolNumbers)
{
    state.toolChangeName = "drill";
    // The three refused numbers answer 1 like accepted ones; that the selection is still 0 is the
    // proof that they were dropped.
    EXPECT_EQ (Write ("_selected_tool", 1000), 1);
    EXPECT_EQ (Write ("_selected_tool", -1), 1);
    EXPECT_EQ (Write ("_selected_tool", 999.7), 1); // would round to 1000
    EXPECT_EQ (state.selectedTool, 0);
    // Halves round away from zero, so 6.5 selects tool 7. The tool change name set above is not
    // affected by selecting a number.
    EXPECT_EQ (Write ("_selected_tool", 6.5), 1);
    EXPECT_EQ (state.selectedTool, 7);
    EXPECT_EQ (state.toolChangeName, "drill");
    EXPECT_EQ (Write ("_current_tool", 5), 1);
    EXPECT_EQ (state.currentTool, 5);
    // The name is text, and reading it as a number answers 0 even while it holds "drill".
    EXPECT_EQ (Read ("_toolchangename"), 0);

    // A tool that does not exist is not created.
    EXPECT_EQ (Write ("_tool_dia_num", 3, 7), 1);
    EXPECT_EQ (state.toolTable.Find (7), nullptr);

    ToolEntry* tool = state.toolTable.Add (7);
    // Clears a mark left by adding the tool, so the true expected below has to come from the
    // diameter write.
    state.toolTable.TakeModified();
    // A diameter has the lower limit 0, so -3 is stored as 0 and still marks the table as
    // modified.
    EXPECT_EQ (Write ("_tool_dia_num", -3, 7), 1);
    EXPECT_EQ (tool->diameter, 0);
    EXPECT_TRUE (state.toolTable.TakeModified());
    EXPECT_FALSE (state.toolTableDirty); // the table has no file to save to
    EXPECT_EQ (Write ("_tool_off_w_num", 2e6, 7), 1);
    EXPECT_EQ (tool->offset.Get (8), 1e6);
    // The free tool parameters have a wider range than the offsets: -5e7 is kept, while 2e6 was
    // cut to 1e6 just before. The 3 in the name is element 2 of the array.
    EXPECT_EQ (Write ("_tool_par3_num", -5e7, 7), 1);
    EXPECT_EQ (tool->params[2], -5e7);
    EXPECT_EQ (Write ("_tool_skipmeasure_num", 0.5, 7), 1);
    EXPECT_TRUE (tool->skipMeasure);
    EXPECT_EQ (Write ("_tool_spdspnd_num", nan, 7), 1);
    EXPECT_TRUE (std::isnan (tool->spindleSpeed)); // refused, stays not set
}

TEST_F (WriteNamedParam, ProbeValuesGoToTheProbeTool)
{
    auto& s = settings;
    // With this switch on, probe values belong to the current tool, provided that its type is 31.
    s.probeUseToolTable = 1;
    ToolEntry* mill = state.toolTable.Add (1);
    mill->type = 1;
    ToolEntry* probe = state.toolTable.Add (2);
    probe->type = 31;

    // The current tool is no probe here, so the write is accepted and dropped: neither the
    // settings nor the tool's feed change.
    state.currentTool = 1;
    EXPECT_EQ (Write ("_probe_speed", 100), 1);
    EXPECT_EQ (s.probeSpeed, 0);
    EXPECT_TRUE (std::isnan (mill->feed));

    state.currentTool = 2;
    EXPECT_EQ (Write ("_probe_speed", 100), 1);
    EXPECT_EQ (probe->feed, 100);
    // The axis index picks the component, 1 being Y, and the limit of 10 applies to the tool just
    // as it does to the settings.
    EXPECT_EQ (Write ("_probe_off_axis", 30, 1), 1);
    EXPECT_EQ (probe->offY, 10);
    EXPECT_EQ (Write ("_probe_size_axis", 3, 2), 1);
    EXPECT_EQ (probe->sizeZ, 3);
    // Probe sizes exist for X, Y and Z alone, so an index of 5 is accepted and has no effect.
    EXPECT_EQ (Write ("_probe_size_axis", 4, 5), 1); // no component there
    EXPECT_EQ (s.probeSpeed, 0);

    // Switching the table off sends the values to the settings record, although the probe is still
    // the current tool and its own size stays at 0.
    EXPECT_EQ (Write ("_probe_use_tooltable", 0), 1);
    EXPECT_EQ (Write ("_probe_size_axis", 9, 0), 1);
    EXPECT_EQ (s.probeSizeX, 9);
    EXPECT_EQ (probe->sizeX, 0);
}

TEST_F (WriteNamedParam, CoordinateSystemSelection)
{
    CoordSystemTableCls::Data* g55 = state.coordSystemTable.Add (2);
    g55->offset = POSITION (100, 50, -20, 0, 0, 0, 0, 0, 0);
    g55->rotation = 0;

    // Unlike other modal values, a bad system number answers 0 instead of being accepted silently,
    // and the active system stays 1.
    EXPECT_EQ (Write ("_coordsys", 0), 0);
    EXPECT_EQ (Write ("_coordsys", 1000), 0);
    EXPECT_EQ (Write ("_coordsys", nan), 0);
    EXPECT_EQ (state.coordSystem, 1);

    // Nonzero values are put in place so that selecting system 3, which has no table entry,
    // visibly resets both offset and rotation to zero.
    state.coordSystemOffset = POSITION (1, 1, 1, 1, 1, 1, 1, 1, 1);
    state.coordSystemRotation = 10;
    EXPECT_EQ (Write ("_coordsys", 3), 1);
    EXPECT_EQ (Read ("_coordsys"), 3);
    EXPECT_TRUE (state.coordSystemOffset.IsZero());
    EXPECT_EQ (state.coordSystemRotation, 0);

    // 2.4 selects system 2, and the selection loads the offset from the table entry, so the X
    // offset reads 100.
    EXPECT_EQ (Write ("_coordsys", 2.4), 1);
    EXPECT_EQ (state.coordSystem, 2);
    EXPECT_EQ (Read ("_coordsys_x"), 100);
    // Writing the active offset leaves the table alone.
    EXPECT_EQ (Write ("_coordsys_x", 90), 1);
    // The active offset is a separate copy taken at selection; the entry keeps 100 while the copy
    // becomes 90.
    EXPECT_EQ (g55->offset.Get (0), 100);
}

// "#<_coordsys>=2" followed by an incremental move must move the machine as G55
// and the same move would: the program position follows the new offsets, the
// machine stays where it is.
TEST_F (WriteNamedParam, SelectingACoordinateSystemKeepsTheStateConsistent)
{
    // Gives both states the same starting point. The entry is added but not yet active, so the
    // program position computed here still belongs to the old system.
    const auto prepare = [] (ModalStateCls& s)
    {
        CoordSystemTableCls::Data* g55 = s.coordSystemTable.Add (2);
        g55->offset = POSITION (100, 50, -20, 0, 0, 0, 0, 0, 0);
        // A rotation besides the shift makes sure that a selection which takes over the offset
        // alone would fail the comparison.
        g55->rotation = 30;
        s.machinePos = POSITION (120, 60, -5, 0, 0, 0, 0, 0, 0);
        s.programPos = s.ToWork (s.machinePos);
        s.distanceMode = distanceIncremental;
    };
    prepare (state);
    // This second state is the reference: its fields are set by hand, without going through a
    // named write.
    ModalStateCls byGCode;
    prepare (byGCode);

    // What G55 does: the entry becomes the active system, the program position follows.
    byGCode.coordSystem = 2;
    byGCode.coordSystemOffset = byGCode.coordSystemTable.Find (2)->offset;
    byGCode.coordSystemRotation = 30;
    // Has to come last, because ToWork uses the offset and rotation assigned just before.
    byGCode.programPos = byGCode.ToWork (byGCode.machinePos);

    const POSITION machineBefore = state.machinePos;
    EXPECT_EQ (Write ("_coordsys", 2), 1);
    EXPECT_TRUE (SamePosition (state.machinePos, machineBefore));
    EXPECT_TRUE (SamePosition (state.programPos, byGCode.programPos));
    // Converting back has to give the machine position again, otherwise the next move would start
    // with a jump.
    EXPECT_TRUE (SamePosition (state.ToMachine (state.programPos), state.machinePos));

    // The incremental move X5 from there ends at the same machine position.
    POSITION step (5, 0, 0, 0, 0, 0, 0, 0, 0);
    // The step is added in program coordinates, so the new offset and rotation both take part in
    // where the machine ends.
    EXPECT_TRUE (SamePosition (state.ToMachine (state.programPos + step), byGCode.ToMachine (byGCode.programPos + step)));
}

TEST_F (WriteNamedParam, OffsetWritesMoveTheProgramPosition)
{
    state.machinePos = POSITION (10, 20, 30, 40, 0, 0, 7, 8, 9);
    state.toolOffset.SetZ (1); // not in force yet
    state.programPos = state.ToWork (state.machinePos);

    struct Case { const char* name; int32_t index; double value; };
    // The cases build on one another, because each has to move the program position. "_tooloff"
    // comes before the offset components, which count only while it is on. A scale factor precedes
    // its centre and an angle its centre, since a centre has no effect at factor 1 or angle 0. The
    // plane writes come last, when a rotation is in force.
    const Case cases[] = {
        { "_workoff_x", -1, 2 }, { "_workoff_axis", 3, 5 }, { "_axisoff_z", -1, -4 }, { "_axisoff_axis", 7, 1 },
        { "_tooloff", -1, 1 }, { "_tooloff_z", -1, 12 }, { "_tooloff_axis", 2, 15 }, { "_tooloff", -1, 0 },
        { "_coordsys_y", -1, 3 }, { "_coordsys_axis", 6, 2 }, { "_coordsys_rot", -1, 20 },
        { "_axisscale_i", -1, 2 }, { "_axisscale_x", -1, 4 }, { "_axisscale_kuvw", -1, 0.5 }, { "_axisscale_w", -1, 1 },
        { "_axisrot_ang", -1, 45 }, { "_axisrot_y", -1, 3 }, { "_axisrot_anguvw", -1, -30 }, { "_axisrot_u", -1, 2 },
        { "_plane", -1, 19 }, { "_plane", -1, 17 },
    };
    for (const Case& c : cases)
    {
        // Both positions are copied before the write, the machine position to prove that it stays
        // and the program position to prove that it moves.
        const POSITION machine = state.machinePos;
        const POSITION program = state.programPos;
        EXPECT_EQ (Write (c.name, c.value, c.index), 1) << c.name;
        EXPECT_TRUE (SamePosition (state.machinePos, machine)) << c.name;
        EXPECT_TRUE (SamePosition (state.programPos, state.ToWork (state.machinePos))) << c.name;
        // Without this check a write that did nothing would pass, because the old program position
        // would still fit the machine position.
        EXPECT_FALSE (SamePosition (state.programPos, program)) << c.name << " changed nothing";
    }

    // Home positions and the operator offset are no part of the program frame.
    const POSITION program = state.programPos;
    EXPECT_EQ (Write ("_home1_x", 50), 1);
    EXPECT_EQ (Write ("_operator_axis", 4, 1), 1);
    EXPECT_EQ (state.home1.Get (0), 50);
    EXPECT_EQ (state.operatorOffset.Get (1), 4);
    EXPECT_TRUE (SamePosition (state.programPos, program));

    // An unchanged value does not touch the program position.
    state.programPos.SetX (-77);
    EXPECT_EQ (Write ("_workoff_x", 2), 1);
    EXPECT_EQ (state.programPos.Get (0), -77);
}

TEST_F (WriteNamedParam, ModalValuesAndRefusals)
{
    // A tiny value counts as zero and clears the flag, while -1 sets it, because the size matters
    // and not the sign.
    EXPECT_EQ (Write ("_measure", 1e-7), 1);
    EXPECT_FALSE (state.measureValid);
    EXPECT_EQ (Write ("_measure", -1), 1);
    EXPECT_TRUE (state.measureValid);
    EXPECT_EQ (Write ("_measure_axis", 2e9, 2), 1); // unlimited
    EXPECT_EQ (state.measurePos.z, 2e9);
    // The measured position has three components, so index 3 is accepted and writes nothing.
    EXPECT_EQ (Write ("_measure_axis", 1, 3), 1);
    EXPECT_EQ (Write ("_measure_rot", nan), 1); // a measurement may be undefined
    EXPECT_TRUE (std::isnan (state.measureRot));

    // Index 9 is one past the last axis: the write is accepted and the offset stays zero on the
    // whole.
    EXPECT_EQ (Write ("_workoff_axis", 4, 9), 1);
    EXPECT_TRUE (state.workOffset.IsZero());
    // A value that is no number never becomes an offset.
    EXPECT_EQ (Write ("_workoff_y", nan), 1);
    EXPECT_EQ (state.workOffset.Get (1), 0);
    // Infinity is an ordered value and is cut to the upper limit of 1e6, whereas the NaN above was
    // dropped.
    EXPECT_EQ (Write ("_workoff_y", std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ (state.workOffset.Get (1), 1e6);

    // The switch turns on at a threshold between these two values: 1e-13 still counts as on and
    // 5e-14 as off.
    EXPECT_EQ (Write ("_tooloff", 1e-13), 1);
    EXPECT_TRUE (state.toolOffsetActive);
    EXPECT_EQ (Write ("_tooloff", 5e-14), 1);
    EXPECT_FALSE (state.toolOffsetActive);

    // Writing a workoff axis in inches hands millimetres on; angles unchanged.
    EXPECT_EQ (state.parameters.SetValue ("_workoff_x", false, true, 1, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (state.workOffset.Get (0), 25.4);
    EXPECT_EQ (state.parameters.SetValue ("_workoff_a", false, true, 1, -1, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ (state.workOffset.Get (3), 1);
}

TEST_F (WriteNamedParam, StoreWithoutLookupsWritesNothing)
{
    // Registering a name gives it an id and a unit type, but no value. Without the lookups that a
    // modal state connects, there is nowhere to write to, hence the answer 0, and nothing to read,
    // hence NaN.
    Corvantix::NameValueCls bare;
    bare.Register ("_x", 1, 1);
    EXPECT_EQ (bare.SetValue ("_x", true, true, 5, -1, 1, 0, 0), 0);
    EXPECT_TRUE (std::isnan (bare.GetValue ("_x", true, true, -1)));
}
