#pragma once

#include "core/Position.h"

#include <atomic>
#include <cstdint>

/** What the recomputation of the commands' enabled and checked states reads of
    the running system: the user interface, the loaded program, the controller
    and the motion engine. The command table reads the facts of the first
    group once per recomputation and the others at most once per command.

    The global object's implementation (GlobalCommandHost) answers from the
    parts that exist and from defaults for those still to come; tests give
    fixed answers. Every getter may be called from the message thread while
    other threads change what it reports, so each answers a value read whole. */
class CommandStateSource
{
public:
    /** The program-side facts of a few checked states, read together. */
    struct ProgramFacts
    {
        bool transformationActive = false;  ///< switched on and not the identity
        bool warpActive = false;            ///< switched on with at least 3 points
        int axisCopyMode = 0;               ///< 1 XYZ->UVW, 2 UVW->XYZ, 3 swap; 0 when switched off
        bool toolOffsetEnabled = false;
        int coordinateSystem = 1;           ///< 1 to 9 (G54 to G59.3)
    };

    /** The controller status flags that toolbar buttons of three commands follow. */
    enum class StatusFlag { mist, flood, spindleOn };

    virtual ~CommandStateSource() = default;

    // Read once per recomputation.
    /** The main form exists, the UI is neither locked nor busy, no message box is open. */
    virtual bool IsUIReady() = 0;
    virtual bool IsProgramLoaded() = 0;
    virtual bool IsUILocked() = 0;
    virtual bool IsControllerInit() = 0;
    /** The controller's firmware is the version this build requires. */
    virtual bool IsControllerVersionOk() = 0;
    virtual bool IsControllerBufferEmpty() = 0;
    /** The motion engine's state word (0 idle; MotionControlBlock::EngineState). */
    virtual int GetEngineState() = 0;
    /** The control request word (MotionControlBlock::ControlRequest). */
    virtual int GetControlRequest() = 0;
    virtual bool IsEngineReadyForCommand() = 0;

    // Read for single commands.
    /** 0 none, 1 the simulator, 258 the maker's controller family. */
    virtual int GetDeviceType() = 0;
    virtual bool IsOverrideSpeedEnabled() = 0;
    virtual bool IsOverrideSpindleEnabled() = 0;
    virtual bool IsOverridePauseEnabled() = 0;
    virtual bool IsMotorsEnabled() = 0;
    virtual bool IsLimitsEnabled() = 0;
    virtual bool IsMistOn() = 0;
    virtual bool IsFloodOn() = 0;
    /** The controller's spindle state; not 0 while it runs. */
    virtual int GetSpindleDir() = 0;
    /** Bit n-1 = output n. */
    virtual uint32_t GetOutputs() = 0;
    /** The direction the spindle commands chose last: 0 none, 1 clockwise, else counter-clockwise. */
    virtual int GetSpindleDirectionChoice() = 0;
    virtual bool IsPythonAvailable() = 0;
    /** One of the main form's editing windows or dialogs is open. */
    virtual bool HasOpenEditor() = 0;
    virtual int GetSelectedLineCount() = 0;
    /** The stored position of the selected program line (undefined when none). */
    virtual POSITION GetSelectedLinePosition() = 0;
    virtual ProgramFacts GetProgramFacts() = 0;

    /** The status byte a toolbar button of Mist, Flood or Spindle follows; it
        must live as long as the command table. */
    virtual const std::atomic<uint8_t>* GetStatusFlag (StatusFlag which) = 0;
};
