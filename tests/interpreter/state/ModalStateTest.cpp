/*
 * Pins down how the interpreter's modal state is reset, copied, refreshed from a machine and read
 * by expressions. Reset takes its values from a settings record or a ProgramDefaults, and its
 * three flags decide how much is thrown away. CopyFrom makes an independent state out of another,
 * with or without the named parameters, and leaves some members of the target alone. The state is
 * both a symbol source for expressions and the lookup its own parameter store calls back into, so
 * some tests check that these pointers lead to the right object.
 */
#include "interpreter/state/ModalStateCls.h"

#include "FakeMachineStateProvider.h"
#include "expression/Evaluator.h"
#include "settings/SettingsStruct.h"

#include <gtest/gtest.h>

#include <cmath>

using Interpreter::ModalStateCls;
using Interpreter::ProgramDefaults;

TEST (InterpStateModal, ResetTakesTheProgramDefaultsOfItsSettingsRecord)
{
    // Declared before the states because they keep its address, not a copy, as the
    // GetSettingsRecord check below shows; it has to outlive them.
    SettingsStruct record;
    record.programPlane = 2;
    record.programUnits = 1;
    record.programDistanceModeIJK = 0;
    record.programLatheMode = 1;
    record.programCycleReturnMode = 1;
    record.speedFeed = 1234;
    record.speedSpindle = 5000;
    record.motionBlendTolerance[0] = 0;
    record.motionBlendTolerance[1] = 0;
    record.motionBlendTolerance[2] = 0.02;
    record.units = 1;

    // Without a record: the built-in defaults, millimetres for expressions.
    ModalStateCls s;
    EXPECT_EQ (s.plane, 0);
    EXPECT_EQ (s.feedPerMinute, 2100.0);
    EXPECT_FALSE (s.OperatorUnitsAreInches());

    s.SetSettingsRecord (&record);
    s.Reset (true, true, true);
    EXPECT_EQ (s.plane, 2);
    EXPECT_EQ (s.units, 1);
    EXPECT_EQ (s.distanceModeIJK, 0);
    EXPECT_EQ (s.latheMode, 1);
    EXPECT_EQ (s.cycleReturnMode, 1);
    EXPECT_EQ (s.feedPerMinute, 1234.0);
    EXPECT_EQ (s.spindleRpm, 5000.0);
    EXPECT_EQ (s.spindleMaxRpm, 5000.0);
    EXPECT_EQ (s.blendMode, 0);
    // One non-zero tolerance among the three is enough for blend mode 0 and becomes the tolerance,
    // here the 0.02 of the last slot.
    EXPECT_EQ (s.blendTolerance, 0.02);
    EXPECT_EQ (s.capturePlane, 2);

    // The operator works in inches: expressions read the named parameters in inches.
    s.parameters.SetValue ("_len", true, true, 25.4, -1, 0, 1, 0);
    double v = 0;
    // The store holds millimetres and the conversion happens on reading: 25.4 comes out as 1.0.
    EXPECT_TRUE (s.GetSymbol ("_len", v));
    EXPECT_DOUBLE_EQ (v, 1.0);

    // A copy keeps the link, so a call frame's state reads the same settings.
    ModalStateCls copy;
    copy.CopyFrom (&s, false);
    EXPECT_EQ (copy.GetSettingsRecord(), &record);
    EXPECT_TRUE (copy.OperatorUnitsAreInches());
}

TEST (InterpStateModal, ResetGivesTheDefaults)
{
    ModalStateCls s;
    s.Reset (true, true, true, ProgramDefaults());
    EXPECT_TRUE (s.valid);
    EXPECT_TRUE (s.programPos.IsZero());
    // Undefined and NaN stand for "nothing measured yet", so a measured 0 stays distinguishable.
    // The program position, in contrast, starts at a real zero.
    EXPECT_FALSE (s.measurePos.IsAnyDefined());
    EXPECT_TRUE (std::isnan (s.measureRot));
    EXPECT_EQ (s.distanceModeIJK, 1);
    EXPECT_EQ (s.coordSystem, 1);
    EXPECT_EQ (s.motionMode, 800);
    EXPECT_EQ (s.feedPerMinute, 2100.0);
    EXPECT_EQ (s.spindleRpm, 24000.0);
    EXPECT_EQ (s.spindleMaxRpm, 24000.0);
    EXPECT_EQ (s.blendMode, 0);
    EXPECT_EQ (s.blendTolerance, 1.5);
    EXPECT_TRUE (std::isnan (s.feedInverseTime));
    EXPECT_TRUE (s.motorsEnabled && s.limitsHardEnabled && s.limitsSoftEnabled);
    EXPECT_TRUE (s.transformationEnabled && s.warpEnabled && s.axisMapEnabled);
    EXPECT_FALSE (s.metaEnabled);
    EXPECT_TRUE (s.scaleFactor.IsOne());
    EXPECT_EQ (s.GetMachineStateProvider(), nullptr);
    EXPECT_FALSE (s.HasParametersFile());
    // The store has to point back at its own state, because the values of bound parameters are
    // fetched from there.
    EXPECT_EQ (s.parameters.GetReadLookup(), &s);
}

TEST (InterpStateModal, ResetClampsTheSettingsAndPicksTheBlendMode)
{
    ModalStateCls s;

    ProgramDefaults d;
    d.programPlane = 3;
    d.programUnits = -1;
    d.programDistanceMode = 2;
    d.programDistanceModeIJK = 7;     // any non-zero value is incremental
    d.programLatheMode = 1;
    d.programCycleReturnMode = 1;
    d.motionBlendTolerance[0] = d.motionBlendTolerance[1] = d.motionBlendTolerance[2] = 0.0;
    s.Reset (true, true, true, d);

    // A value out of range falls back to 0, not to the nearest valid one: plane 3 becomes 0,
    // although plane 2 is accepted further down.
    EXPECT_EQ (s.plane, 0);
    EXPECT_EQ (s.units, 0);
    EXPECT_EQ (s.distanceMode, 0);
    EXPECT_EQ (s.distanceModeIJK, 1);
    EXPECT_EQ (s.latheMode, 1);
    EXPECT_EQ (s.cycleReturnMode, 1);
    // With all three tolerances at 0 the blend mode switches to 1; setting just one of them to
    // 0.25 below brings back mode 0.
    EXPECT_EQ (s.blendMode, 1);
    EXPECT_EQ (s.blendTolerance, 0.0);
    EXPECT_EQ (s.capturePlane, 0);

    d.programPlane = 2;
    d.motionBlendTolerance[1] = 0.25;
    s.Reset (true, true, true, d);
    EXPECT_EQ (s.plane, 2);
    EXPECT_EQ (s.blendMode, 0);
    EXPECT_EQ (s.blendTolerance, 0.25);
}

TEST (InterpStateModal, ResetWithoutOffsetsKeepsTheWorkOffsetsAndHomes)
{
    ModalStateCls s;
    s.workOffset = POSITION (1, 2, 3);
    s.localOffset = POSITION (4, 5, 6);
    s.coordSystem = 54;
    s.coordSystemOffset = POSITION (7, 8, 9);
    s.coordSystemRotation = 12;
    s.home1 = POSITION (10, 0, 0);
    s.home2 = POSITION (0, 20, 0);
    s.toolTable.Add (3)->diameter = 6;
    s.transformation.Shift (1, 1, 1);
    s.warpPoints.Add (POSITION (1, 1, 1));
    // No file is created here. HasParametersFile goes by the path being set, which also holds
    // after the reset.
    s.parametersPath = L"/tmp/Parameters.txt";
    s.namedTexts["a"] = "b";

    // The first two flags are false, which keeps the work offset, coordinate system, homes and
    // named texts. The local offset is cleared regardless.
    s.Reset (false, false, true);

    EXPECT_EQ (s.workOffset.Get (0), 1.0);
    EXPECT_EQ (s.coordSystem, 54);
    EXPECT_EQ (s.coordSystemOffset.Get (2), 9.0);
    EXPECT_EQ (s.coordSystemRotation, 12.0);
    EXPECT_EQ (s.home1.Get (0), 10.0);
    EXPECT_EQ (s.home2.Get (1), 20.0);
    EXPECT_TRUE (s.localOffset.IsZero());
    EXPECT_EQ (s.namedTexts.size(), 1u);

    // Never touched by a reset.
    EXPECT_EQ (s.toolTable.Count(), 1);
    EXPECT_TRUE (s.transformation.IsActive());
    EXPECT_EQ (s.warpPoints.GetCount(), 1);
    EXPECT_TRUE (s.HasParametersFile());

    s.Reset (true, true, true);
    EXPECT_TRUE (s.workOffset.IsZero());
    EXPECT_EQ (s.coordSystem, 1);
    EXPECT_TRUE (s.namedTexts.empty());
    // Even a reset with all flags set leaves the transformation active; a caller who wants it gone
    // has to clear it separately.
    EXPECT_TRUE (s.transformation.IsActive());
}

TEST (InterpStateModal, CopyWithAndWithoutParameters)
{
    CorvantixTest::FakeMachineStateProvider machine;

    ModalStateCls source;
    source.machinePos = POSITION (1, 2, 3);
    source.plane = 2;
    source.toolTable.Add (4)->comment = "drill";
    source.coordSystemTable.Add (2)->rotation = 30;
    source.transformation.Rotate (0, 0, 45);
    source.warpPoints.Add (POSITION (5, 5, 5));
    source.parameters.SetValue ("_mine", true, true, 42, -1, 0, 0, 0);
    source.parameters.Bind ("_bound", 7, 0);
    source.namedTexts["greeting"] = "hello";
    source.SetStoredValue ("Key", 3.5);
    source.name = "part";
    // Set to the opposite of what the target holds, as is captureUnits below, so that a wrongly
    // copied member would show.
    source.valid = false;
    source.captureUnits = 1;

    ModalStateCls target;
    target.SetMachineStateProvider (&machine);
    target.parametersPath = L"/tmp/p.txt";
    target.toolTableDirty = true;
    target.coordSystemTableDirty = true;
    target.captureUnits = 0;
    // An entry the source does not have, there to show that a copy without parameters empties the
    // target's store instead of leaving it alone.
    target.parameters.SetValue ("_old", true, true, 1, -1, 0, 0, 0);

    target.CopyFrom (&source, false);
    EXPECT_EQ (target.machinePos.Get (2), 3.0);
    EXPECT_EQ (target.plane, 2);
    EXPECT_EQ (target.toolTable.GetName (4), "drill");
    EXPECT_EQ (target.coordSystemTable.GetRotation (2), 30.0);
    EXPECT_TRUE (target.transformation.IsActive());
    EXPECT_EQ (target.warpPoints.GetCount(), 1);
    EXPECT_EQ (target.name, "part");
    EXPECT_EQ (target.parameters.GetCount(), 0);
    EXPECT_TRUE (target.namedTexts.empty());
    EXPECT_TRUE (std::isnan (target.GetStoredValue ("Key")));
    // The tables now hold the source's content, so the marks for changes to the target's former
    // tables are dropped with them.
    EXPECT_FALSE (target.toolTableDirty);
    EXPECT_FALSE (target.coordSystemTableDirty);

    // Never copied.
    EXPECT_TRUE (target.valid);
    EXPECT_EQ (target.captureUnits, 0);
    EXPECT_EQ (target.GetMachineStateProvider(), &machine);
    EXPECT_TRUE (target.HasParametersFile());

    target.CopyFrom (&source, true);
    EXPECT_EQ (target.parameters.GetValue ("_mine", true, true, -1), 42.0);
    EXPECT_EQ (target.namedTexts.at ("greeting"), "hello");
    EXPECT_EQ (target.GetStoredValue ("Key"), 3.5);
    // The copied store reaches its bound values through the target.
    EXPECT_EQ (target.parameters.GetReadLookup(), &target);
    EXPECT_EQ (target.parameters.GetWriteLookup(), &target);
    EXPECT_EQ (source.parameters.GetReadLookup(), &source);

    // The copy is deep: changing the source leaves the target.
    source.toolTable.Find (4)->comment = "changed";
    source.warpPoints.Clear();
    EXPECT_EQ (target.toolTable.GetName (4), "drill");
    EXPECT_EQ (target.warpPoints.GetCount(), 1);

    // A null source is ignored, even with the parameters flag set, and the target keeps what it
    // had.
    target.CopyFrom (nullptr, true);
    EXPECT_EQ (target.plane, 2);
}

TEST (InterpStateModal, SymbolsStoredValuesAndMeta)
{
    ModalStateCls s;
    // A symbol name needs a leading underscore and at least one character after it. An underscore
    // further in, as in a_b, does not count, so such names are left to the evaluator.
    EXPECT_FALSE (s.HasSymbol ("_"));
    EXPECT_FALSE (s.HasSymbol ("x"));
    EXPECT_FALSE (s.HasSymbol ("a_b"));
    EXPECT_TRUE (s.HasSymbol ("_x"));

    // The result 0 means refused, and nothing is stored; 1 below means written.
    EXPECT_EQ (s.WriteSymbol ("value", 3), 0);
    EXPECT_EQ (s.parameters.GetCount(), 0);

    EXPECT_EQ (s.WriteSymbol ("_Value", 3), 1);
    double v = 0;
    // Parameter names ignore case, so _Value is found as _value. The keys of SetStoredValue do
    // not: "Depth" and "depth" differ further down.
    EXPECT_TRUE (s.GetSymbol ("_value", v));
    EXPECT_EQ (v, 3.0);
    EXPECT_FALSE (s.GetSymbol ("_unknown", v));
    // A failed lookup overwrites the output with NaN, so the 3.0 from the call before cannot be
    // mistaken for a result.
    EXPECT_TRUE (std::isnan (v));

    // System ids are served by the modal state: _x is the program X, read-only.
    s.parameters.Bind ("_x", 1, 5);
    s.programPos.SetX (4.5);
    // The binding holds no value of its own. X is assigned after Bind and still read as 4.5, so
    // the read goes to the current program position.
    EXPECT_TRUE (s.GetSymbol ("_x", v));
    EXPECT_EQ (v, 4.5);
    EXPECT_EQ (s.WriteSymbol ("_x", 1), 0);

    s.SetStoredValue ("Depth", 2.5);
    EXPECT_EQ (s.GetStoredValue ("Depth"), 2.5);
    EXPECT_TRUE (std::isnan (s.GetStoredValue ("depth")));

    // M58 switches the flag, but no metamorphosis is built in.
    s.metaEnabled = true;
    EXPECT_FALSE (s.meta.IsActive());
    const POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    // With the flag on but no active metamorphosis, a position has to pass through unchanged on
    // all nine axes.
    EXPECT_TRUE (s.ToMachine (p).IsEqual (p));
}

TEST (InterpStateModal, PositionsAndTheMachineLink)
{
    ModalStateCls s;
    s.machinePos[3] = std::numeric_limits<double>::quiet_NaN();
    // False means that something had to be repaired: the NaN axis is set to 0 in place, so the
    // second call finds nothing to do and returns true.
    EXPECT_FALSE (s.ValidatePositions());
    EXPECT_EQ (s.machinePos.Get (3), 0.0);
    EXPECT_TRUE (s.ValidatePositions());

    // Without a linked machine there is nothing to read, which gives the same false as a machine
    // that has not moved.
    EXPECT_FALSE (s.UpdatePositionFromMachine());

    CorvantixTest::FakeMachineStateProvider machine;
    s.SetMachineStateProvider (&machine);
    s.workOffset = POSITION (10, 0, 0);
    machine.machinePosition = POSITION (15, 1, 2);
    machine.outputBits = 0x5;
    EXPECT_TRUE (s.UpdatePositionFromMachine());
    // Machine X 15 less the work offset of 10 gives program X 5.
    EXPECT_EQ (s.programPos.Get (0), 5.0);
    EXPECT_EQ (s.outputs, 0x5u);
    EXPECT_FALSE (s.UpdatePositionFromMachine());   // did not move

    s.operatorOffset = POSITION (1, 1, 1, 0, 0, 0, 0, 0, 0);
    // The 15 taken over by the last refresh plus the operator offset of 1.
    EXPECT_EQ (s.AddOperatorOffset (s.machinePos).Get (0), 16.0);

    s.units = 1;
    s.plane = 1;
    s.distanceMode = 1;
    s.SaveModalSnapshot();
    EXPECT_EQ (s.captureUnits, 1);
    EXPECT_EQ (s.capturePlane, 1);
    EXPECT_EQ (s.captureDistanceMode, 1);
    // The snapshot's offset is zero although the work offset is 10 in X and the operator offset is
    // 1, so neither of them is what it records.
    EXPECT_TRUE (s.captureOffset.IsZero());
}

TEST (InterpStateModal, ExpressionsReachTheNamedParameters)
{
    ModalStateCls s;
    s.parameters.SetValue ("_depth", true, true, 2.5, -1, 0, 0, 0);

    Corvantix::ExpressionUtils::Evaluator evaluator;
    // The evaluator asks the state for names with an underscore and keeps plain names such as
    // local itself. Hence 2.5 * 2 + 4 = 9 draws on both sources.
    evaluator.AddSymbolProvider (&s);
    evaluator.SetSymbolValue ("local", false, 4);

    double v = 0;
    std::string error;
    ASSERT_TRUE (evaluator.Execute ("(_depth * 2 + local)", v, error, &s.meta)) << error;
    EXPECT_DOUBLE_EQ (v, 9.0);

    // The assignment goes through the state's WriteSymbol and creates _result in the parameter
    // store, where it outlasts the evaluator.
    ASSERT_TRUE (evaluator.Evaluate ("_result = 7", v, &s.meta));
    EXPECT_EQ (s.parameters.GetValue ("_result", true, true, -1), 7.0);
    EXPECT_FALSE (s.parameters.Exists ("local"));
}

TEST (InterpStateModal, ShapeListIsEmptiedByCopyAndByResetWithShapes)
{
    auto addShape = [] (ModalStateCls& s)
    {
        auto* poly = new Corvantix::Poly();
        poly->AddVertex (Corvantix::Vertex (POSITION (1, 2, 3)));
        // The list takes over the polygon, so nothing here deletes it.
        s.shapeList.AddPoly (poly);
    };

    ModalStateCls source, target;
    addShape (source);
    addShape (target);

    // A copy starts with no shapes of its own and never takes the source's.
    target.CopyFrom (&source, true);
    EXPECT_EQ (target.shapeList.GetCount(), 0);
    EXPECT_EQ (source.shapeList.GetCount(), 1);

    // The third flag alone decides about the shapes: the first two are false in both calls, and
    // the list is emptied just by the second.
    source.Reset (false, false, false);
    EXPECT_EQ (source.shapeList.GetCount(), 1);
    source.Reset (false, false, true);
    EXPECT_EQ (source.shapeList.GetCount(), 0);

    addShape (source);  // the destructor frees it (checked by the leak sanitizer)
}
