/*
 * Lets tests call the block handlers directly, with no parser or output queue around them. The
 * derived class answers the handlers' hooks from public fields that a test sets beforehand, and
 * keeps what the handlers hand out. Emitted records are stored raw; a test then asks for a
 * completed copy of one, or passes completed copies of all of them through statistics and drawing,
 * where drawn points come back through the point hook. The position helpers compare results axis
 * by axis.
 */
#pragma once

#include "interpreter/exec/BlockHandlersCls.h"
#include "interpreter/exec/CompleteMotionRecord.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace HandlerTest
{

/** One point the recording position sink received. */
struct SinkPoint
{
    int line;
    POSITION position;
    // In the preview test 2 is a rapid, 3 a feed line, 4 a piece of an arc, 5 the G33 move and 6
    // the probe's arrow.
    int kind;
    int segment;
    int32_t colour;
};

/** The block handlers over a modal state of their own, with a recording output
    queue and position sink, switchable sinks, a settable call depth and
    subroutine entry, local parameters and a fake cutter compensation. */
class Handlers : public Interpreter::BlockHandlersCls
{
public:
    Interpreter::ModalStateCls state;
    Interpreter::ErrorInfoCls errors;
    std::vector<MotionCmd::Data> records;
    std::vector<SinkPoint> points;
    // Both sinks start switched off, so a test that depends on one must turn it on before calling
    // a handler.
    bool cmdSink = false;
    bool posSink = false;
    bool collectStatistics = false;
    bool refusePoints = false;
    bool sinkHandlesArcs = false;
    int arcCalls = 0;
    int line = 7;
    // Differs from line on purpose of the checks: 3 against 7 shows which of the two a handler
    // used.
    int outermostLine = 3;
    int callDepth = 1;
    int subKind = 0, subSource = 0;
    bool hasSubEntry = false;
    // X, Y and Z count as programmed and the other six axes do not, until a test changes this.
    uint8_t flags[9] = { 1, 1, 1, 0, 0, 0, 0, 0, 0 };
    std::map<int, double> locals;
    int startStateCalls = 0;

    // The start hook writes active, x, y, side and diameter. The remaining fields go the other
    // way: a test fills them in and the stop hook answers with them.
    struct Compensation
    {
        bool active = false;
        double x = 0, y = 0, diameter = 0;
        int side = 0;
        bool releasesRecord = false;
        double lastX = 0, lastY = 0;
        int inserted = 0;
    } comp;

    Handlers()
    {
        // The modal defaults come from the settings record, which other tests
        // load; the handler tests start from fixed ones.
        state.ResetPositions();
        state.units = Interpreter::unitsMillimetres;
        state.plane = Interpreter::planeXY;
        state.distanceMode = Interpreter::distanceAbsolute;
        state.distanceModeIJK = Interpreter::distanceIncremental;
        state.feedMode = Interpreter::feedPerMinuteMode;
        // 600 per minute is 10 per second, the unit in which a completed record holds its feed.
        state.feedPerMinute = 600.0;
        state.spindleMode = Interpreter::spindleRpmMode;
        state.spindleRpm = 0.0;
        state.blendMode = Interpreter::blendExactPath;
        state.blendTolerance = 0.0;
    }

    std::string message() const { return errors.GetMessage(); }
    std::string trace (int i) const { return errors.GetTrace (i); }

    /** The record at index, completed as the output queue hands it on. */
    MotionCmd::Data completed (size_t index)
    {
        // Works on a copy, so the stored record stays raw; at() throws if nothing was emitted at
        // that index.
        MotionCmd::Data r = records.at (index);
        // Completion reads the state provider and Settings as they are at this call, not as they
        // were when the record was emitted.
        Interpreter::CompleteMotionRecord (&r, state.GetMachineStateProvider(), Settings);
        return r;
    }

    /** Completes, counts and draws every record, as the simulation loop does. */
    void simulate()
    {
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Statistics and drawing both need the completed record, so completion comes first.
            MotionCmd::Data r = completed (i);
            CollectProgramStatistics (&r);
            DrawCmd (&r);
        }
    }

protected:
    Interpreter::ModalStateCls& HandlerState() override { return state; }
    void HandlerEmit (const MotionCmd::Data& record) override { records.push_back (record); }
    bool HandlerHasCmdSink() override { return cmdSink; }
    bool HandlerHasPosSink() override { return posSink; }
    bool HandlerCollectStatistics() override { return collectStatistics; }
    int HandlerLine() override { return line; }
    int HandlerOutermostLine() override { return outermostLine; }
    // The block text is fixed, whatever the test executes; only the line number follows the field.
    Interpreter::BlockErrorSite HandlerErrorSite() override { return { &errors, "G1 X1", line, "" }; }
    void HandlerAxisFlags (uint8_t out[9]) override { for (int i = 0; i < 9; ++i) out[i] = flags[i]; }
    int HandlerCallDepth() override { return callDepth; }
    bool HandlerSubEntry (int& kind, int& source) override { kind = subKind; source = subSource; return hasSubEntry; }
    double HandlerNumberedParameter (int n) override
    {
        // Numbers from 1000 up go to the base class. Below that the locals answer: with locals {1:
        // 2.5}, #1 gives 2.5 and #2 gives NaN, the mark of an unset parameter.
        if (n >= 1000)
            return BlockHandlersCls::HandlerNumberedParameter (n);
        const auto it = locals.find (n);
        return it != locals.end() ? it->second : std::nan ("");
    }
    void HandlerStartState() override { ++startStateCalls; }

    bool HandlerSinkPoint (int l, const POSITION& p, int kind, int segment, const uint8_t*, int32_t colour) override
    {
        // A refused point is not recorded, so points holds accepted ones only.
        if (refusePoints)
            return false;
        points.push_back ({ l, p, kind, segment, colour });
        return true;
    }

    bool HandlerSinkArc (int, const POSITION&, const POSITION&, double, double, double, const double*,
                         const double*, const double*, int, const uint8_t*, int32_t, bool& handled) override
    {
        // The call is counted even when the arc is not taken; handled carries that answer, while
        // the return value stays true.
        ++arcCalls;
        handled = sinkHandlesArcs;
        return true;
    }

    void HandlerCompStart (double x, double y, int side, double diameter) override
    {
        comp.active = true;
        comp.x = x;
        comp.y = y;
        comp.side = side;
        comp.diameter = diameter;
    }

    bool HandlerCompStop (double& lastX, double& lastY, int& inserted) override
    {
        // Only active is cleared, so the values passed at the start can still be checked after the
        // stop.
        comp.active = false;
        inserted = comp.inserted;
        lastX = comp.lastX;
        lastY = comp.lastY;
        return comp.releasesRecord;
    }
};

inline void ExpectPosition (const POSITION& actual, const POSITION& expected, double tolerance = 1e-9)
{
    // EXPECT rather than ASSERT, so one failure reports every axis that differs.
    for (int i = 0; i < POSITION::numAxes; ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "axis " << i;
}

inline void ExpectPosition (const AxisArray& actual, const POSITION& expected, double tolerance = 1e-9)
{
    ExpectPosition (POSITION (actual), expected, tolerance);
}

} // namespace HandlerTest
