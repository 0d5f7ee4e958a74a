#pragma once

#include "core/ArcStepper.h"
#include "core/Position.h"
#include "core/Vector.h"
#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/exec/ProgramStatisticsCls.h"
#include "interpreter/exec/RunSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

class ModalStateCls;

/** The block command handlers: what turns an executed block into modal-state
    changes, motion command records and preview points.

    Block execution calls one handler per code of a block, after it has checked
    the words and converted them to millimetres (an axis whose word is missing
    is not finite). The move handlers (straight, probe, arc, spindle
    synchronised) emit their records in every run, so that a simulation can
    draw them; every other record is emitted only while a command sink is
    attached, and in a simulation only the modal state changes. The preview
    calls turn a completed record into points for the position sink, and every
    record of a whole-program simulation also feeds the run statistics.

    A run of the interpreter owns a RunHandlersCls, which derives from this
    class and supplies the links below (modal state, output queue, sinks, the
    current line and call frame, cutter compensation); the defaults stand for
    a run without any of them, so a test can drive the handlers alone.

    Every handler answers 0, or 1 after it has reported the failure through the
    error site with its own name as the tag. Records carry machine coordinates in
    mm and degrees; feeds in records are units per minute (feedF) and units per
    second (feed). */
class BlockHandlersCls
{
public:
    BlockHandlersCls();
    virtual ~BlockHandlersCls();

    BlockHandlersCls (const BlockHandlersCls&) = delete;
    BlockHandlersCls& operator= (const BlockHandlersCls&) = delete;

    /** How probing moves and arcs are drawn in the preview. */
    struct PreviewOptions
    {
        double arcTolerance = 0.5;      ///< chord tolerance of drawn arcs, mm
        bool probeArrows = false;       ///< probing moves as arrows
        bool probeLines = false;        ///< probing moves as a line out and back
    };

    //==============================================================================
    // Moves

    /** Fills the move part of a record whose type is set (3, 4 or 5): start and
        end (machine coordinates), the axis flags of the block and the feed
        fields. segments is the number of pieces the programmed move was cut
        into (the inverse-time value is spread over them). */
    int SetMove (MotionCmd::Data& record, const POSITION& start, const POSITION& end, int segments);

    /** G0, G1 and every straight piece of other commands. machineCoords: the end
        is in machine coordinates and no target conversion applies. */
    int Cmd_MotionStraight (bool machineCoords, bool traverse, const POSITION& programEnd, const POSITION& machineEnd);

    /** G31 (kind 2) and G38.n (kind n). The modal positions stay where they are. */
    int Cmd_MotionProbe (bool machineCoords, const POSITION& programEnd, const POSITION& machineEnd, int probeKind);

    /** G32, G33 (rigidTap false) and G33.1 (rigidTap true, p its P word,
        rounded); the pitch in mm per revolution. */
    int Cmd_MotionSync (bool machineCoords, const POSITION& programEnd, const POSITION& machineEnd,
                        double pitch, bool rigidTap, double p);

    /** G2 and G3: turns negative clockwise, positive counter-clockwise, its
        magnitude the number of turns. start, end and centre in program
        coordinates (machine coordinates for G53). */
    int Cmd_MotionArc (bool machineCoords, int plane, int turns, const POSITION& start, const POSITION& end,
                       const VECTOR& centre, const POSITION& programEnd, const POSITION& machineEnd);

    //==============================================================================
    // Preview and statistics

    /** One point to the position sink through the call-depth filter; 2 when the
        sink refused it. */
    int DrawPoint (int line, const POSITION& position, int kind, int segment, const uint8_t* axisFlags);
    /** Whether the call-depth and subroutine filters keep the current block's points from the sink. */
    bool PreviewHidden();
    int DrawArc (int line, const POSITION& start, const POSITION& end, double sweep, double radius, double tolerance,
                 const double* centre, const double* axial, const double* normal, int segment, const uint8_t* axisFlags);
    int DrawArrow (int line, const POSITION& start, const POSITION& direction, int kind, int segment,
                   const uint8_t* axisFlags);
    /** Draws a completed record; records that are not moves draw nothing. */
    int DrawCmd (const MotionCmd::Data* record);
    /** Adds a completed record to the run statistics when a position sink is
        attached or statistics are asked for. */
    void CollectProgramStatistics (const MotionCmd::Data* record);

    //==============================================================================
    // Modal setters without a record
    int Set_Units (int units);
    int Set_Plane (int plane);
    int Set_DistanceMode (int mode);
    int Set_DistanceModeIJK (int mode);
    int Set_DistanceModeABC (int mode);
    int Set_LatheMode (int mode);
    int Set_CycleReturnMode (int mode);
    int Set_PolarMode (int mode);
    int Set_FeedMode (int mode);
    /** The feed of the current feed mode (mm/min, inverse time, mm/rev). */
    int Set_FeedRate (double feed);
    int Set_SpindleMode (int mode);
    int Set_ToolSelected (int tool);
    int Set_ToolSet (int tool);
    int Cmd_ToolChange();

    // Modal setters and machine commands with a record
    /** rpm, or surface speed in mm/min under G96. */
    int Cmd_SpindleSpeed (double speed);
    /** 0 stop (M5), 1 clockwise (M3), 2 counter-clockwise (M4). */
    int Cmd_Spindle (int state);
    int Cmd_CoolantMist (bool on);
    int Cmd_CoolantFlood (bool on);
    int Cmd_MotorsEnable (bool on);
    int Cmd_LimitsHardEnable (bool on);
    int Cmd_LimitsSoftEnable (bool on);
    /** mode 1 exact stop (G61), 0 blending (G64) with a tolerance in mm. */
    int Set_MotionMode (int mode, double tolerance);
    int Cmd_Pause (bool optional);
    int Cmd_Synchronize();
    /** New machine values; axes that are not finite keep the machine position. */
    int Cmd_SetPosition (const POSITION& position);
    int Cmd_Delay (double seconds);
    int Cmd_Begin();
    /** Cmd_Begin's work: answers whether the machine position moved. */
    bool BeginFromMachine();
    int Cmd_End();

    // Option switches (Option records of kinds 1 to 9)
    int Cmd_OverridesEnable (bool on);
    int Cmd_FeedOverrideEnable (bool on);
    int Cmd_SpindleOverrideEnable (bool on);
    int Cmd_PauseEnable (bool on);
    /** speed in units per minute; the record carries speed / 60. */
    int Cmd_THCEnable (bool on, bool flag, double speed);
    int Cmd_TransformationEnable (bool on);
    int Cmd_MetaEnable (bool on);
    int Cmd_WarpEnable (bool on);
    int Cmd_SwapEnable (bool on);

    //==============================================================================
    // Outputs, input wait and bus commands. Word values are passed as read and
    // rounded here to the nearest integer (halves away from zero, saturating).
    int Cmd_WaitForInput (double p);
    int Cmd_Output (double p, double q);
    int Cmd_OutputPWM (double p, double frequency, double duty);
    /** RC servo position r in percent: 0 the low, 100 the high pulse width. */
    int Cmd_OutputRC (double p, double r);
    int Cmd_OutputSPI (double h, double value, double length);
    int Cmd_OutputSPIpin (double h, double pin, double q, double length);
    /** count parameters from start into a field of length bytes, right-aligned. */
    int Cmd_OutputSPIparam (double h, double start, double count, double replyTag, double replyLen, double length);
    int Cmd_OutputSerial (double h, double value);
    int Cmd_OutputSerialparam (double h, double start, double count, double replyTag, double replyLen);
    int Cmd_OutputI2C (double address, double value);
    int Cmd_OutputI2Cparam (double address, double start, double count, double replyTag, double replyLen);

    //==============================================================================
    // Offsets, tables, transformation and compensation start
    int Set_ToolTableEntry (int tool, const POSITION& offsets, const std::string& name, double diameter);
    int Set_ToolTableEntryFromPosition (int tool, const POSITION& values, const std::string& name, double diameter);
    int Set_CoordinateSystemEntry (int number, const POSITION& origin, double rotation);
    int Set_CoordinateSystemEntryFromPosition (int number, const POSITION& values, double rotation);
    /** The twelve values X Y Z A B C U V W I J K of G10 L3 as a 3×4 matrix. */
    int Set_Transformation (const double values[12]);
    /** slot 1 (G28.1) or 2 (G30.1); without any finite axis the whole position
        becomes the machine position. */
    int Set_HomePosition (int slot, const POSITION& position);
    int Set_ToolOffsetActive (bool on);
    int Set_ToolOffset (const POSITION& offsets);
    int Set_WorkOffsetFromPosition (const POSITION& values);
    int Set_WorkOffset (const POSITION& offsets);
    int Set_LocalOffset (const POSITION& offsets);
    int Set_ScaleXYZ (const VECTOR& centre, const VECTOR& factors);
    int Set_ScaleUVW (const VECTOR& centre, const VECTOR& factors);
    int Set_RotationXYZ (const VECTOR& centre, double angle);
    int Set_RotationUVW (const VECTOR& centre, double angle);
    int Set_CoordinateSystemSelected (int number);
    /** mode 0 off, 1 left, 2 right, with the tool diameter in mm. */
    int Cmd_ToolCompensation (int mode, double diameter);

    //==============================================================================
    /** Byte of numbered parameter n for the bus commands: rounded, saturated to
        unsigned 32 bits (unset and negative give 0), low 8 bits. */
    uint8_t ParameterByte (int n);

    // The run's counters and accumulators; the line parser resets them when a run begins.
    int32_t MoveCounter = 0;            ///< straight, probe and synchronised moves of the run
    int32_t InsertedCount = 0;          ///< connecting records cutter compensation inserted
    ProgramStatisticsCls Stats;
    int32_t PreviewColour = 0;          ///< ARGB of the "color=" comment command, 0 default
    PreviewOptions Preview;             ///< used unless the run supplies its own
    RunSettings Settings;               ///< used unless the run supplies its own
    bool StartStateDone = false;        ///< the start-state step has run in this run

protected:
    //==============================================================================
    // Links to the run. The run's handlers (RunHandlersCls) override these.

    /** The modal state the run works on; never null while a handler runs. */
    virtual ModalStateCls& HandlerState() = 0;
    /** Hands a finished record to the output queue (it copies it). */
    virtual void HandlerEmit (const MotionCmd::Data& record) = 0;
    /** A blank record (as a new one: every byte zero, line and slot -1) for a
        handler to fill in place and hand to HandlerEmitRecord, which saves the
        copy of the whole record on the path every move takes. The default makes
        a new record. */
    virtual std::unique_ptr<MotionCmd::Data> HandlerNewRecord();
    /** Hands a record filled in place to the output queue; the default gives it to HandlerEmit. */
    virtual void HandlerEmitRecord (std::unique_ptr<MotionCmd::Data> record);
    virtual bool HandlerHasCmdSink() { return false; }
    virtual bool HandlerHasPosSink() { return false; }
    /** Statistics are asked for without a position sink. */
    virtual bool HandlerCollectStatistics() { return false; }
    /** The program line records carry (zero-based). */
    virtual int HandlerLine() { return -1; }
    /** The current line of the outermost call frame. */
    virtual int HandlerOutermostLine() { return HandlerLine(); }
    virtual BlockErrorSite HandlerErrorSite() { return {}; }
    /** The block's axis flags X..W (1 named); polar words count for X and Y. */
    virtual void HandlerAxisFlags (uint8_t flags[9]);
    /** Number of open call frames, the main program's included. */
    virtual int HandlerCallDepth() { return 1; }
    /** The subroutine entry of the current call frame; false when it has none. */
    virtual bool HandlerSubEntry (int& kind, int& source) { kind = 0; source = 0; return false; }
    /** Numbered parameter n as stored, NaN when unset: the current call frame's
        locals below 1000 (none by default), the modal state's store from 1000. */
    virtual double HandlerNumberedParameter (int n);
    /** The interpreter's start-state step, run once before the End record. */
    virtual void HandlerStartState() {}

    /** The settings of the run; the Settings member by default. */
    virtual const RunSettings& HandlerSettings() { return Settings; }

    /** How probing moves and arcs are drawn; the Preview member by default. */
    virtual PreviewOptions HandlerPreviewOptions() { return Preview; }

    virtual bool HandlerSinkPoint (int line, const POSITION& position, int kind, int segment,
                                   const uint8_t* axisFlags, int32_t colour);
    /** Points along one block in their order (InterpreterPosCls::Points); by
        default each through HandlerSinkPoint, until one is refused. */
    virtual bool HandlerSinkPoints (int line, const POSITION* positions, int count, int kind, int segment,
                                    const uint8_t* axisFlags, int32_t colour);
    virtual bool HandlerSinkArc (int line, const POSITION& start, const POSITION& end, double sweep, double radius,
                                 double tolerance, const double* centre, const double* axial, const double* normal,
                                 int segment, const uint8_t* axisFlags, int32_t colour, bool& handled);

    /** Starts cutter compensation at a machine XY with side +1 left, -1 right. */
    virtual void HandlerCompStart (double x, double y, int side, double diameter);
    /** Stops cutter compensation. True when its output queue is not empty
        afterwards, with the end of the last record it released; inserted gets
        the number of connecting records it inserted. */
    virtual bool HandlerCompStop (double& lastX, double& lastY, int& inserted);

private:
    /** The rotations of the preview's arcs, kept from arc to arc (DrawArc). */
    ArcRotationCache previewRotations;
    /** The points of an arc on their way to the sink, a batch at a time (DrawArc):
        kept from arc to arc, so that an arc sets up no positions. */
    static constexpr int arcPointBatch = 32;
    POSITION arcPoints[arcPointBatch];
    /** DrawCmd of a rigid tap or a probing move, past the filters. */
    int drawMoveCmd (const MotionCmd::Data* record);

    int fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    MotionCmd::Data& newRecord (MotionCmd::Data& record, int type);
    void emitIfSink (const MotionCmd::Data& record);
    int emitOption (int kind, bool on);
    /** One record of the type with its on/off payload (onOff), answers 0. */
    int emitSwitch (int type, bool on);
    /** One record of the type with its enable payload (limits), answers 0. */
    int emitEnable (int type, bool on);
    void emitSpindleSpeed (double speed);
    void recompute();
    bool previewExcludesToolOffset();
    void convertTarget (bool machineCoords, const POSITION& in, POSITION& out, bool warp);
    int warpSplit (bool traverse, const POSITION& programEnd, const POSITION& convertedEnd);
    int emitArcRecord (bool machineCoords, int plane, double sweep, double radius, double startAngle,
                       double endAngle, const VECTOR& centre, const VECTOR& axial, const VECTOR& normal,
                       const POSITION& programEnd, const POSITION& machineEnd);
    int splitArc (bool machineCoords, const POSITION& start, const POSITION& end, const VECTOR& centre,
                  double sweep, double radius, const VECTOR& axial, const VECTOR& normal,
                  const POSITION& programEnd, const POSITION& machineEnd);
    int busRecord (int type, int channel, int arg, int dataLen, int replyTag, int replyLen,
                   MotionCmd::Data& record);
    void fillParameterBytes (uint8_t* data, int count, int start);
};

} // namespace Interpreter
