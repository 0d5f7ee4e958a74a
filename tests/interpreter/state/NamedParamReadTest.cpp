// Reading named system parameters: where each family's value comes from, what
// the index selects and what is read when the value does not exist.
#include "interpreter/state/NamedParamFixture.h"

#include "interpreter/state/NamedParamIds.h"

#include <cmath>

using namespace Interpreter;
using CorvantixTest::NamedParamTest;

namespace
{
using ReadNamedParam = NamedParamTest;
}

// The state holds millimetres and degrees. An inch read divides lengths by 25.4, multiplies steps
// per length unit by it and leaves angles alone.
TEST_F (ReadNamedParam, InchModeDividesLengthsOnly)
{
    // Multiples of 25.4 give whole inches: 76.2 reads as 3 and 254 as 10. The three values between
    // them are angles and must come back unchanged.
    state.programPos = POSITION (25.4, 50.8, 76.2, 90, 45, 10, 254, 0, 0);
    settings.motorStepsPerUnit[0] = 200;
    settings.motorStepsPerUnit[3] = 200;

    EXPECT_DOUBLE_EQ (ReadInch ("_x"), 1.0);
    EXPECT_DOUBLE_EQ (ReadInch ("_a"), 90.0);
    // Steps per millimetre become steps per inch, so 200 grows to 5080. The rotary axis in the
    // next check keeps its 200.
    EXPECT_DOUBLE_EQ (ReadInch ("_motorspu_x"), 200 * 25.4);
    EXPECT_DOUBLE_EQ (ReadInch ("_motorspu_a"), 200.0);
    EXPECT_DOUBLE_EQ (ReadInch ("_work_axis", 2), 3.0);
    // Index 4 is a rotary axis and is not converted, while index 6 is linear again: 254 / 25.4 =
    // 10.
    EXPECT_DOUBLE_EQ (ReadInch ("_work_axis", 4), 45.0);
    EXPECT_DOUBLE_EQ (ReadInch ("_work_axis", 6), 10.0);
    EXPECT_DOUBLE_EQ (Read ("_work_axis", 2), Read ("_z"));
    // The nine axes have indices 0 to 8. Both 9 and -1, which is also the value for no index, must
    // read as NaN and not as some other axis.
    EXPECT_TRUE (std::isnan (Read ("_work_axis", 9)));
    EXPECT_TRUE (std::isnan (Read ("_work_axis", -1)));
    // Capitals address the same parameter.
    EXPECT_DOUBLE_EQ (state.parameters.GetValue ("_WORK_Axis", true, true, 1), 50.8);
}

// The state stores small integers, but a read returns the code number of the active mode. The
// order is not always ascending: plane 1 reads as 19 and plane 2 as 18, and a stopped spindle,
// stored as 0, reads as 5.
TEST_F (ReadNamedParam, ModalGroupsReadAsCodeNumbers)
{
    // The member pointer lets one loop set any of these modes. Rows run in order and leave their
    // last stored value behind, so the spindle ends the loop at 2.
    struct Case { const char* name; int32_t* member; int32_t stored; double reads; };
    const Case cases[] = {
        { "_units", &state.units, 0, 21 }, { "_units", &state.units, 1, 20 },
        { "_plane", &state.plane, 0, 17 }, { "_plane", &state.plane, 1, 19 }, { "_plane", &state.plane, 2, 18 },
        { "_distancemode", &state.distanceMode, 0, 90 }, { "_distancemode", &state.distanceMode, 1, 91 },
        { "_distancemode_ijk", &state.distanceModeIJK, 0, 90.1 }, { "_distancemode_ijk", &state.distanceModeIJK, 1, 91.1 },
        { "_distancemode_abc", &state.distanceModeABC, 0, 90.2 }, { "_distancemode_abc", &state.distanceModeABC, 1, 91.2 },
        { "_polarmode", &state.polarMode, 0, 15 }, { "_polarmode", &state.polarMode, 1, 16 },
        { "_cyclereturnmode", &state.cycleReturnMode, 0, 99 }, { "_cyclereturnmode", &state.cycleReturnMode, 1, 98 },
        { "_lathemode", &state.latheMode, 0, 8 }, { "_lathemode", &state.latheMode, 1, 7 },
        { "_blendmode", &state.blendMode, 0, 64 }, { "_blendmode", &state.blendMode, 1, 61 },
        { "_feedmode", &state.feedMode, 0, 94 }, { "_feedmode", &state.feedMode, 1, 93 }, { "_feedmode", &state.feedMode, 2, 95 },
        { "_spindlemode", &state.spindleMode, 0, 97 }, { "_spindlemode", &state.spindleMode, 1, 96 },
        { "_toolcomp", &state.toolCompMode, 0, 40 }, { "_toolcomp", &state.toolCompMode, 1, 41 }, { "_toolcomp", &state.toolCompMode, 2, 42 },
        { "_spindle", &state.spindleState, 0, 5 }, { "_spindle", &state.spindleState, 1, 3 }, { "_spindle", &state.spindleState, 2, 4 },
    };
    for (const Case& c : cases)
    {
        *c.member = c.stored;
        // Codes such as 90.1 have no exact binary form, hence the comparison with a small
        // tolerance. The streamed name and stored value identify the row that failed.
        EXPECT_DOUBLE_EQ (Read (c.name), c.reads) << c.name << " code " << c.stored;
    }

    state.mist = true;
    state.flood = false;
    // A coolant that is on reads as its own code, here 7, and one that is off reads as 9. The
    // names ending in _on give 1 or 0 instead.
    EXPECT_EQ (Read ("_mist"), 7);
    EXPECT_EQ (Read ("_flood"), 9);
    EXPECT_EQ (Read ("_mist_on"), 1);
    state.spindleState = spindleCounterClockwise;
    // The on flag must be 1 for this direction too, so it cannot simply repeat the clockwise flag.
    EXPECT_EQ (Read ("_spindle_on"), 1);
    EXPECT_EQ (Read ("_spindle_cw"), 0);
    EXPECT_EQ (Read ("_spindle_ccw"), 1);

    state.Reset (true, false, true, ProgramDefaults());
    EXPECT_EQ (Read ("_motion"), 800);
}

// The plain name follows the active mode and picks one of several stored values, while the names
// with a unit suffix read their own field whatever the mode.
TEST_F (ReadNamedParam, FeedAndSpindleFollowTheirModes)
{
    state.feedPerMinute = 1200;
    state.feedInverseTime = 2;
    state.feedPerRev = 0.1;
    state.feedMode = feedInverseTimeMode;
    EXPECT_EQ (Read ("_feedspeed"), 2);
    // The feed per minute stays readable at 1200 although inverse time is active and the plain
    // name gives 2.
    EXPECT_EQ (Read ("_feedspeed_upm"), 1200);
    state.feedMode = feedPerRevMode;
    EXPECT_EQ (Read ("_feedspeed"), 0.1);
    EXPECT_EQ (Read ("_feedspeed_upr"), 0.1);

    state.spindleRpm = 9000;
    state.spindleSurfaceSpeed = 150;
    // The spindle mode has not been changed yet, so the plain name gives the revolutions; after
    // the switch below it gives the surface speed.
    EXPECT_EQ (Read ("_spindlespeed"), 9000);
    state.spindleMode = spindleSurfaceSpeedMode;
    EXPECT_EQ (Read ("_spindlespeed"), 150);
    // Speeds of the spindle are no lengths.
    EXPECT_EQ (ReadInch ("_spindlespeed"), 150);
    EXPECT_EQ (ReadInch ("_spindlespeed_rpm"), 9000);
}

// These flags are derived from the values when they are read, so setting a field is enough to
// change them.
TEST_F (ReadNamedParam, MeasureAndOffsetFlags)
{
    EXPECT_EQ (Read ("_measure_validxy"), 0);
    state.measureValid = true;
    state.measurePos = VECTOR (1, 2, 3);
    EXPECT_EQ (Read ("_measure_validxy"), 1);
    EXPECT_EQ (Read ("_measure_validxysize"), 0); // the size is undefined
    // A size with one infinite component counts as undefined, although x and z are finite. Giving
    // y a finite value is all it takes to turn the flag on.
    state.measureSize = VECTOR (4, std::numeric_limits<double>::infinity(), 6);
    EXPECT_EQ (Read ("_measure_validxysize"), 0);
    state.measureSize.y = 5;
    EXPECT_EQ (Read ("_measure_validxysize"), 1);
    EXPECT_EQ (Read ("_measure_axis", 2), 3);
    // The measured position has three components, so index 3 is out of range here although it is a
    // valid axis elsewhere.
    EXPECT_TRUE (std::isnan (Read ("_measure_axis", 3)));
    EXPECT_EQ (Read ("_measure_size_axis", 1), 5);

    EXPECT_EQ (Read ("_workoff"), 0);
    // Offsets are compared with a small tolerance: 2e-9 counts as an offset, while 1e-10 further
    // down is treated as zero.
    state.workOffset.SetW (2e-9);
    EXPECT_EQ (Read ("_workoff"), 1);
    state.localOffset.SetA (1e-10);
    EXPECT_EQ (Read ("_axisoff"), 0);

    EXPECT_EQ (Read ("_axisscale"), 0);
    // The neutral scale is 1, not 0, and one differing component in the second group is enough to
    // set the flag.
    state.scaleFactorUVW.y = 1.5;
    EXPECT_EQ (Read ("_axisscale"), 1);
    EXPECT_EQ (Read ("_axisscale_juvw"), 1.5);
    EXPECT_EQ (Read ("_axisrot"), 0);
    // The tolerance for angles is much finer than for offsets: 1e-14 is ignored, but 1e-12 counts.
    // The negative value checks that the size matters and not the sign.
    state.rotationAngleUVW = 1e-14;
    EXPECT_EQ (Read ("_axisrot"), 0);
    state.rotationAngleUVW = -1e-12;
    EXPECT_EQ (Read ("_axisrot"), 1);
}

// The index is the tool number, not the position in the table: tool 5 is found although it is the
// table's sole entry.
TEST_F (ReadNamedParam, ToolTableByNumber)
{
    ToolEntry* tool = state.toolTable.Add (5);
    tool->comment = "D6\xc3\x98"; // "D6" and a letter of two bytes: three characters
    tool->type = 31;
    tool->diameter = 6;
    tool->sensorOffset = VECTOR (1, 2, 3);
    // The array counts from 0 and the names from 1, so element 5 is read as _tool_par6_num.
    tool->params[5] = 42;

    EXPECT_EQ (Read ("_tool_exists", 5), 1);
    EXPECT_EQ (Read ("_tool_exists", 6), 0);
    // A text has no numeric value, so its length in characters is read, and 0 when the tool does
    // not exist.
    EXPECT_EQ (Read ("_tool_name", 5), 3);
    EXPECT_EQ (Read ("_tool_name", 6), 0);
    EXPECT_EQ (Read ("_tool_isprobe_num", 5), 1);
    EXPECT_EQ (Read ("_tool_ismill_num", 5), 0);
    // Yes-or-no questions about a missing tool read as 0, while its measures read as NaN, so a
    // missing diameter is not mistaken for a diameter of zero.
    EXPECT_EQ (Read ("_tool_ismill_num", 7), 0);
    EXPECT_TRUE (std::isnan (Read ("_tool_dia_num", 7)));
    EXPECT_EQ (Read ("_tool_dia_num", 5), 6);
    EXPECT_EQ (Read ("_tool_so_z_num", 5), 3);
    EXPECT_EQ (Read ("_tool_par6_num", 5), 42);
    EXPECT_TRUE (std::isnan (Read ("_tool_spdfeed_num", 5))); // not set
    EXPECT_EQ (Read ("_tool_skipchange_num", 7), 0);

    // The index may itself be a name: the diameter of the current tool.
    state.currentTool = 5;
    // The part after the bar is resolved first: _current_tool gives 5, which then selects the
    // diameter 6. A plain number works as well, but a second bar makes the read NaN.
    EXPECT_EQ (state.parameters.GetValueIndexed ("_tool_dia_num|_current_tool", true, true), 6);
    EXPECT_EQ (state.parameters.GetValueIndexed ("_TOOL_DIA_NUM|5", true, true), 6);
    EXPECT_TRUE (std::isnan (state.parameters.GetValueIndexed ("_tool_dia_num|5|6", true, true)));
}

// Names for the selected system read the state's own fields, and names with a number read the
// table. System 2 is selected but has no table entry, which keeps the two sources apart.
TEST_F (ReadNamedParam, CoordinateSystemsSelectedAndTabled)
{
    CoordSystemTableCls::Data* cs = state.coordSystemTable.Add (4);
    cs->offset = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
    cs->rotation = 15;
    state.coordSystem = 2;
    state.coordSystemOffset = POSITION (10, 20, 30, 0, 0, 0, 0, 0, 0);
    state.coordSystemRotation = 5;

    EXPECT_EQ (Read ("_coordsys"), 2);
    // Comes from coordSystemOffset, so it works although the table has no system 2.
    EXPECT_EQ (Read ("_coordsys_axis", 1), 20);
    EXPECT_EQ (Read ("_coordsys_rot"), 5);
    EXPECT_EQ (Read ("_coordsystem_exists", 4), 1);
    EXPECT_EQ (Read ("_coordsystem_exists", 2), 0);
    EXPECT_EQ (Read ("_coordsystem_w_num", 4), 9);
    EXPECT_EQ (Read ("_coordsystem_rot_num", 4), 15);
    // Selecting system 2 does not add it to the table, so the numbered read finds nothing.
    EXPECT_TRUE (std::isnan (Read ("_coordsystem_x_num", 2)));
}

// With probeUseToolTable at 0 the probe values come from the settings. At 1 the speed, size and
// length come from the current tool, provided it is a probe.
TEST_F (ReadNamedParam, ProbeValuesFromSettingsOrTheProbeTool)
{
    auto& s = settings;
    s.probeSpeed = 300;
    s.probeSwDist = 2;
    s.probeSizeX = 10;
    s.probeSizeY = 11;
    s.probeSizeZ = 12;
    s.probeOffX = 1;
    s.probeOffY = 2;
    EXPECT_EQ (Read ("_probe_speed"), 300);
    EXPECT_EQ (Read ("_probe_size_axis", 2), 12);
    // Axis 3 exists but has no probe size, so it reads as 0; index 9 is no axis at all and reads
    // as NaN.
    EXPECT_EQ (Read ("_probe_size_axis", 3), 0);
    EXPECT_TRUE (std::isnan (Read ("_probe_size_axis", 9)));
    EXPECT_EQ (Read ("_probe_off_axis", 1), 2);
    // The settings hold a probe offset for x and y, and z reads as 0.
    EXPECT_EQ (Read ("_probe_off_axis", 2), 0);

    s.probeUseToolTable = 1;
    ToolEntry* mill = state.toolTable.Add (1);
    mill->type = 1;
    mill->feed = 500;
    ToolEntry* probe = state.toolTable.Add (2);
    probe->type = 31;
    probe->feed = 80;
    probe->sizeZ = 4;
    probe->length = 55;

    state.currentTool = 1;
    // Tool 1 is a mill, so neither its feed of 500 nor the 300 from the settings may be returned.
    EXPECT_TRUE (std::isnan (Read ("_probe_speed")));
    // The switch distance still comes from the settings, even with the tool table in use and a
    // mill in the spindle.
    EXPECT_EQ (Read ("_probe_swdist"), 2);
    state.currentTool = 2;
    EXPECT_EQ (Read ("_probe_speed"), 80);
    EXPECT_EQ (Read ("_probe_size_axis", 2), 4);
    EXPECT_EQ (Read ("_probe_length"), 55);
    // Tool 3 is not in the table, which must give the same NaN as a tool that is no probe.
    state.currentTool = 3;
    EXPECT_TRUE (std::isnan (Read ("_probe_length")));
}

// Runs through three stages: no source at all, the host's machine alone, and the same machine as
// provider too. What changes between the stages shows which source a name uses.
TEST_F (ReadNamedParam, ControllerValuesWithAndWithoutSources)
{
    // No provider and no application machine state.
    state.SetMachineStateProvider (nullptr);
    // Without a source, flags read as 0 and quantities as NaN, so an unknown speed is not taken
    // for standstill.
    EXPECT_EQ (Read ("_hw_estop"), 0);
    EXPECT_EQ (Read ("_hw_isinit"), 0);
    EXPECT_TRUE (std::isnan (Read ("_hw_speed")));
    EXPECT_TRUE (std::isnan (Read ("_hw_motor_x")));
    EXPECT_EQ (Read ("_probe"), 0);
    EXPECT_TRUE (std::isnan (Read ("_probe_x")));
    EXPECT_TRUE (std::isnan (Read ("_hw_output")));
    EXPECT_TRUE (std::isnan (Read ("_hw_returnparam")));

    // The application's machine state is read whatever the provider.
    CorvantixTest::BusyMachine machine;
    host.machine = &machine;
    // The speed needs the provider, so a host machine that would report 1200 does not help here.
    EXPECT_TRUE (std::isnan (Read ("_hw_speed")));
    EXPECT_EQ (Read ("_hw_output"), 0x80000005u);
    // Outputs are numbered from 1, so number n tests bit n - 1: with 0x80000005 the numbers 1, 3
    // and 32 are on and 2 is off. Numbers 0 and 33 fall outside the word.
    EXPECT_EQ (Read ("_hw_output_num", 1), 1);
    EXPECT_EQ (Read ("_hw_output_num", 2), 0);
    EXPECT_EQ (Read ("_hw_output_num", 3), 1);
    EXPECT_EQ (Read ("_hw_output_num", 32), 1);
    EXPECT_TRUE (std::isnan (Read ("_hw_output_num", 0)));
    EXPECT_TRUE (std::isnan (Read ("_hw_output_num", 33)));
    EXPECT_EQ (Read ("_hw_extout2_num", 3), 1); // 0x44: bit 2
    // Number 8 is channel 7, which gives 107. Number 9 must be rejected before the getter is
    // asked, because the getter would answer 0.
    EXPECT_EQ (Read ("_hw_aux_num", 8), 107);
    EXPECT_TRUE (std::isnan (Read ("_hw_aux_num", 9)));
    EXPECT_EQ (Read ("_hw_aux4"), 103);
    // The machine's raw values are scaled on reading: index 1 holds 1010 and reads as 101, and
    // index 7 holds 5700 and reads as 5.7.
    EXPECT_EQ (Read ("_hw_output_freq2"), 101);
    EXPECT_EQ (Read ("_hw_output_duty8"), 5.7);
    EXPECT_EQ (Read ("_hw_mpg_value"), 4000000000.0);
    EXPECT_EQ (Read ("_hw_mpg_delta"), -3);
    EXPECT_EQ (Read ("_probe_y"), 22);
    EXPECT_EQ (Read ("_probe_axis", 8), 29);
    machine.probeValid = false;
    // The position still holds 29, but it may not be read while the probe result is invalid.
    EXPECT_TRUE (std::isnan (Read ("_probe_axis", 8)));
    // The second of the three group lengths belongs to the rotary axes.
    EXPECT_EQ (Read ("_hw_dist_abc"), 52);
    EXPECT_TRUE (std::isnan (Read ("_hw_dist_axis", 9)));
    EXPECT_EQ (Read ("_hw_work_v"), 38);
    EXPECT_EQ (Read ("_hw_returnparam"), -17);

    // With a provider its values take over from the fallbacks.
    state.SetMachineStateProvider (&machine);
    // The machine is unchanged since the NaN above, so this value can have come through the
    // provider alone.
    EXPECT_EQ (Read ("_hw_speed"), 1200);
    EXPECT_EQ (Read ("_hw_motor_w"), 19);
    EXPECT_EQ (Read ("_hw_serial"), 4711);
    EXPECT_EQ (Read ("_hw_spindle_dir"), -1);
}

// Flags and matrix elements belong to the state that is read, while shift, scale and warp offset
// are derived from the main modal state once the host supplies one.
TEST_F (ReadNamedParam, TransformationMetaAndWarp)
{
    const double shifted[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7 }; // the 3x3 part, then the shift
    ASSERT_TRUE (state.transformation.SetMatrix (shifted));
    state.transformationEnabled = false;
    EXPECT_EQ (Read ("_trans_en"), 0);
    // The shift sits in the last three array elements, but the names treat it as the column
    // numbered 3 from 0: a3 is element 9 and b3 is element 10.
    EXPECT_EQ (Read ("_trans_a3"), 5); // the matrix whatever the flag
    EXPECT_EQ (Read ("_trans_b3"), 6);
    // While the transformation is off, the derived values are those of the identity: shift 0 and
    // scale 1.
    EXPECT_EQ (Read ("_trans_shift_x"), 0);
    EXPECT_EQ (Read ("_trans_scale_x"), 1);

    state.transformationEnabled = true;
    EXPECT_EQ (Read ("_trans_en"), 1);
    // The host has no main state yet, so the derived values come from this state's own matrix.
    EXPECT_EQ (Read ("_trans_shift_z"), 7);
    EXPECT_EQ (Read ("_trans_scale_y"), 1);

    // The derived values come from the main modal state.
    ModalStateCls mainState;
    // Scale 2 and shift 1, 2, 3 differ from this state's scale 1 and shift 5, 6, 7, so the result
    // tells which matrix was used.
    const double scaled[12] = { 2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3 };
    ASSERT_TRUE (mainState.transformation.SetMatrix (scaled));
    host.mainState = &mainState;
    EXPECT_EQ (Read ("_trans_shift_x"), 1);
    EXPECT_DOUBLE_EQ (Read ("_trans_scale_z"), 2);
    EXPECT_EQ (Read ("_trans_a3"), 5); // the elements stay this state's own

    state.metaEnabled = true;
    // Setting the flag is not enough by itself to make the parameter read as enabled.
    EXPECT_EQ (Read ("_meta_en"), 0);

    EXPECT_EQ (Read ("_warp_en"), 0);
    EXPECT_EQ (Read ("_warp_offset"), 0);
    state.warpPoints.Add (POSITION (0, 0, 1));
    state.warpPoints.Add (POSITION (10, 0, 1));
    EXPECT_EQ (Read ("_warp_count"), 2);
    state.warpPoints.Add (POSITION (0, 10, 1));
    // Three points are the fewest that span a plane, and with them the warp counts as enabled.
    EXPECT_EQ (Read ("_warp_en"), 1);
    // The main state's four points lie at height 2 and this state's own at height 1. The motor at
    // (1, 1) is inside the square, so an offset of 2 proves that the main state's points were
    // used.
    mainState.warpPoints.Add (POSITION (-10, -10, 2));
    mainState.warpPoints.Add (POSITION (10, -10, 2));
    mainState.warpPoints.Add (POSITION (10, 10, 2));
    mainState.warpPoints.Add (POSITION (-10, 10, 2));
    EXPECT_EQ (Read ("_warp_offset"), 0); // no machine state to ask for the motor position
    CorvantixTest::BusyMachine machine;
    machine.motorPosition = POSITION (1, 1, 0, 0, 0, 0, 0, 0, 0);
    host.machine = &machine;
    EXPECT_DOUBLE_EQ (Read ("_warp_offset"), 2);
    state.warpEnabled = false;
    // This state's own flag switches the offset off, although the points come from the main state.
    EXPECT_EQ (Read ("_warp_offset"), 0);
}

TEST_F (ReadNamedParam, CameraOffsetAtTheMotorHeight)
{
    auto& s = settings;
    s.cameraOffset1[0] = 10; s.cameraOffset1[1] = 20; s.cameraOffset1[2] = 0;
    s.cameraOffset2[0] = 20; s.cameraOffset2[1] = 40; s.cameraOffset2[2] = 100;
    // Both calibration points are set, but without a machine there is no height to interpolate at.
    EXPECT_TRUE (std::isnan (Read ("_cam_offset_x")));

    CorvantixTest::BusyMachine machine;
    machine.motorPosition = POSITION (0, 0, 25, 0, 0, 0, 0, 0, 0);
    host.machine = &machine;
    EXPECT_DOUBLE_EQ (Read ("_cam_offset_x"), 12.5);
    EXPECT_DOUBLE_EQ (Read ("_cam_offset_y"), 25);
    EXPECT_DOUBLE_EQ (ReadInch ("_cam_offset_y"), 25 / 25.4);
}

TEST_F (ReadNamedParam, SettingsDerivedAndCoded)
{
    auto& s = settings;
    s.units = 0;
    EXPECT_EQ (Read ("_set_units"), 21);
    s.units = 1;
    EXPECT_EQ (Read ("_set_units"), 20);
    // A stored value other than 0 or 1 still has to give a valid code, and 7 reads like 1.
    s.units = 7;
    EXPECT_EQ (Read ("_set_units"), 20);
    s.programPlane = 1;
    EXPECT_EQ (Read ("_program_plane"), 19);
    s.programDistanceModeIJK = 0;
    EXPECT_DOUBLE_EQ (Read ("_program_distmodeijk"), 90.1);

    // At most one of the three flags is on. Mode 3 matches none of them, so all three must read as
    // 0.
    for (int mode = 0; mode < 4; ++mode)
    {
        s.spindleFreqMode = mode;
        EXPECT_EQ (Read ("_spindle_usefreq"), mode == 0 ? 1 : 0);
        EXPECT_EQ (Read ("_spindle_usepwm"), mode == 1 ? 1 : 0);
        EXPECT_EQ (Read ("_spindle_userc"), mode == 2 ? 1 : 0);
    }
    s.motorLimitPinPos[8] = 4;
    // The name with an axis letter and the indexed name reach the same element: index 8 is w, the
    // last of the nine axes.
    EXPECT_EQ (Read ("_limitpin_wp"), 4);
    EXPECT_EQ (Read ("_limitpin_p_axis", 8), 4);
    s.motorOutputOrder[8] = 3;
    // The number in this name counts from 1, so 9 stands for element 8.
    EXPECT_EQ (Read ("_motoroutputorder_9"), 3);
    s.thcPin[1] = 6;
    EXPECT_EQ (Read ("_thc_pininc"), 6);
    s.speedSpindle = 24000;
    // A spindle speed is no length, so the inch read must not divide it.
    EXPECT_EQ (ReadInch ("_speed_spindle"), 24000);
}

TEST_F (ReadNamedParam, ProgramEngineAndUserInterface)
{
    host.points = { POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9) };
    EXPECT_EQ (Read ("_pointcnt"), 1);
    // Measured points count from 0, unlike outputs and aux channels. With one point stored, index
    // 1 and index -1 are both outside.
    EXPECT_EQ (Read ("_point_x_num", 0), 1);
    EXPECT_TRUE (std::isnan (Read ("_point_x_num", 1)));
    EXPECT_TRUE (std::isnan (Read ("_point_w_num", -1)));

    EXPECT_EQ (Read ("_prog_size"), 0);
    // Before a program is loaded its counts read as 0, but its extents are undefined and read as
    // NaN.
    EXPECT_TRUE (std::isnan (Read ("_prog_min_x")));
    host.program.lineCount = 40;
    host.program.feedExtentMax = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
    host.program.maxSpindle = 12000;
    EXPECT_EQ (Read ("_prog_linecount"), 40);
    EXPECT_EQ (Read ("_prog_maxfeed_v"), 8);
    EXPECT_EQ (ReadInch ("_prog_maxspindle"), 12000);

    host.cmdFree = 17;
    host.lineNumber = 5;
    EXPECT_EQ (Read ("_hw_cmdbufffree"), 17);
    EXPECT_EQ (Read ("_hw_linenum"), 5);

    host.width = 800;
    host.uiReady = true;
    host.progress = 0.25;
    // The host already reports a width, a ready interface and some progress, but these names read
    // as 0 until it also reports that it has started.
    EXPECT_EQ (Read ("_ui_width"), 0);
    EXPECT_EQ (Read ("_isuiready"), 0);
    EXPECT_EQ (Read ("_progress"), 0);
    host.started = true;
    EXPECT_EQ (Read ("_ui_width"), 800);
    EXPECT_EQ (Read ("_isuiready"), 1);
    EXPECT_EQ (Read ("_progress"), 0.25);

    EXPECT_EQ (Read ("_selected_gcode_line"), -1);
    EXPECT_EQ (Read ("_selected_gcode"), 0);
    host.selectedPosition = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The flag depends on the selected position being defined, not on the row, which is still -1
    // here.
    EXPECT_EQ (Read ("_selected_gcode"), 1);
    EXPECT_EQ (Read ("_selected_gcode_c"), 6);

    host.moveTo[9] = 45;
    host.moveToFlag[9] = true;
    host.moveTo[0] = 25.4;
    // Slot 9 holds the rotation and slot 0 the x value. The flag of slot 0 stays off although its
    // value is set.
    EXPECT_EQ (Read ("_coord_rot"), 45);
    EXPECT_EQ (Read ("_coord_rot_en"), 1);
    EXPECT_EQ (Read ("_coord_x_en"), 0);
    EXPECT_EQ (ReadInch ("_coord_x"), 1);
    host.changeTool = 8;
    EXPECT_EQ (Read ("_toolnumber"), 8);
}

// This state has no provider, host or settings record. Reads must fall back to fixed values: 0 for
// flags and counts, -1 for the selected line and NaN for measured quantities.
TEST_F (ReadNamedParam, WithoutHostInformation)
{
    ModalStateCls bare;
    bare.RegisterSystemParameters();
    // The fixture's Read is bound to its own, fully wired state, so the bare one needs its own
    // reader.
    const auto read = [&] (const char* name, int32_t index = -1) { return bare.parameters.GetValue (name, true, true, index); };
    EXPECT_EQ (read ("_ui_width"), 0);
    EXPECT_EQ (read ("_isuiready"), 0);
    EXPECT_EQ (read ("_selected_gcode_line"), -1);
    EXPECT_EQ (read ("_pointcnt"), 0);
    EXPECT_EQ (read ("_hw_cmdbufffull"), 0);
    EXPECT_EQ (read ("_hw_estop"), 0);
    EXPECT_TRUE (std::isnan (read ("_hw_speed")));
    EXPECT_TRUE (std::isnan (read ("_thc")));
    EXPECT_EQ (read ("_thcen"), 0);
}

// A second registration resets the writable system parameters to their initial values, adds no
// duplicates and leaves a user's own entries and the modal state alone.
TEST_F (ReadNamedParam, RegistrationIsRepeatable)
{
    EXPECT_EQ (Read ("_start_firstline"), 0);
    EXPECT_TRUE (std::isnan (Read ("_return")));
    EXPECT_EQ (Write ("_start_firstline", 12), 1);
    EXPECT_EQ (Write ("_start_loops", 3), 1);
    EXPECT_EQ (Write ("_return", 7), 1);
    // This is no system name, so the write creates a plain entry.
    EXPECT_EQ (Write ("_my_depth", 4), 1);
    state.programPos.SetY (8);

    // Counted after the writes, so the entry just created is included and must survive the second
    // registration.
    const int count = state.parameters.GetCount();
    state.RegisterSystemParameters();
    EXPECT_EQ (state.parameters.GetCount(), count);
    EXPECT_EQ (Read ("_start_firstline"), 0);
    EXPECT_EQ (Read ("_start_loops"), 0);
    EXPECT_TRUE (std::isnan (Read ("_return")));
    EXPECT_EQ (Read ("_my_depth"), 4);
    // The value lives in the program position and not in the parameter entry, so registering again
    // cannot reset it.
    EXPECT_EQ (Read ("_y"), 8);
    EXPECT_EQ (state.parameters.Find ("_y")->id, static_cast<int32_t> (NamedParamId::y));

    // The name without its final "t" is the system one; with it, a plain entry.
    EXPECT_EQ (Write ("_probe_safeheight", 5), 1);
    // Id 0 marks a plain entry and a non-zero id a system parameter, which shows that the longer
    // name did not match the shorter one.
    EXPECT_EQ (state.parameters.Find ("_probe_safeheight")->id, 0);
    EXPECT_NE (state.parameters.Find ("_probe_safeheigh")->id, 0);
}

// After copying, the copy's names must resolve to the copy's own fields. If they still led to the
// source, the first read below would give 3 instead of 9.
TEST_F (ReadNamedParam, ACopyServesItsOwnState)
{
    state.programPos.SetX (3);
    ModalStateCls copy;
    copy.CopyFrom (&state, true);
    copy.programPos.SetX (9);
    EXPECT_EQ (copy.parameters.GetValue ("_x", true, true, -1), 9);
    EXPECT_EQ (Read ("_x"), 3);
    // Set after the copy was made and still visible through it, so both states refer to the same
    // host object and not to a snapshot of it.
    host.started = true;
    host.width = 640;
    EXPECT_EQ (copy.parameters.GetValue ("_ui_width", true, true, -1), 640); // host information travels
    // Writes by id instead of by name. The value 2 must arrive in the copy's work offset, while
    // the source keeps its 0.
    EXPECT_EQ (copy.WriteValue (static_cast<int32_t> (NamedParamId::workoff_x), -1, 1, 2), 1);
    EXPECT_EQ (copy.workOffset.Get (0), 2);
    EXPECT_EQ (state.workOffset.Get (0), 0);
}
