#pragma once

#include "interpreter/state/HostInfoCls.h"

#include <array>
#include <atomic>

class MyGlobalsCls;

/** What the interpreter reads of the application around it, served to the
    loaded program's modal states (where the engine runs command scripts and
    code starts): the machine state, the loaded program's figures and its
    measured points, the motion engine's command ring, level and line; the
    tool number of the change and select commands ("_toolnumber"), the
    pending target of the "To ..." commands ("_coord_x" ... "_coord_rot_en"),
    the live settings the engine holds (override factors, jog speed, step and
    rounding), read and written in the engine's control block; and what the
    main form and the program listing show (readiness, progress, window size,
    the selected line and its position).

    The handlers and the main form set their values on the message thread
    (the main form at every refresh and whenever the listing's selection
    changes); the interpreter reads them on its own thread, one atomic field
    at a time. Install puts it on the program's modal states, Uninstall takes
    it off again (only where it is still the one installed). */
class GlobalHostInfo final : public Interpreter::HostInfoCls
{
public:
    static constexpr int moveToCount = 10;     ///< nine axes and the rotation

    /** What the main form and the program listing show. */
    struct InterfaceState
    {
        bool uiReady = false;
        double progress = 0.0;        ///< fraction 0 to 1
        double timeToEnd = 0.0;       ///< seconds
        int loop = 0, loopCount = 0;
        int width = 0, height = 0;    ///< main window, pixels
        int selectedRow = -1;         ///< -1 none
        POSITION selectedPosition = POSITION::Undefined();  ///< mm
    };

    explicit GlobalHostInfo (MyGlobalsCls& globals);
    ~GlobalHostInfo() override;

    void Install();
    void Uninstall();

    void SetChangeToolNumber (int tool) noexcept { toolNumber.store (tool); }
    /** The nine axis targets and flags (non-zero set) and the rotation with its flag. */
    void SetMoveTarget (const POSITION& values, const POSITION& flags, double rotation, bool rotationSet) noexcept;

    /** The interface values, from the message thread. */
    void PublishInterface (const InterfaceState& state) noexcept;
    /** Set as the last step of the start-up, cleared when the shut-down begins. */
    void SetStarted (bool started) noexcept { startedFlag.store (started); }

    Interpreter::MachineStateProviderCls* GetMachineState() const override;
    const Interpreter::ModalStateCls* GetMainModalState() const override;
    void GetLoadedProgramInfo (Interpreter::LoadedProgramInfo& info) const override;
    int GetMeasuredPointCount() const override;
    POSITION GetMeasuredPoint (int index) const override;

    int GetCmdBuffFull() const override;
    int GetCmdBuffFree() const override;
    int GetCmdBuffUnread() const override;
    int GetCmdLevel() const override;
    int GetLineNumber() const override;

    int GetChangeToolNumber() const override { return toolNumber.load(); }
    double GetMoveToValue (int index) const override;
    bool GetMoveToFlag (int index) const override;
    double GetLiveSetting (int32_t id, const SettingsStruct& record, double stored) const override;
    void SetLiveSetting (int32_t id, const SettingsStruct& record, double value) const override;

    bool IsStarted() const override { return startedFlag.load(); }
    bool IsUIReady() const override { return uiReady.load(); }
    double GetProgress() const override { return progress.load(); }
    double GetProgressTimeToEnd() const override { return timeToEnd.load(); }
    int GetProgressLoop() const override { return loop.load(); }
    int GetProgressLoopCount() const override { return loopCount.load(); }
    int GetUiWidth() const override { return width.load(); }
    int GetUiHeight() const override { return height.load(); }
    int GetSelectedRow() const override { return selectedRow.load(); }
    POSITION GetSelectedLinePosition() const override;

private:
    MyGlobalsCls& globals;
    std::atomic<int> toolNumber { 0 };
    std::array<std::atomic<double>, moveToCount> moveValues {};
    std::array<std::atomic<bool>, moveToCount> moveFlags {};

    std::atomic<bool> startedFlag { false }, uiReady { false };
    std::atomic<double> progress { 0.0 }, timeToEnd { 0.0 };
    std::atomic<int> loop { 0 }, loopCount { 0 }, width { 0 }, height { 0 }, selectedRow { -1 };
    std::array<std::atomic<double>, 9> selectedPosition {};
};
