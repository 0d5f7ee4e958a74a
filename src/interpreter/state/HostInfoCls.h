#pragma once

#include "core/Position.h"

#include <cstdint>
#include <limits>

struct SettingsStruct;

namespace Interpreter
{

class MachineStateProviderCls;
class ModalStateCls;

/** The figures of the loaded program that the named parameters read: its size
    and statistics, the extents of its moves and its feed and spindle ranges.
    Lengths are millimetres, times seconds. A program that is not loaded has
    zero counts and undefined extents and ranges. */
struct LoadedProgramInfo
{
    static constexpr double notSet = std::numeric_limits<double>::quiet_NaN();

    int32_t size = 0;               ///< bytes of program text
    int32_t lineCount = 0;
    double totalLength = 0.0;       ///< mm of path
    double totalTime = 0.0;         ///< seconds
    int32_t lineLimitHits = 0;
    int32_t loopLimitHits = 0;
    double loadTime = 0.0;          ///< seconds
    POSITION extentMin = POSITION::Undefined();     ///< over all moves
    POSITION extentMax = POSITION::Undefined();
    POSITION traverseMin = POSITION::Undefined();   ///< over traverse moves
    POSITION traverseMax = POSITION::Undefined();
    POSITION feedExtentMin = POSITION::Undefined(); ///< over feed moves
    POSITION feedExtentMax = POSITION::Undefined();
    double minFeed = notSet;        ///< mm/min
    double maxFeed = notSet;
    double minSpindle = notSet;     ///< revolutions per minute
    double maxSpindle = notSet;
};

/** What the interpreter reads of the application around it: the application's
    machine state, the loaded program, the motion engine's command ring and
    line, the command layer's tool number and pending Move-To values, the
    engine's live settings, and the user interface (main form, main window,
    program listing).

    Those parts are built on top of the interpreter, so they come to it through
    this one interface: the application installs an implementation on its modal
    states (ModalStateCls::SetHostInfo), tests install fakes, and every
    operation here answers what the interpreter reads while the part it stands
    for does not exist: counts 0, no machine state, no selected line, and the
    user-interface values 0 until the application has started.

    Every operation may be called from the thread that runs the interpreter, so
    an implementation reads its sources as they are, one field at a time. */
class HostInfoCls
{
public:
    HostInfoCls() = default;
    virtual ~HostInfoCls() = default;

    //==============================================================================
    // The application's machine state, read directly whatever a modal state's
    // own provider is. Null while there is none: its values then read NaN and
    // its flags 0.
    virtual MachineStateProviderCls* GetMachineState() const { return nullptr; }

    //==============================================================================
    // The loaded program
    /** The program's main modal state; null while there is none (a modal state
        then stands for itself). */
    virtual const ModalStateCls* GetMainModalState() const { return nullptr; }
    virtual void GetLoadedProgramInfo (LoadedProgramInfo& info) const { info = LoadedProgramInfo(); }
    /** The measured-point list of the loaded program. */
    virtual int GetMeasuredPointCount() const { return 0; }
    /** Point index from 0; undefined on all nine axes outside the list. */
    virtual POSITION GetMeasuredPoint (int index) const { (void) index; return POSITION::Undefined(); }

    //==============================================================================
    // The motion engine: used, free and unread entries of its command ring,
    // its command level (0 while a program runs without a nested command) and
    // its current line number.
    virtual int GetCmdBuffFull() const { return 0; }
    virtual int GetCmdBuffFree() const { return 0; }
    virtual int GetCmdBuffUnread() const { return 0; }
    virtual int GetCmdLevel() const { return 0; }
    virtual int GetLineNumber() const { return 0; }

    //==============================================================================
    // The command layer
    /** The tool number last handed to the tool-change command. */
    virtual int GetChangeToolNumber() const { return 0; }
    /** Pending Move-To value: axis 0 to 8 (mm, degrees), 9 the rotation. */
    virtual double GetMoveToValue (int index) const { (void) index; return 0.0; }
    virtual bool GetMoveToFlag (int index) const { (void) index; return false; }

    //==============================================================================
    // The settings fields that the motion engine holds while the machine moves
    // (the override factors, the current jog speed, step and rounding), by the
    // id of their named parameter. The modal state's record holds a copy:
    // a write has been stored there and is handed on here, so that it takes
    // effect on the running machine; a read answers the value in force, or
    // stored (the record's) where the record is not the application's.
    virtual double GetLiveSetting (int32_t id, const SettingsStruct& record, double stored) const
    {
        (void) id; (void) record;
        return stored;
    }
    virtual void SetLiveSetting (int32_t id, const SettingsStruct& record, double value) const
    {
        (void) id; (void) record; (void) value;
    }

    //==============================================================================
    // The user interface. Before IsStarted the named parameters read 0 for all of
    // these without asking.
    /** Set as the last step of the application's start-up, cleared at shut-down. */
    virtual bool IsStarted() const { return false; }
    /** The main form exists, the interface is neither locked nor busy and no message box is open. */
    virtual bool IsUIReady() const { return false; }
    virtual double GetProgress() const { return 0.0; }          ///< fraction 0 to 1
    virtual double GetProgressTimeToEnd() const { return 0.0; } ///< seconds
    virtual int GetProgressLoop() const { return 0; }
    virtual int GetProgressLoopCount() const { return 0; }
    virtual int GetUiWidth() const { return 0; }                ///< main window, pixels
    virtual int GetUiHeight() const { return 0; }

    /** Selected row of the program listing; -1 when none. */
    virtual int GetSelectedRow() const { return -1; }
    /** The stored position of the selected program line, mm. */
    virtual POSITION GetSelectedLinePosition() const { return POSITION::Undefined(); }

    //==============================================================================
    /** The answers without any of those parts; what a modal state without host
        information reads. Holds no state. */
    static const HostInfoCls& Defaults() noexcept;
};

} // namespace Interpreter
