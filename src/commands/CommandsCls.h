#pragma once

#include "commands/AsyncCommandQueue.h"
#include "commands/CommandHandlerTable.h"
#include "commands/CommandID.h"
#include "commands/CommandInfo.h"
#include "commands/CommandMaps.h"
#include "commands/CommandRefreshTimer.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandThreadHandler.h"
#include "commands/SettingsApplyHost.h"
#include "commands/ImportSignal.h"
#include "commands/KeysFile.h"
#include "commands/OpenSignal.h"
#include "commands/ProfileExportTask.h"
#include "commands/RecentFilesCls.h"
#include "commands/ToolEntryMap.h"
#include "commands/TransformHistory.h"
#include "commands/remote/NamedPipeReaderCls.h"
#include "core/Position.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CommandHost;
class CommandStateSource;
class LoadEndHost;
class NamedTaskGroup;
struct CommandArgsStruct;

namespace Corvantix
{
class SignalCallback;
}

namespace Interpreter
{
class LineListCls;
}

/** The command table and the one road by which a command is carried out.

    Every action that a menu, toolbar button, key, controller input, MDI line,
    the remote protocol, the C API or a script can trigger is one command of a
    fixed table indexed by CommandID (the rows come from CommandTable.tsv).
    This object owns the records, the lookup maps by public name, key and MDI
    alias with the bindings of the profile's "Keys.txt", the handler table,
    the synchronous and asynchronous executions, the recomputation of the
    enabled and checked states with its refresh timer, the command-script
    files, the transformation history of "Program/Undo", the recent files and
    the tool-entry map of the tool commands.

    It reads the running system through a CommandStateSource and acts through
    a CommandHost; the global object's implementation is GlobalCommandHost.

    Threads: ExecuteCommand, RunCommand, the state recomputation, the script
    helpers and InitCommands run on the message thread. GetCommand and the
    lookups may be called from any thread once the table is built: the maps are
    swapped in whole, so a lookup never reads a map that is being rebuilt. The
    asynchronous executions may be called from any thread and end exactly
    once, also when the command fails or the program shuts down meanwhile.
    AddRecentFile may be called from any thread. */
class CommandsCls
{
public:
    using RefreshTimerCls = CommandRefreshTimer;

    /** The last slot the state recomputation covers when asked for "all". */
    static constexpr int lastStateSlot = 1056;

    CommandsCls (CommandStateSource& facts, CommandHost& host);
    ~CommandsCls();

    CommandsCls (const CommandsCls&) = delete;
    CommandsCls& operator= (const CommandsCls&) = delete;

    //==============================================================================
    // The table

    /** The record of id, or null when id is not a slot of the table (or the
        table is not built or already shut down). Any thread. */
    CommandInfo* GetCommand (CommandID id) const noexcept;
    /** Number of slots of the built table; 0 before InitCommands and after Shutdown. */
    int GetCommandCount() const noexcept { return commandCount.load (std::memory_order_acquire); }

    /** A new record for id: path, parent and first checked state from the
        table's row; null for an id outside the table. */
    std::unique_ptr<CommandInfo> CreateCommandInfo (CommandID id);

    /** Builds the table, its name map and the bindings of "Keys.txt" (the
        built-in defaults, written to a new "Keys.txt", when the file does not
        exist), then restarts the pipe server. Once only. */
    void InitCommands();

    /** Derives the display name and shortcut text of a record; false for a
        hidden command (whose name is its last path component) and for null. */
    bool RefreshCommandTexts (CommandInfo* record);
    /** A non-empty text becomes the display name; an empty text restores the
        derived texts. Any thread. */
    void SetCommandName (CommandID id, const juce::String& text);
    /** The display name (leading "*" removed) after the display names of its
        parents, each followed by separator; empty for an unknown id. */
    juce::String GetCommandDisplayNamePath (CommandID id, const juce::String& separator) const;

    //==============================================================================
    // Lookups and bindings (any thread)

    CommandID FindCommandByKey (int64_t key) const;
    /** Exact, case-sensitive comparison with the public names. */
    CommandID FindCommandByName (const std::wstring& name) const;
    CommandID FindCommandByName (const std::string& utf8Name) const;
    CommandID FindCommandByName (const juce::String& name) const;
    /** Exact comparison with the stored (upper-case) aliases. */
    CommandID FindCommandByMdi (const std::wstring& alias) const;
    CommandID FindCommandByMdi (const std::string& utf8Alias) const;

    /** Rebuilds the key and alias maps and the controller-input bindings from
        the records and swaps the new maps in. Runs on the settings
        application's worker. */
    void RebuildCommandMaps();

    /** The profile's "Keys.txt"; a default File when no profile folder is known. */
    juce::File GetKeysFile() const;
    /** Writes every command's binding to "Keys.txt" in the form the shortcut
        settings write (hidden commands included, so that a binding made by
        hand is not lost); false with the reason in error. */
    bool WriteKeysFile (juce::String& error) const;

    //==============================================================================
    // Execution

    CommandHandlerTable& GetHandlers() noexcept { return handlers; }

    /** The dispatch: the command's handler, or the result its row fixes.
        Neither tests "enabled" nor frees args. Message thread. */
    bool ExecuteCommand (CommandID id, CommandArgsStruct* args);
    /** The numbered families handled before the dispatch (recent files,
        generators, languages, change tool), then ExecuteCommand. Message thread. */
    bool RunCommand (CommandID id, CommandArgsStruct* args);

    /** Runs the command on the message thread when it is enabled, writes result
        (not for an unknown command), deletes args and signals event. Off the
        message thread it returns at once and the caller waits on event; the
        any-thread handler of a direct command (Emergency Stop) runs right here
        instead. Any thread. */
    void ExecuteCommandASync (CommandID id, CommandArgsStruct* args, bool& result, juce::WaitableEvent* event);
    /** The same, with the command found by its public name. */
    void ExecCommandFromNameASync (const std::string& utf8Name, CommandArgsStruct* args, bool& result,
                                   juce::WaitableEvent* event);
    void ExecCommandFromNameASync (const std::wstring& name, CommandArgsStruct* args, bool& result,
                                   juce::WaitableEvent* event);
    /** The same, with the command found by its MDI alias (compared unchanged). */
    void ExecCommandFromMDIASync (const std::string& utf8Alias, CommandArgsStruct* args, bool& result,
                                  juce::WaitableEvent* event);
    void ExecCommandFromMDIASync (const std::wstring& alias, CommandArgsStruct* args, bool& result,
                                  juce::WaitableEvent* event);

    /** True when Ctrl and Alt are both held now; shift tells whether Shift is. */
    bool IsCtrlAltDown (bool& shift);

    /** The pending target of the "To Value" commands, set by ApplyAxisArgument. */
    struct PendingTarget
    {
        POSITION target;
        POSITION mask;
        double value = 0.0;
        bool valueSet = false;
    };
    /** With a type-2 argument: target and mask zeroed, then axis index 0 to 8
        set to the value (mask 1.0), or index 9 stored as the separate value. */
    void ApplyAxisArgument (const CommandArgsStruct* args);
    const PendingTarget& GetPendingTarget() const noexcept { return pendingTarget; }
    /** Every target at once, as the coordinate setter gives them. */
    void SetPendingTarget (const PendingTarget& target) noexcept { pendingTarget = target; }

    /** Teardown at shut-down: running workers asked to stop, waiting
        asynchronous executions ended, maps emptied, pipe server stopped,
        transformation history and table emptied. Message thread. */
    void Shutdown();

    //==============================================================================
    // Settings application

    /** Where the application of the settings reaches the rest of the system;
        null restores the default, which does nothing. */
    void SetSettingsHost (SettingsApplyHost* h) noexcept { settingsHost.store (h != nullptr ? h : &defaultSettingsHost); }

    /** Brings the running system in line with the current settings record;
        previous is the record before the change (null at start-up: every
        rebuild is done and no tool state is restored). Runs the six settings
        tasks on named threads ("thrUserDefinedCode", "thrUserDefinedGen",
        "thrHID", "thrShortcuts", "thrProgram", "thrStateManager") and returns
        once they have ended. Does nothing once the workers were stopped.
        Message thread or the settings dialog's worker. */
    void SetMainSettings (const SettingsStruct* previous);

    /** Makes a settings file the current settings and applies them: refused
        (false, nothing changed) while a controller runs a program or when the
        file does not exist. The interface is locked meanwhile; the settings
        window's place stays, the password is emptied, and with notToSave the
        settings are used but never written back ("readOnly"), otherwise they
        are saved. A failure on the way is reported, and the interface is
        unlocked and the timers restarted all the same. Message thread. */
    bool ApplySettingsFile (const juce::File& file, bool notToSave);

    /** The settings dialog's confirmation, on the dialog's worker: waits (at
        most idleWaitMs) for the controller to be idle, locks the interface,
        stops the state manager, replaces the current record with newRecord as
        a whole, saves it, applies it, unlocks and restarts the timers. False,
        with the failure reported and the interface unlocked, when the machine
        did not become idle, the interface was locked already or a step failed. */
    bool ApplyNewSettings (const SettingsStruct& newRecord, int idleWaitMs = 10000);
    /** As ApplyNewSettings, with the new record made from the current one by
        edit at the moment of replacement, under the lock: the settings
        dialog changes only the fields the operator edited, so fields that
        changed while the dialog was open (overrides, the simulated position,
        the jog values) keep their current values. */
    bool ApplySettingsEdit (const std::function<void (SettingsStruct&)>& edit, int idleWaitMs = 10000);

    /** How long the application waits for its settings tasks before it logs
        that one has not ended (and waits on), ms. */
    static constexpr int settingsTasksWaitMs = 30000;
    /** Another wait than settingsTasksWaitMs (tests). */
    void SetSettingsTasksWait (int ms) noexcept { settingsTasksWait.store (ms); }

    /** Shut-down: asks every worker of the command handlers and a settings
        application still running to stop, and waits at most timeoutMs for
        them; a time-out is logged. True when nothing runs any more. */
    bool StopWorkers (int timeoutMs);

    //==============================================================================
    // Command scripts and file helpers (message thread)

    static juce::String LoadTextFile (const juce::File& file);
    static bool SaveTextFile (const juce::File& file, const juce::String& text, bool overwrite);
    /** Asks the desktop to open an existing file; false when it does not exist. */
    bool OpenFileExternally (const juce::File& file);

    /** "Scripts/" + public name + ".gcode" in the profile; a default File for null. */
    juce::File GetCommandScriptFile (const CommandInfo* command) const;
    juce::File GetMCodeScriptFile (int n) const;
    juce::File GetOCodeScriptFile (int n) const;

    /** The convention of the script-running handlers: the profile's script of
        the command, or its built-in one, through the motion engine; with Ctrl
        and Alt held (offersEditing, not started through the API) the script is
        opened for editing instead and nothing runs. The engine's result. */
    bool RunCommandScript (CommandID id, bool offersEditing, Corvantix::SignalCallback* completion);

    /** Appends pair (32 doubles) or, for null, the program's current transformation. */
    void PushTransformMatrix (const double* pair);
    /** Restores the newest transformation of the history; false when empty. */
    bool PopTransformMatrix();
    TransformHistory& GetTransformHistory() noexcept { return transformHistory; }

    //==============================================================================
    // Enabled and checked states (message thread; StartRefreshTimer any thread)

    /** Recomputes first..last (0 as first means 1, as last 1056); always true. */
    bool UpdateCommandStates (int first, int last);
    /** UpdateCommandStates (id, id) once start-up has completed; false before. */
    bool UpdateCommandState (CommandID id);
    bool UpdateCommandRange (int first, int last);
    /** Arms the one-shot refresh for 100 ms. */
    void StartRefreshTimer();
    /** The refresh's work: false while the UI is not ready (try again), else
        all states and the toolbars once start-up has completed; true. */
    bool RefreshAllStates();
    RefreshTimerCls& GetRefreshTimer() noexcept { return refreshTimer; }
    /** Brings every state and the toolbars up to date at once when the
        machine's run state (the facts the states follow: the emergency stop,
        a run, a pause or a stop, the connection, the loaded program, the
        lock) changed since the last call, whatever changed it: a command
        from any source, a script, the controller's own inputs. The main form
        calls it on every tick of its refresh. Message thread. */
    void FollowMachineState();

    //==============================================================================
    // Recent files (any thread)

    /** Puts a loaded or written file at the head of the recent files and names
        the recent-file commands after the list. */
    void AddRecentFile (const std::wstring& path);
    RecentFilesCls& GetRecentFiles() noexcept { return recentFiles; }

    //==============================================================================
    // Remote text commands

    /** Processes one command text of the text-command protocol and replies
        through the pipe server's writers: to the requesting client when pipe
        is set, else to standard output. Non-zero when a verb matched and was
        handled; 0 for a rejected text (no reply) or an unknown verb (the
        reply "<unknown>"). Any thread (the server's, or the message thread
        for command-line texts). */
    int ProcessTextCommand (const juce::String& text, bool pipe);
    /** The server of the text-command protocol; not started until the table is built. */
    NamedPipeReaderCls& GetPipeReader() noexcept { return pipeReader; }

    //==============================================================================
    ToolEntryMap& GetToolEntries() noexcept { return toolEntries; }
    /** The registry through which the workers of command handlers report. */
    CommandThreadHandler& GetThreadHandler() noexcept { return threadHandler; }
    /** The end signal of program loads started by command handlers. */
    OpenSignal& GetOpenSignal() noexcept { return openSignal; }
    /** The end signal of imports; it starts the load of the imported program. */
    ImportSignal& GetImportSignal() noexcept { return importSignal; }
    /** What both end signals act on; null (the default, and after shut-down)
        makes them ignore ends. Message thread. */
    void SetLoadEndHost (LoadEndHost* h) noexcept;

    /** Opens a file by its kind (FileKinds): a settings file is applied for
        viewing (ApplySettingsFile with notToSave), a drawing, image, point
        list, MIDI or Python file goes to the file importer, any other file
        is loaded as the program (OpenProgramFile). Nothing is done (false)
        before start-up has completed, while a controller runs a program, or
        without a load-end host; a file that is missing or cannot be read is
        reported (log and message) and answers false. text is the caller's
        note for importers (a Python script's argument). Message thread. */
    bool OpenFile (const juce::File& file, const juce::String& text);
    /** OpenFile with an empty text when the machine is idle and the file exists. */
    bool OpenFileIfExists (const juce::File& file);

    /** Opens a file of an import kind through its importer: true when the
        import started (its dialog opened or its worker runs). */
    using FileImporter = std::function<bool (int kind, const juce::File& file, const juce::String& text)>;
    /** The import commands install theirs; without one an import kind is
        reported as not available. Message thread. */
    void SetFileImporter (FileImporter importer) { fileImporter = std::move (importer); }

    //==============================================================================
    // Loading the program (message thread). A load runs on a worker of the
    // thread handler and ends at the open signal. Each answers true when a
    // load was started. Refused before start-up has completed and while a
    // controller runs a program (nothing touched); while another worker runs
    // (a load, import or export), or with nothing to load, the program is
    // released: toolpath cleared, program closed, views refreshed.

    /** The file, read from disk. */
    bool OpenProgramFile (const juce::File& file);
    /** A copy of lines (at least one). */
    bool OpenLineList (Interpreter::LineListCls& lines);
    /** A text buffer of byteCount bytes (not 0), named name. */
    bool OpenProgramFromMemory (const char* data, int byteCount, const std::wstring& name, bool utf8);
    /** A G-code text: lines cut at line feeds, carriage returns, line feeds
        and tabs trimmed at both ends, empty lines dropped; no file name. */
    bool OpenCode (const juce::String& code);
    /** Simulates the loaded lines again (newProgram clear: a redraw, which the
        open signal does not report as a new program). Refused also while
        the interface is locked or nothing is loaded; then only the views are
        refreshed and the program stays. */
    bool ReloadProgram (bool newProgram);
    bool RedrawProgram() { return ReloadProgram (false); }
    /** Empties the program and tells the host program (open callback 0);
        while a controller runs a program it does nothing. Always true. */
    bool CloseProgram();

    /** Removes recent file index when it still holds text and names the
        recent-file commands after the list again; false when there is no
        such entry. Any thread. */
    bool RemoveRecentFile (int index, const juce::String& text);

    //==============================================================================
    // File menu steps

    /** File/Exit: asks the application to quit, at once on the message thread;
        from another thread the request is posted and waited for at most
        100 ms. Always true. */
    bool file_Exit();
    /** File/Profile Export: the host's export routine with target, run on a
        thread named "Zip" that is joined, never detached. The future holds
        the routine's end (and an exception it threw); the command handler
        does not wait for it. Starts the profile export on its worker; while one runs a second is
        refused (logged, an invalid future). Shutdown waits a bounded time for it. */
    std::shared_future<void> file_ProfileExport (const juce::File& target);

private:
    std::shared_ptr<const CommandMaps> currentMaps() const;
    void installMaps (std::shared_ptr<const CommandMaps> maps);

    // Building the table
    KeysFile::Contents loadBindings (bool& useDefaults);
    void writeDefaultKeysFile (const std::vector<KeysFile::Line>& lines);
    void reportKeysFile (const KeysFile::Contents& contents, const std::set<juce::String>& used);

    // Settings application
    void applySettingsSteps (SettingsApplyHost& h, const SettingsStruct* previous);
    /** Puts the previous "pythonLib" back over the one a settings file brought, and logs it. */
    void keepPythonLibrary (const SettingsStruct& previous, SettingsStruct& current, const juce::File& file);
    bool waitForIdleController (int timeoutMs);
    void startSettingsTasks (SettingsApplyHost& h, NamedTaskGroup& group);

    // Loading
    bool releaseProgram (LoadEndHost& h);
    bool mayLoad (LoadEndHost*& h);
    /** The steps every load shares; start begins the load when the input is usable. */
    template <typename Start>
    bool startLoad (bool usable, Start start);

    // Execution
    bool invoke (const CommandRow& row, CommandArgsStruct* args);
    bool notAvailable (const CommandRow& row);
    bool openRecentFile (const CommandRow& row);
    void nameRecentFileCommands();
    void runRequest (AsyncCommandQueue::Request& request);
    bool runDirect (CommandID id, CommandArgsStruct* args, bool& result, juce::WaitableEvent* event);
    void execAsync (AsyncCommandQueue::Request request);
    static AsyncCommandQueue::Request makeRequest (AsyncCommandQueue::Lookup lookup, CommandID id, std::wstring text,
                                                   CommandArgsStruct* args, bool& result, juce::WaitableEvent* event);

    CommandStateSource& facts;
    CommandHost& host;

    // The records live until the destructor; Shutdown only hides them, so a
    // late reader on another thread never touches freed memory.
    std::vector<std::unique_ptr<CommandInfo>> table;
    std::atomic<int> commandCount { 0 };
    std::shared_future<void> profileExport;   ///< the last export started
    ProfileExportTask profileExportTask;
    static constexpr int profileExportStopWaitMs = 5000;

    mutable std::mutex mapsLock;
    std::shared_ptr<const CommandMaps> maps;

    CommandHandlerTable handlers;
    RefreshTimerCls refreshTimer;
    /** The facts and the engine's state word as FollowMachineState last saw them. */
    CommandStateRules::Facts factsSeen;
    int engineStateSeen = -1;
    TransformHistory transformHistory;
    ToolEntryMap toolEntries;
    RecentFilesCls recentFiles;
    CommandThreadHandler threadHandler;
    OpenSignal openSignal;
    ImportSignal importSignal { threadHandler, openSignal };
    std::atomic<LoadEndHost*> loadEndHost { nullptr };
    FileImporter fileImporter;
    PendingTarget pendingTarget;

    SettingsApplyHost defaultSettingsHost;
    std::atomic<SettingsApplyHost*> settingsHost { &defaultSettingsHost };
    SettingsApplyHost::StopFlag settingsStop { false };
    std::atomic<int> settingsTasksWait { settingsTasksWaitMs };
    std::mutex settingsRunLock;
    std::condition_variable settingsRunEnded;
    int settingsRuns = 0;
    AsyncCommandQueue asyncQueue;
    // Last, so that its thread has ended before anything it calls is destroyed.
    NamedPipeReaderCls pipeReader { *this };
};
