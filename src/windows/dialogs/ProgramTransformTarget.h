#pragma once

#include "core/Position.h"

#include <juce_core/juce_core.h>

#include <functional>

class CommandsCls;
namespace Corvantix
{
class Poly;
}
class Comp_GCode;
class TransformationCls;
namespace Interpreter
{
class ModalStateCls;
}

/** What the program transformation dialogs act on: the loaded program's
    transformation, its undo list, the redraw after a change, and the
    positions their "Copy From" choices offer.

    Positions are millimetres and degrees; an axis that is not known is NaN.
    The dialogs compute nothing from the machine themselves, so tests give a
    target of their own. Message thread. */
class ProgramTransformTarget
{
public:
    virtual ~ProgramTransformTarget() = default;

    /** The program's main modal state: its transformation, the enable flags
        of the transformation (M55) and the warp (M56), and the warp points. */
    virtual Interpreter::ModalStateCls& GetModalState() = 0;
    TransformationCls& GetTransformation();
    /** Stores the transformation in force on the undo list (unless it equals the newest entry). */
    virtual void PushUndo() = 0;
    /** Redraws the program when "uiAutoRedraw1" is on. */
    virtual void RedrawIfAuto() = 0;
    /** Tells the operator why a change was refused (the dialog stays open). */
    virtual void ShowRefusal (const juce::String& title, const juce::String& text) = 0;

    /** The machine's motor position of all nine axes. */
    virtual POSITION GetMachinePosition() = 0;
    /** The work position the machine state reports. */
    virtual POSITION GetWorkPosition() = 0;
    /** The camera offset from the tool at the given machine Z (X and Y used). */
    virtual POSITION GetCameraOffsetAt (double machineZ) = 0;
    /** The simulated program's extents, minimum and maximum corner; false without a program. */
    virtual bool GetExtents (POSITION& minimum, POSITION& maximum) = 0;
    /** The stored position of the program line selected in the listing (undefined axes NaN). */
    virtual POSITION GetSelectedLinePosition() = 0;
    /** Machine to program coordinates with the transformation, the warp and
        the metamorphosis left in (only offsets, rotations and scaling removed). */
    virtual POSITION MachineToShiftFrame (const POSITION& machine) = 0;
    /** Machine to program coordinates with every step removed. */
    virtual POSITION MachineToProgram (const POSITION& machine) = 0;
    /** The machine points list (measured points, display units); null: none. */
    virtual Corvantix::Poly* GetMachinePoints() = 0;

    /** Asks for a point file (open or save) starting at start; the chosen
        path, empty when cancelled or when no chooser is set. */
    juce::String ChoosePointFile (bool save, const juce::File& start)
    {
        return pointFileChooser ? pointFileChooser (save, start) : juce::String();
    }
    std::function<juce::String (bool save, const juce::File& start)> pointFileChooser;
    /** Where a chooser starts the first time: the profile folder. */
    juce::File profileFolder;
};

/** The running application's target: the global program, the command layer's
    undo list and redraw, the machine state and the program listing. */
class GlobalProgramTransformTarget final : public ProgramTransformTarget
{
public:
    explicit GlobalProgramTransformTarget (CommandsCls& commands) : commands (commands) {}

    Interpreter::ModalStateCls& GetModalState() override;
    void PushUndo() override;
    void RedrawIfAuto() override;
    void ShowRefusal (const juce::String& title, const juce::String& text) override;
    POSITION GetMachinePosition() override;
    POSITION GetWorkPosition() override;
    POSITION GetCameraOffsetAt (double machineZ) override;
    bool GetExtents (POSITION& minimum, POSITION& maximum) override;
    POSITION GetSelectedLinePosition() override;
    POSITION MachineToShiftFrame (const POSITION& machine) override;
    POSITION MachineToProgram (const POSITION& machine) override;
    Corvantix::Poly* GetMachinePoints() override;

    /** The listing whose selected line "Copy From" offers; null: none. */
    void SetListing (const Comp_GCode* l) noexcept { listing = l; }

private:
    CommandsCls& commands;
    const Comp_GCode* listing = nullptr;
};

/** True when all nine axes are finite numbers. */
bool IsDefinedOnAllAxes (const POSITION& p) noexcept;
