#pragma once

#include "../../interpreter/exec/RunFixture.h"

#include "core/Poly.h"
#include "interpreter/state/TransformationCls.h"
#include "windows/dialogs/ProgramTransformTarget.h"

#include <string>
#include <vector>

namespace DialogTest
{
/** A program transformation target over the runner's own modal state: what
    a dialog changes there is what the next run of a program goes through.
    The undo list and the redraws are counted, refusals kept. */
struct Target final : public ProgramTransformTarget
{
    RunTest::Runner run;
    std::vector<TransformationCls> undo;
    int redraws = 0;
    juce::StringArray refusals;
    POSITION machine = POSITION::Zero();
    POSITION work = POSITION::Zero();
    POSITION cameraOffset = POSITION::Zero();
    bool hasExtents = false;
    POSITION minimum = POSITION::Undefined(), maximum = POSITION::Undefined();
    POSITION line = POSITION::Undefined();

    Interpreter::ModalStateCls& GetModalState() override { return run.state; }
    void PushUndo() override { undo.push_back (run.state.transformation); }
    void RedrawIfAuto() override { ++redraws; }
    void ShowRefusal (const juce::String&, const juce::String& text) override { refusals.add (text); }
    POSITION GetMachinePosition() override { return machine; }
    POSITION GetWorkPosition() override { return work; }
    POSITION GetCameraOffsetAt (double) override { return cameraOffset; }
    bool GetExtents (POSITION& lo, POSITION& hi) override
    {
        lo = minimum;
        hi = maximum;
        return hasExtents;
    }
    POSITION GetSelectedLinePosition() override { return line; }
    POSITION MachineToShiftFrame (const POSITION& p) override { return run.state.MachineToWork (p, false, 0.0, false, false); }
    POSITION MachineToProgram (const POSITION& p) override { return run.state.ToWork (p); }
    Corvantix::Poly* GetMachinePoints() override { return &points; }
    Corvantix::Poly points;

    /** The end points (X, Y, Z) of the moves of a program run on the fake machine. */
    std::vector<std::array<double, 3>> Ends (const std::vector<std::string>& program)
    {
        run.sink.records.clear();
        run.Machine (program);
        std::vector<std::array<double, 3>> ends;
        for (const auto& r : run.sink.records)
            if (r.IsMove())
                ends.push_back ({ r.move.end[0], r.move.end[1], r.move.end[2] });
        return ends;
    }
};

/** A square of 10 at the origin, at Z -1. */
inline const std::vector<std::string>& Square()
{
    static const std::vector<std::string> program { "G90 G21 G1 F600 X0 Y0 Z-1", "X10", "Y10", "X0", "Y0", "M2" };
    return program;
}
} // namespace DialogTest
