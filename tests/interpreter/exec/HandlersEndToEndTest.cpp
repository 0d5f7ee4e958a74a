/*  The block handlers behind the real runner: programs run through the
    interpreter with a recording command sink (a machine run) or a recording
    position sink (a preview), checking what block execution passes on. */

#include "HandlerFixture.h"

#include "interpreter/run/InterpreterCls.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/run/InterpreterPosCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/LineListCls.h"

using namespace HandlerTest;

namespace
{
    class RecordingCommands : public Interpreter::InterpreterCmdCls
    {
    public:
        std::vector<MotionCmd::Data> records;
        int AddCmd (MotionCmd::Data* record) override
        {
            // Stored by value, because the pointer belongs to the caller.
            records.push_back (*record);
            return 1;
        }
        // The pointers lead into records, and a later AddCmd may move its storage, so call this
        // once the run is over.
        std::vector<const MotionCmd::Data*> ofType (int type) const
        {
            std::vector<const MotionCmd::Data*> out;
            for (const MotionCmd::Data& r : records)
                if (r.type == type)
                    out.push_back (&r);
            return out;
        }
    };

    class RecordingPositions : public Interpreter::InterpreterPosCls
    {
    public:
        std::vector<SinkPoint> points;
        int starts = 0, ends = 0;
        void Reset() override {}
        void Start (int, const POSITION*) override { ++starts; }
        void End (int) override { ++ends; }
        bool Point (int line, const POSITION& p, int kind, int segment, const uint8_t*, int32_t colour) override
        {
            points.push_back ({ line, p, kind, segment, colour });
            return true;
        }
    };

    // The interpreter holds pointers to the other members. They are declared before it or live as
    // long as the struct, and errors must come first because the interpreter's initialiser takes
    // its address.
    struct ProgramRun
    {
        Interpreter::ErrorInfoCls errors;
        Interpreter::ModalStateCls state;
        Interpreter::LineListCls lines;
        Interpreter::InterpreterCls interpreter { &errors };
        RecordingCommands commands;
        RecordingPositions positions;

        explicit ProgramRun (const std::vector<std::string>& program)
        {
            Interpreter::BuildCodeRowIndexes();
            state.Reset (true, true, true);
            state.ResetPositions();
            state.distanceModeIJK = Interpreter::distanceIncremental;
            lines.LoadFromStringList (program, "");
            interpreter.SetLineList (&lines);
            interpreter.SetModalState (&state, nullptr);
        }

        /** A machine run: every record through the command sink. Answers the final result. */
        int machine()
        {
            interpreter.SetSinks (&commands, nullptr);
            // A result of 0 means there is more to run, -1 is a normal end and 1 an error.
            int r = interpreter.InitInterp (false);
            // The guard turns an endless program into a failed check: after 100000 steps the
            // result is still 0, which matches neither expected end.
            for (int guard = 0; r == 0 && guard < 100000; ++guard)
                r = interpreter.NextInterp();
            // Closes a run the loop left open; r keeps the result from before.
            if (interpreter.IsRunning())
                interpreter.Finish();
            return r;
        }

        /** A preview: the whole program into the position sink. */
        int preview (bool probeArrows = false)
        {
            Interpreter::LineParseCls::Options options;
            // The other options keep their defaults here.
            options.NoStartCheckA = probeArrows;
            interpreter.SetOptions (options);
            interpreter.SetSinks (nullptr, &positions);
            return interpreter.RunToEnd (false);
        }
    };
}

// Follows one program from text to completed records, checking rates, axis flags and the position
// each move starts from.
TEST (HandlersEndToEnd, MovesProbeAndSpindleRecords)
{
    ProgramRun run ({ "G21 G90 G94 F600", "G0 X10 Y5", "G0 A90", "G1 X20", "G38.2 Z-50", "S1200 M3", "G3 X10 Y15 I-10 J0",
               "M5", "M2" });
    // Rates are per minute. Two different values are needed to see which one a rapid was given.
    run.interpreter.GetOptions().Settings.speedTraverse = 3000;
    run.interpreter.GetOptions().Settings.speedTraverseABC = 600;
    ASSERT_EQ (run.machine(), -1) << run.errors.FormatMessage (true);

    const auto traverse = run.commands.ofType (MotionCmd::typeMoveTraverse);
    ASSERT_EQ (traverse.size(), 2u);
    EXPECT_EQ (traverse[0]->move.feedF, 3000.0);
    EXPECT_EQ (traverse[1]->move.feedF, 600.0);     // A alone: the rotary rate, chosen at completion
    // 600 per minute divided by 60.
    EXPECT_EQ (traverse[1]->move.feed, 10.0);

    ASSERT_EQ (run.commands.ofType (MotionCmd::typeProbe).size(), 1u);
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeProbe)[0]->probe.probeKind, 2);
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeSynchronize).size(), 1u);

    const auto lines = run.commands.ofType (MotionCmd::typeMoveLine);
    // One is G1 X20, the other the probe's own move, which carries the probe kind and ends at
    // Z-50.
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[1]->move.probeKind, 2);
    EXPECT_EQ (lines[1]->move.end[2], -50.0);
    EXPECT_EQ (lines[0]->move.feed, 10.0);
    // The flags mark the axes named in the block: G1 X20 sets X and leaves Y at 0, although Y
    // stands at 5.
    EXPECT_EQ (lines[0]->move.axisFlags[0], 1);
    EXPECT_EQ (lines[0]->move.axisFlags[1], 0);
    EXPECT_EQ (lines[0]->move.direction[0], 1.0);   // completed before the sink saw it

    const auto spindle = run.commands.ofType (MotionCmd::typeSpindle);
    // M3 gives direction 1 at S1200, and M5 gives direction 0.
    ASSERT_EQ (spindle.size(), 2u);
    EXPECT_EQ (spindle[0]->spindle.direction, 1);
    EXPECT_EQ (spindle[0]->spindle.speed, 1200.0);
    EXPECT_EQ (spindle[1]->spindle.direction, 0);
    EXPECT_TRUE (run.commands.ofType (MotionCmd::typeSpindleCmd).empty());

    // The probe does not move the program: the arc starts at X20 Y5, Z unchanged.
    const auto arcs = run.commands.ofType (MotionCmd::typeMoveArc);
    ASSERT_EQ (arcs.size(), 1u);
    EXPECT_EQ (arcs[0]->move.start[0], 20.0);
    EXPECT_EQ (arcs[0]->move.start[2], 0.0);
    // From X20 Y5 with I-10 the centre is X10 Y5 and the radius 10. The end X10 Y15 lies straight
    // above the centre, a quarter turn counterclockwise, so the sweep is π/2 and the length 10 ·
    // π/2, about 15.7.
    EXPECT_NEAR (arcs[0]->move.arcSweep, 3.141592653589793 / 2, 1e-12);
    EXPECT_NEAR (arcs[0]->move.groupLength[0], 10 * 3.141592653589793 / 2, 1e-9);
}

TEST (HandlersEndToEnd, OutputsOffsetsAndTables)
{
    ProgramRun run ({ "G21 G90", "M62 P0 Q5", "M63 P2 Q1000", "#100=1", "#101=258", "M64 H1 E2 Q100 L4", "M65 Q258",
               "G10 L1 P3 R2 Z12.5", "T3 M6", "G43 H3", "G0 X0 Y0 Z0", "G10 L20 P1 X5", "G0 X0", "G4 P1.5",
               "G64 P0.1", "M11 P10", "M2" });
    ASSERT_EQ (run.machine(), -1) << run.errors.FormatMessage (true);

    // G10 L1 is given the radius, R2, and the table stores the diameter, 2 · 2 = 4.
    EXPECT_EQ (run.state.toolTable.Find (3)->diameter, 4.0);
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeOutput)[0]->output.value, 5);
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeOutputPWM)[0]->outputPWM.duty, 50.0);

    const auto ext = run.commands.ofType (MotionCmd::typeExtOut);
    ASSERT_EQ (ext.size(), 1u);
    EXPECT_EQ (ext[0]->bus.dataLen, 4);
    // Q100 names the first parameter to send: #100 holds 1 and lands in byte 2, #101 follows in
    // byte 3.
    EXPECT_EQ (ext[0]->bus.data[2], 1);
    EXPECT_EQ (ext[0]->bus.data[3], 2);         // 258 cut to its low byte
    // M65 cuts its value the same way: 258 - 256 = 2.
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeSerial)[0]->bus.data[0], 2);

    // G43 H3 shifts Z by the tool length; G10 L20 makes the current X read 5.
    const auto traverse = run.commands.ofType (MotionCmd::typeMoveTraverse);
    ASSERT_EQ (traverse.size(), 2u);
    // Tool 3 was given the length 12.5, so programmed Z0 ends at 0 + 12.5.
    EXPECT_NEAR (traverse[0]->move.end[2], 12.5, 1e-12);
    // The axis stood at 0 when G10 L20 made it read 5, which puts the origin at 0 - 5 = -5; G0 X0
    // then goes there.
    EXPECT_NEAR (traverse[1]->move.end[0], -5.0, 1e-12);

    EXPECT_EQ (run.commands.ofType (MotionCmd::typeDelay)[0]->delay.seconds, 1.5);
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeMotionMode)[0]->motionMode.tolerance, 0.1);
    EXPECT_EQ (run.commands.ofType (MotionCmd::typeLimitsSoftEnable)[0]->limits.enable, 0);
}

TEST (HandlersEndToEnd, HandlerErrorsStopTheRun)
{
    // Each row holds the failing block, the start of its message and the innermost trace entry,
    // which names the handler that refused it.
    struct Case { const char* line; const char* message; const char* tag; } cases[] = {
        { "M59 P9", "Value P must be beween 1 and 8", "Cmd_WaitForInput" },
        { "G10 L3 X0 Y0 Z0 A0 B0 C0 I0 J0 K0", "Transformation is not valid", "Set_Transformation" },
        { "G3 X0 Y10.5 I-10 J0", "Arc radius to end point and arc radius to start point are different", "Cmd_MotionArc" },
        { "G93 G1 X5", "Inverse time move without F word is not valid", "SetMove" },
        { "T1000", "Tool number is not valid", "Set_ToolSelected" },
        { "M64 H3 Q1", "Value H must be beween 1 and 2", "Cmd_OutputSPI" },
    };
    for (const Case& c : cases)
    {
        // The failing block is always at index 2, after a move to X10 Y0. The arc row relies on
        // that: its centre is X0 Y0, so the start radius is 10 and the end radius 10.5. The G93
        // row fails although F100 was set earlier, since inverse time needs an F of its own.
        ProgramRun run ({ "G21 G90 F100", "G0 X10 Y0", c.line, "G0 X0", "M2" });
        EXPECT_EQ (run.machine(), 1) << c.line;
        // rfind with position 0 matches only at the beginning, so the message may go on after the
        // expected text.
        EXPECT_EQ (run.errors.GetMessage().rfind (c.message, 0), 0u) << c.line << ": " << run.errors.GetMessage();
        EXPECT_EQ (run.errors.GetTrace (0), c.tag) << c.line;
        int line = -1;
        run.errors.GetErrorLine (line);
        // Lines count from 0, so 2 is the row's block.
        EXPECT_EQ (line, 2) << c.line;
    }
}

TEST (HandlersEndToEnd, CompensationOffInALatheHeader)
{
    // G40 must be accepted in the G18 plane even though no compensation was ever started.
    ProgramRun run ({ "G18 G40 G90", "G0 X10 Z0", "M2" });
    EXPECT_EQ (run.machine(), -1) << run.errors.FormatMessage (true);
}

TEST (HandlersEndToEnd, PreviewReceivesPoints)
{
    ProgramRun run ({ "G21 G90 G94 G61 F600 S0", "G0 X10 Y0", "G1 X20", "G3 X0 Y0 I-10 J0", "G38.2 Z-100", "G33 Z-5 K1", "M2" });
    ASSERT_EQ (run.preview (true), -1) << run.errors.FormatMessage (true);

    const std::vector<SinkPoint>& p = run.positions.points;
    ASSERT_GT (p.size(), 10u);
    EXPECT_EQ (p[0].kind, 2);
    ExpectPosition (p[0].position, POSITION (10, 0, 0));
    EXPECT_EQ (p[1].kind, 3);
    EXPECT_EQ (p[1].line, 2);
    size_t i = 2;
    // Skips the arc's pieces without fixing their number, which depends on how finely the arc is
    // divided.
    while (i < p.size() && p[i].kind == 4)
        ++i;
    // Means at least two arc points, since counting began at index 2.
    EXPECT_GT (i, 3u);
    ExpectPosition (p[i - 1].position, POSITION (0, 0, 0), 1e-9);
    // After the arc come six points for the probe's arrow and one for G33.
    ASSERT_EQ (p.size(), i + 7);
    for (size_t k = i; k < i + 6; ++k)
        EXPECT_EQ (p[k].kind, 6);                       // the probe's arrow, cut to 15 mm
    // The probe aims from Z0 at Z-100, but the third arrow point already stops at Z-15.
    EXPECT_NEAR (p[i + 2].position[2], -15.0, 1e-12);
    EXPECT_EQ (p[i + 6].kind, 5);

    // The preview run counted the program: 10 + 10π mm of feed moves after the first rapid.
    const Interpreter::ProgramStatisticsCls& s = run.interpreter.GetParser().GetHandlers().Stats;
    // G1 adds 10 and the half circle of radius 10 adds 10π, about 41.4 together. Neither the
    // probe's travel nor the G33 move is in the sum.
    EXPECT_NEAR (s.pathLength, 10 + 10 * 3.141592653589793, 1e-9);
    EXPECT_DOUBLE_EQ (s.all.max[0], 20.0);
    EXPECT_DOUBLE_EQ (s.all.max[1], 10.0);       // the half circle passes Y + 10
}
