/*
 * Lets a test run a command by its id and then read back what the handler did, with plain public
 * fields standing in for the controller and the windows. A test sets the answer fields first,
 * calls Run, which refreshes that command's state and runs it, and then looks at the recorded
 * vectors and mirrors. Handlers reach the command table, the host facts and the windows through
 * Context(), while a family that needs the machine is also given the machine fake. The machine
 * fake holds a reference to the same host the table uses, so an override switched by a handler
 * shows up in the facts. Completions that are kept, for dialogs and the firmware update, run only
 * when the test calls them. A derived fixture registers its family after the base constructor has
 * built the table, then refreshes the states again.
 */
#pragma once

// The Program, View and Machine command families over the command table with
// a fake machine and fake windows: the records queued, the code started, the
// mirrors written, the windows asked.
#include "HandlersFixture.h"

#include "core/Poly.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "interpreter/state/ModalStateCls.h"
#include "motion/MotionControlBlock.h"
#include "motioncmd/MotionCmd.h"
#include "text/KeyCodes.h"

#include <array>
#include <functional>
#include <vector>

namespace HandlersTest
{
/** The machine as plain answers and a record of what was asked of it. The
    override switches land in the command host's facts, as the controller's
    would. */
class FakeMachineAccess : public MachineAccess
{
public:
    // Keeps a reference, not a copy, so the host must outlive this object.
    explicit FakeMachineAccess (CorvantixTest::FakeCommandHost& h) : host (h) {}

    // The answers a test sets before running a command; by default the machine accepts everything,
    // is not in emergency stop and has its link.
    bool takesRecords = true, takesCode = true, estop = false, deviceLink = true;
    std::vector<MotionCmd::Data> queued;
    std::vector<juce::String> codes;
    juce::String codeError;
    // Three independent values: nothing here converts one into another, so a test sets each one
    // its handler reads.
    POSITION motor, motorUnits, workUnits;
    int outputCount = 8;
    Interpreter::ModalStateCls state;
    Corvantix::Poly points;
    // Stays -1 until a handler sets a tool, which lets a test tell "not set" from tool 0.
    int tool = -1;
    POSITION moveValues, moveFlags;
    double moveRotation = 0.0;
    bool moveRotationSet = false;
    // Filled only by PublishLiveSettings; a setting changed in the host does not appear here until
    // that call.
    MotionControlBlock control;
    Interpreter::LoadedProgramInfo info;
    std::string text;
    std::vector<std::string> lines;
    juce::File programFile;

    struct Packet
    {
        int command, arg1, arg2;
        bool waits, usb;
    };
    std::vector<Packet> packets;
    // The answer for a packet that was taken; a packet refused for want of a link gets -1 instead.
    int packetAnswer = 0;
    std::vector<std::array<int, 5>> connects;
    int disconnects = 0;
    std::vector<int> pauses;
    bool firmwareStarts = true;
    // Empty until a firmware update has been started; the test calls it to play the end of the
    // update.
    FirmwareDone firmwareDone;
    std::vector<double> progress;
    bool i2cReply = false;

    // A refused record leaves no trace in the queue, so an empty queue can mean either that
    // nothing was asked or that takesRecords was false.
    bool QueueImmediate (const MotionCmd::Data& record) override
    {
        if (! takesRecords)
            return false;
        queued.push_back (record);
        return true;
    }
    // The completion is dropped and never called, so nothing a handler puts in it runs under this
    // fixture.
    bool StartCode (Completion, const juce::String& code) override
    {
        // Recorded before the answer is given: with takesCode false the text is still listed
        // although the start was refused.
        codes.push_back (code);
        return takesCode;
    }
    juce::String GetCodeError() override { return codeError; }
    bool IsEStop() override { return estop; }
    POSITION GetMotorPosition() override { return motor; }
    POSITION GetMotorUnitsPosition() override { return motorUnits; }
    POSITION GetWorkUnitsPosition() override { return workUnits; }
    int GetOutputCount() override { return outputCount; }
    // The nested conditional picks which host flag to assign; any value other than feed or spindle
    // lands in overridePause.
    void SetOverrideEnabled (Override which, bool on) override
    {
        (which == Override::feed ? host.overrideSpeed : which == Override::spindle ? host.overrideSpindle : host.overridePause) = on;
    }
    // Handed out by reference, so what a handler writes into the modal state can be read from the
    // field afterwards.
    Interpreter::ModalStateCls& GetModalState() override { return state; }
    Corvantix::Poly& GetPointList() override { return points; }
    Interpreter::LoadedProgramInfo GetProgramInfo() override { return info; }
    // A limit beyond the end gives the whole text: "G0 X1" with limit 2 gives "G0", with limit 50
    // all five characters. A negative limit turns into a huge size and also gives everything.
    std::string GetProgramText (int limit) override { return text.substr (0, (size_t) limit); }
    std::string GetProgramLine (int row) override
    {
        // Rows count from 0; a row outside the list gives an empty string, the same as an empty
        // line does.
        return row >= 0 && row < (int) lines.size() ? lines[(size_t) row] : std::string();
    }
    juce::File GetProgramFile() override { return programFile; }
    void SetToolNumber (int t) override { tool = t; }
    void SetMoveTarget (const POSITION& values, const POSITION& flags, double rotation, bool rotationSet) override
    {
        moveValues = values;
        moveFlags = flags;
        moveRotation = rotation;
        moveRotationSet = rotationSet;
    }
    /** The engine's copy, as the global object hands it over. */
    void PublishLiveSettings() override { control.TakeLiveValues (host.GetSettings()); }
    bool Connect (int kind, int model, int serial, int ip, int port) override
    {
        connects.push_back ({ kind, model, serial, ip, port });
        return true;
    }
    void Disconnect() override { ++disconnects; }
    int SendPacket (int command, int arg1, int arg2, bool waits, bool usb) override
    {
        // Only packets sent without the usb flag need the device link. With deviceLink false, a
        // usb packet is still recorded and gets packetAnswer, while another returns -1 and is not
        // recorded.
        if (! deviceLink && ! usb)
            return -1;
        packets.push_back ({ command, arg1, arg2, waits, usb });
        return packetAnswer;
    }
    bool WaitForI2CReply (int, uint8_t* reply, int length) override
    {
        // Fills the reply with 1, 2, 3 and so on, so a test can tell which byte went where. The
        // bytes are written even when the answer is false, and the buffer must hold length bytes.
        for (int i = 0; i < length; ++i)
            reply[i] = (uint8_t) (i + 1);
        return i2cReply;
    }
    bool HasDeviceLink() override { return deviceLink; }
    bool StartFirmwareUpdate (FirmwareDone done) override
    {
        // A refused start leaves firmwareDone as it was, so a completion from an earlier start
        // would still be there.
        if (! firmwareStarts)
            return false;
        firmwareDone = std::move (done);
        return true;
    }
    void SetProgress (double value) override { progress.push_back (value); }
    // Records the wait without sleeping, so tests of handlers that pause do not take that time.
    void Pause (int ms) override { pauses.push_back (ms); }

    /** The queued records of one type. */
    std::vector<MotionCmd::Data> Of (MotionCmd::Type type) const
    {
        // Copies in queue order, so a test can check the sequence within one type; the order
        // between types is seen only in queued.
        std::vector<MotionCmd::Data> out;
        for (const auto& r : queued)
            if (r.type == type)
                out.push_back (r);
        return out;
    }

private:
    CorvantixTest::FakeCommandHost& host;
};

/** A listing of lines whose tool changes and spindle lines are given by row. */
class FakeListing : public ProgramListing
{
public:
    int lineCount = 0, selected = -1;
    // Rows must be given in ascending order: the backward search takes the last match and the
    // forward search the first.
    std::vector<int> toolChanges, spindleLines;
    std::vector<int> bookmarks;
    std::vector<std::string> calls;
    std::vector<double> steps;
    bool hasLinePosition = false;
    POSITION linePosition;

    void SelectNextLine() override { calls.push_back ("next"); }
    void SelectNextPage() override { calls.push_back ("next page"); }
    void SelectPreviousLine() override { calls.push_back ("previous"); }
    void SelectPreviousPage() override { calls.push_back ("previous page"); }
    // Steps go into their own list, so their order relative to the entries in calls is not kept.
    void StepSimulation (double delta) override { steps.push_back (delta); }
    void FindNext (bool wrap) override { calls.push_back (wrap ? "find next wrap" : "find next"); }
    void FindComment (bool wrap) override { calls.push_back (wrap ? "find comment wrap" : "find comment"); }
    void FindToolChange (bool wrap) override { calls.push_back (wrap ? "find tool change wrap" : "find tool change"); }
    void FindSpindle (bool wrap) override { calls.push_back (wrap ? "find spindle wrap" : "find spindle"); }
    // These four searches only answer with a row or -1; they neither move the selection nor add to
    // calls.
    int FindToolChangeBackward (int row) override { return backward (toolChanges, row); }
    int FindToolChangeForward (int row) override { return forward (toolChanges, row); }
    int FindSpindleBackward (int row) override { return backward (spindleLines, row); }
    int FindSpindleForward (int row) override { return forward (spindleLines, row); }
    void SetMDIFocus() override { calls.push_back ("mdi focus"); }
    void ShowMDIHistory() override { calls.push_back ("mdi history"); }
    void ClearMDIHistory() override { calls.push_back ("mdi clear"); }
    void SelectNextBookmark() override { calls.push_back ("next bookmark"); }
    void SelectPreviousBookmark() override { calls.push_back ("previous bookmark"); }
    void SelectAllBookmarks() override { calls.push_back ("all bookmarks"); }
    void ToggleSelectedBookmarks() override { calls.push_back ("toggle bookmarks"); }
    void ClearBookmarks() override { bookmarks.clear(); }
    void ToggleBookmarks (int first, int last) override
    {
        // Both ends are included: 2 to 4 adds rows 2, 3 and 4, and a last row below the first adds
        // none.
        for (int r = first; r <= last; ++r)
            bookmarks.push_back (r);
    }
    int GetLineCount() override { return lineCount; }
    int GetSelectedLine() override { return selected; }
    bool CopyLinePosition (POSITION& p) override
    {
        // The position is copied out even when the answer is false, so the return value alone says
        // whether it counts.
        p = linePosition;
        return hasLinePosition;
    }
    void SetLinePosition (const POSITION& p) override
    {
        linePosition = p;
        // Setting an undefined position is how the stored one is cleared: CopyLinePosition then
        // answers false.
        hasLinePosition = p.IsDefined();
    }

private:
    // Finds the nearest row at or before the given one, the row itself included. With rows 3, 8,
    // 12, row 8 gives 8, row 11 gives 8 and row 2 gives -1.
    static int backward (const std::vector<int>& rows, int row)
    {
        int found = -1;
        for (int r : rows)
            if (r <= row)
                found = r;
        return found;
    }
    // Finds the first row strictly after the given one, so a search from a match moves on. With
    // rows 3, 8, 12, row 8 gives 12 and row 12 gives -1.
    static int forward (const std::vector<int>& rows, int row)
    {
        for (int r : rows)
            if (r > row)
                return r;
        return -1;
    }
};

/** A 3D view that keeps its camera values. */
class FakeView3D : public View3D
{
public:
    Camera camera;
    int repaints = 0, historyResets = 0;

    Camera GetCamera() override { return camera; }
    void SetRotation (const VECTOR& a) override { camera.rotation = a; }
    // Replaces the whole pan vector, so a z value set earlier by a test becomes 0.
    void SetPan (double x, double y) override { camera.pan = { x, y, 0.0 }; }
    void SetFieldOfView (double f) override { camera.fieldOfView = f; }
    void SetViewCenter (const VECTOR& c) override { camera.viewCenter = c; }
    void ResetToolpathHistory() override { ++historyResets; }
    void TriggerRepaint() override { ++repaints; }
};

/** Four position tabs and some state tabs; each axis panel names its commands. */
class FakePanels : public OperatorPanels
{
public:
    int positionTab = 0, stateTab = 0, stateTabs = 3;
    int doubleValueToggles = 0;
    // Indexed by axis and zero until a test fills them; the axis must be 0 to 8, as the lookup has
    // no range check.
    std::array<int, 9> clickCommands {}, editCommands {};
    std::vector<std::pair<int, int>> editorsOpened;     ///< axis, command
    std::vector<int> jogEditors;
    // Index 1 is the spindle's controls, index 0 the other ones.
    bool controlsShown[2] = { false, false };

    int GetPositionTab() override { return positionTab; }
    void SetPositionTab (int tab) override
    {
        // A tab outside 0 to 3 is ignored and the current one stays, so a test sees no change when
        // a handler steps past either end.
        if (tab >= 0 && tab < 4)
            positionTab = tab;
    }
    bool ToggleDoubleValue() override { ++doubleValueToggles; return true; }
    int GetAxisPanelCommand (int axis, bool edit) override { return (edit ? editCommands : clickCommands)[(size_t) axis]; }
    bool ShowAxisValueEditor (int axis, int command) override
    {
        editorsOpened.emplace_back (axis, command);
        return true;
    }
    int GetStateTab() override { return stateTab; }
    int GetStateTabCount() override { return stateTabs; }
    void SetStateTab (int tab) override
    {
        // The upper limit follows stateTabs, which a test may change: with 3 tabs, 2 is accepted
        // and 3 is ignored.
        if (tab >= 0 && tab < stateTabs)
            stateTab = tab;
    }
    bool ShowJogSpeedEditor (int command) override
    {
        jogEditors.push_back (command);
        return true;
    }
    bool AreOverrideControlsShown (bool spindle) override { return controlsShown[spindle ? 1 : 0]; }
    void ShowOverrideControls (bool spindle, bool show) override { controlsShown[spindle ? 1 : 0] = show; }
};

// A main window reduced to its rectangle, its full screen flag and a log of panel requests; bounds
// set by a handler are read back unchanged, with no clamping to the user area.
class FakeMainWindow : public MainWindowControl
{
public:
    // Position and size: the window spans 100 to 900 across and 100 to 700 down, well inside the
    // 1920 by 1080 area.
    juce::Rectangle<int> bounds { 100, 100, 800, 600 }, area { 0, 0, 1920, 1080 };
    bool fullScreen = false;
    std::vector<std::pair<Panel, bool>> panels;
    int barApplies = 0;

    void ShowPanel (Panel p, bool shown) override { panels.emplace_back (p, shown); }
    bool IsFullScreen() override { return fullScreen; }
    void LeaveFullScreen() override { fullScreen = false; }
    juce::Rectangle<int> GetBounds() override { return bounds; }
    void SetBounds (juce::Rectangle<int> b) override { bounds = b; }
    // The point is ignored, so every position lies on the same single screen area.
    juce::Rectangle<int> GetUserArea (juce::Point<int>) override { return area; }
    juce::Rectangle<int> GetFirstUserArea() override { return area; }
    void ApplyBarSizes() override { ++barApplies; }
};

/** The dialogs: each request is recorded and its completion kept for the test to answer. */
class FakeDialogs : public HandlerDialogs
{
public:
    std::vector<juce::String> opened;
    // opens decides whether a dialog request succeeds; okAnswer is the reply to questions, which
    // do not depend on opens.
    bool opens = true, okAnswer = true;
    std::function<void (bool)> findDone, cameraDone;
    std::function<void()> parametersDone;
    std::function<void (bool, const Coordinates&)> setterDone;
    juce::String setterTitle;
    bool setterRotation = false;
    Coordinates setterInitial;

    bool ShowEditor() override { return open ("editor"); }
    bool ShowFind (std::function<void (bool)> done) override
    {
        // Stored before the request is answered, so the completion is set even when opens is
        // false; the same holds for the other dialogs that take one.
        findDone = std::move (done);
        return open ("find");
    }
    bool ShowTransformWindow (int kind) override { return open ("transform " + juce::String (kind)); }
    bool ShowToolTable() override { return open ("tool table"); }
    bool ShowCoordinateSystems() override { return open ("coordinate systems"); }
    bool ShowCoordinateSetter (const juce::String& title, bool rotation, const Coordinates& initial,
                               std::function<void (bool, const Coordinates&)> done) override
    {
        setterTitle = title;
        setterRotation = rotation;
        setterInitial = initial;
        setterDone = std::move (done);
        return open ("coordinate setter");
    }
    bool ShowCameraOffset (std::function<void (bool)> done) override
    {
        cameraDone = std::move (done);
        return open ("camera offset");
    }
    bool ShowControllerParameters (std::function<void()> done) override
    {
        parametersDone = std::move (done);
        return open ("controller parameters");
    }
    bool AskOkCancel (const juce::String& title, const juce::String&) override
    {
        // Questions share the list with the dialogs under a "question " prefix, so their order
        // against dialogs can be checked; the text is not kept.
        opened.push_back ("question " + title);
        return okAnswer;
    }

private:
    // Only dialogs that did open are listed; a refused one leaves no entry.
    bool open (const juce::String& what)
    {
        if (opens)
            opened.push_back (what);
        return opens;
    }
};

/** The windows of the main form, each present; a test removes one by setting it null. */
class FakeWindowsShell : public FakeShell
{
public:
    FakeListing listingWindow;
    FakeView3D viewWindow;
    FakePanels panelWindow;
    FakeMainWindow mainWindow;
    FakeDialogs dialogWindows;
    // Hides the optional listing marks of the same name in FakeShell. GetListingMarks still reads
    // the base member, so a test that needs marks must set FakeShell::listing by its qualified
    // name.
    ProgramListing* listing = &listingWindow;
    View3D* view = &viewWindow;
    OperatorPanels* panels = &panelWindow;
    MainWindowControl* window = &mainWindow;
    HandlerDialogs* dialogs = &dialogWindows;
    bool locked = false;
    juce::String clipboard;

    ProgramListing* GetListing() override { return listing; }
    View3D* GetView3D() override { return view; }
    OperatorPanels* GetPanels() override { return panels; }
    MainWindowControl* GetMainWindow() override { return window; }
    HandlerDialogs* GetDialogs() override { return dialogs; }
    bool SetUILock (bool lock) override
    {
        // Taking the lock while it is held fails and leaves it held; releasing succeeds even when
        // it was not held. So lock, lock, unlock answers true, false, true.
        if (lock && locked)
            return false;
        locked = lock;
        return true;
    }
    juce::String GetClipboardText() override { return clipboard; }
    void SetClipboardText (const juce::String& text) override { clipboard = text; }
};

/** A started table with an idle ready machine, the fake machine and windows;
    a test's fixture registers its family on them. */
class MachineHandlersTest : public CorvantixTest::CommandsTest
{
protected:
    MachineHandlersTest()
    {
        // The first call creates JUCE's message manager, before the table and any handler family
        // are built.
        juce::MessageManager::getInstance();
        host.SetIdleMachine();
        host.started = true;
        Build();
        // Covers what is in the table at this point. A derived fixture's family registers later,
        // so that fixture refreshes once more after Register().
        commands->RefreshAllStates();
    }

    // The one host fills two places of the context, so facts and requests meet in the same object.
    // Derived fixtures may call this in member initialisers, because the base constructor has
    // already run Build().
    HandlerContext Context() { return { *commands, host, host, windows }; }

    bool Run (CommandID id, CommandArgsStruct* args = nullptr)
    {
        // Host facts may have changed since the last refresh, for instance through SetRunning, so
        // the command's state is brought up to date before it is run.
        commands->UpdateCommandState (id);
        return commands->RunCommand (id, args);
    }

    // Changes the host facts only; command states follow when they are next updated, which Run
    // does for the command it is given.
    void SetRunning()
    {
        host.engineState = MotionControlBlock::stateRunning;
        host.bufferEmpty = false;
        host.readyForCommand = false;
    }

    /** Ctrl and Alt held, with or without Shift; false releases them. */
    void HoldCtrlAlt (bool held, bool shift = false)
    {
        // The modifiers are held twice, as KeyCodes bits in the host and as JUCE flags in the
        // windows. Both are set together so that a handler sees the same keys whichever it asks.
        host.modifiers = held ? (int32_t) (KeyCodes::ctrlModifier | KeyCodes::altModifier | (shift ? KeyCodes::shiftModifier : 0u)) : 0;
        windows.modifiers = held ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                                                       | (shift ? juce::ModifierKeys::shiftModifier : 0))
                                 : juce::ModifierKeys();
    }

    bool Checked (CommandID id) { return Record (id).checked.load(); }
    // Writes the mark straight into the command's record, without running the command.
    void SetChecked (CommandID id, bool on) { Record (id).checked.store (on); }

    static CommandArgsStruct Number (double value)
    {
        CommandArgsStruct a;
        a.type = CommandArgsStruct::typeNumber;
        a.value = value;
        return a;
    }
    static CommandArgsStruct IndexNumber (int index, double value, uint32_t type = CommandArgsStruct::typeIndexNumber,
                                          double value2 = 0.0)
    {
        CommandArgsStruct a;
        a.type = type;
        a.index = index;
        a.value = value;
        a.value2 = value2;
        return a;
    }
    static CommandArgsStruct Text (const std::string& text)
    {
        CommandArgsStruct a;
        a.type = CommandArgsStruct::typeText;
        a.text = text;
        return a;
    }

    // Destroyed after a derived fixture's family, which is a member of the derived class, so
    // handlers never outlive the windows and machine they were given.
    FakeWindowsShell windows;
    FakeMachineAccess machine { host };
};
} // namespace HandlersTest
