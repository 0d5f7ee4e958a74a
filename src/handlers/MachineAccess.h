#pragma once

#include "core/Position.h"
#include "interpreter/state/HostInfoCls.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace MotionCmd
{
class Data;
}
namespace Interpreter
{
class ModalStateCls;
struct LoadedProgramInfo;
}
namespace Corvantix
{
class Poly;
}

/** What the machine command handlers (overrides, outputs, spindle and
    coolant, tools, moves, points, the operator offset and the controller)
    ask of the motion engine, the machine state and the loaded program beyond
    the facts of the command table's CommandStateSource: records queued
    between moves, one-line code starts, positions, the modal state the
    handlers mirror the machine's switches into, the connection and the
    controller's packet link.

    Message thread, except where said otherwise. The global object's
    implementation is GlobalMachineAccess; tests give a fake. */
class MachineAccess
{
public:
    using Completion = std::function<void()>;
    using FirmwareDone = std::function<void (bool success, const juce::String& message)>;

    virtual ~MachineAccess() = default;

    /** Hands a copy of the record to the engine's list of commands executed
        between moves; false when the engine refused it (nothing is kept). */
    virtual bool QueueImmediate (const MotionCmd::Data& record) = 0;
    /** Runs a short G-code text (an M-code line) as a code start; done is told the end. */
    virtual bool StartCode (Completion done, const juce::String& text) = 0;
    /** The formatted error of the last code start that failed (empty when none). */
    virtual juce::String GetCodeError() = 0;

    /** The emergency stop is set on the controller. */
    virtual bool IsEStop() = 0;
    /** The machine position of all nine axes, millimetres (degrees). */
    virtual POSITION GetMotorPosition() = 0;
    /** The machine and work positions in display units. */
    virtual POSITION GetMotorUnitsPosition() = 0;
    virtual POSITION GetWorkUnitsPosition() = 0;
    /** The number of digital outputs the controller has. */
    virtual int GetOutputCount() = 0;
    /** The controller's feed, spindle and pause override switches. */
    enum class Override { feed, spindle, pause };
    virtual void SetOverrideEnabled (Override which, bool on) = 0;

    /** The loaded program's modal state: the values behind "_mist_on",
        "_spindle", "_output", the operator offset and the tool offset switch. */
    virtual Interpreter::ModalStateCls& GetModalState() = 0;
    /** The measured points of the Points submenu. */
    virtual Corvantix::Poly& GetPointList() = 0;
    /** The loaded program: its figures (path length, extents), its text (cut at byteLimit
        with "ERROR: MEMORY LIMIT"), one line (empty when there is none) and its file. */
    virtual Interpreter::LoadedProgramInfo GetProgramInfo() = 0;
    virtual std::string GetProgramText (int byteLimit) = 0;
    virtual std::string GetProgramLine (int row) = 0;
    virtual juce::File GetProgramFile() = 0;
    /** The tool number the change and select scripts read ("_toolnumber"). */
    virtual void SetToolNumber (int tool) = 0;
    /** The pending target the "To ..." scripts read ("_coord_x" ... "_coord_w",
        their "_en" flags, "_coord_rot" and "_coord_rot_en"): nine axis values,
        nine flags (non-zero set), the rotation and its flag. */
    virtual void SetMoveTarget (const POSITION& values, const POSITION& flags, double rotation, bool rotationSet) = 0;
    /** After a change of the override factors, the current jog speed, step or
        rounding, the optional pause, the soft limits, single step or the
        optional block in the settings record: hands them to the motion
        engine, which runs with its own copy. */
    virtual void PublishLiveSettings() = 0;

    /** Connects the controller of these primary connection values (any earlier one closed). */
    virtual bool Connect (int kind, int model, int serial, int ip, int port) = 0;
    virtual void Disconnect() = 0;
    /** Sends one packet (command and two 16-bit parameters) over the connected
        controller's link, or, with usbWhenNone and no link, over a link opened
        to the maker's controller on USB for this one packet. waitForAnswer false
        sends without reading the reply. The exchange's result (0 success), -1
        when there was no link. */
    virtual int SendPacket (int command, int arg1, int arg2, bool waitForAnswer, bool usbWhenNone) = 0;
    /** Waits at most timeoutMs for the controller's reply to the last I2C
        record that asked for one and copies length bytes of it; false when
        none came. Not on the message thread. */
    virtual bool WaitForI2CReply (int timeoutMs, uint8_t* reply, int length) = 0;
    /** True when the connected controller has a packet link. */
    virtual bool HasDeviceLink() = 0;
    /** Starts the firmware update; done is told its end (on any thread).
        False when an update runs already or none can start. */
    virtual bool StartFirmwareUpdate (FirmwareDone done) = 0;
    /** The main form's progress display (0 clears it). */
    virtual void SetProgress (double value) = 0;
    /** Holds the message thread while a controller restarts. */
    virtual void Pause (int milliseconds) = 0;
};
