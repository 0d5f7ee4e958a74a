#pragma once

#include "controllers/MachineStateCls.h"
#include "core/AppServices.h"
#include "expression/Callback.h"
#include "controllers/hid/HidManager.h"
#include "globals/GlobalDevices.h"
#include "expression/Evaluator.h"
#include "globals/GlobalStateManagerHost.h"
#include "globals/LifecycleHost.h"
#include "globals/StateManagerCls.h"
#include "globals/KinematicsSettingsBridge.h"
#include "globals/MotionEngineLink.h"
#include "globals/ProgramImportTarget.h"
#include "import/worker/ImportWorker.h"
#include "settings/KinematicsSettings.h"
#include "settings/RunningTimeCounter.h"
#include "settings/SettingsHookHost.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsUtilsCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/source/ProgramCls.h"
#include "toolpath/GCode_Vertices.h"
#include "motion/kinematics/KinematicsHolder.h"
#include "motion/kinematics/KinematicsRunCheck.h"
#include "motion/plugins/PluginListCls.h"
#include "text/LanguageCls.h"
#include "engine/JogDeviceCls.h"
#include "engine/MotionEngineCls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

/** The one global application object: it holds the long-lived parts of the
    running system and the services every subsystem calls from any thread.

    This part holds the start flags and host callbacks, the profile location,
    the settings store with the procedures that load, read, write and save the
    settings record, the log queue, message boxes, the UI lock and the error
    reports, the machine state, the loaded program and the program test, the
    language, the machine's kinematics with the planner's reach check and the
    plug-in libraries. The members owned by later subsystems (motion engine,
    windows) are added as those subsystems are built; until then the services
    that forward to them go through the narrow interface UIHost. The command
    table stands above this object, so the application shell owns it.

    The object is the expression evaluator's default callback, so that an
    evaluation error no other callback takes ends in the log (OnError). It is
    also the application services of the parts below it (log, profile folder,
    translation of visible texts from its language table): the first one built
    installs itself there and uninstalls itself when destroyed. And it is what
    the settings key hooks work with (SettingsHookHost).

    Members are declared in the order in which they must be built: the loaded
    program's main modal state borrows the machine state, so the machine state
    comes first. The object is built during static initialisation, before the
    framework runs, so no member may need a window, a message loop or a thread
    to be constructed. */
class MyGlobalsCls : public Corvantix::ExpressionUtils::Callback,
                     public Corvantix::AppServices,
                     public SettingsHookHost
{
public:
    //==============================================================================
    // Host program callbacks (set through the exported C API).
    using InitialiseCB = void (*) (int);
    using RefreshCB = void (*)();
    using OpenCB = void (*) (int);
    using OutputCB = void (*) (char*);
    using OutputWCB = void (*) (wchar_t*);
    using IdleCB = void (*)();
    using LineNumCB = void (*) (int);

    /** What the log, the UI lock and the status forwarders need of the main
        form and main window. The application shell registers its implementation
        with SetUIHost when the form exists and removes it before deleting it.
        LogUpdated is called with the log lock held and may be called from any
        thread: it must not wait for the message thread. */
    class UIHost
    {
    public:
        virtual ~UIHost() = default;
        virtual void LogUpdated() = 0;
        virtual void SetLockOverlay (bool locked) = 0;
        virtual bool IsModalBusy() = 0;
        virtual void SetStatusText (const juce::String& text, juce::WaitableEvent* done) = 0;
        virtual void SetProgressText (const juce::String& text) = 0;
        virtual void SetProgress (double value) = 0;
        virtual double* GetProgressValue() = 0;
        virtual void RefreshMainWindow() = 0;
    };

    /** What the system report tells of the 3D view while the application
        holds one: the view registers with SetViewReport when it exists and
        removes itself before it goes. Message thread. */
    class ViewReport
    {
    public:
        virtual ~ViewReport() = default;
        /** Averages of the view's timer callback and of its renderer's frame, in µs. */
        virtual double GetTimerAverageMicros() = 0;
        virtual double GetFrameAverageMicros() = 0;
        /** The GL context's texts of these names (empty until a context exists). */
        virtual juce::String GetGLVendor() = 0;
        virtual juce::String GetGLRenderer() = 0;
        virtual juce::String GetGLVersion() = 0;
        virtual juce::String GetGLExtensions() = 0;
        /** Buffer objects are available. */
        virtual bool HasBindBuffer() = 0;
    };

    /** What the settings reader needs of the registered kinematics kinds (it
        lives in the settings part); the object registers its bridge to the
        kinematics registry when built, and a test may register another with
        SetKinematicsSettings. */
    using KinematicsSettings = ::KinematicsSettings;

    /** The settings key of a kinematics parameter: "motionKinematics_" kind "_" parameter. */
    static juce::String KinematicsParameterKey (const juce::String& kindName, const juce::String& parameterName);

    MyGlobalsCls();
    ~MyGlobalsCls() override;

    MyGlobalsCls (const MyGlobalsCls&) = delete;
    MyGlobalsCls& operator= (const MyGlobalsCls&) = delete;

    //==============================================================================
    // Start flags, written by the library entry functions before the framework runs.
    std::atomic<bool> startedByApi { false };
    std::atomic<bool> hiddenStart { false };
    /** Profile requested by the host; after resolution the profile text chosen. */
    juce::String requestedProfile;

    std::atomic<InitialiseCB> initialiseCB { nullptr };
    std::atomic<RefreshCB> refreshCB { nullptr };
    std::atomic<OpenCB> openCB { nullptr };
    std::atomic<OutputCB> outputCB { nullptr };
    std::atomic<OutputWCB> outputWCB { nullptr };
    std::atomic<IdleCB> idleCB { nullptr };
    std::atomic<LineNumCB> lineNumCB { nullptr };

    /** Wall-clock time of start-up (the epoch until then); "applicatonStart" shows it. */
    juce::Time startTime;
    juce::int64 ticksPerSecond = 0;

    /** Folder holding the profile folders, ending in a path separator. */
    juce::String profilesFolder;
    /** Name of the current profile = name of its folder. */
    juce::String profileName;
    /** Folder of the program; the working directory after profile resolution. */
    juce::String programFolder;

    /** Start-up has completed and shut-down has not begun. */
    std::atomic<bool> initialised { false };
    /** The framework's application main loop runs. */
    std::atomic<bool> running { false };

    //==============================================================================
    // Profile and settings file.

    /** The settings store (root element "Settings"). */
    SettingsUtilsCls settingsStore;
    /** The settings file could be written back right after loading at start-up. */
    std::atomic<bool> settingsWritable { false };
    /** The record that the settings procedures fill and store: MySettings, unless
        a test points them at a record of its own. */
    SettingsStruct* settingsRecord = &MySettings;

    /** The recent files, newest first, as stored (absolute or relative to the
        profile folder); guarded by recentFilesLock. */
    juce::StringArray recentFiles;
    mutable juce::CriticalSection recentFilesLock;

private:
    // The UI typeface name, read and written through SetUIFontName and GetUIFontName.
    mutable juce::CriticalSection fontLock;
    juce::String uiFontName;

public:
    /** The translation table; the object's Translate answers from it. */
    LanguageCls language;
    juce::String Translate (const juce::String& key) const override { return language.Translate (key); }

    //==============================================================================
    // Life cycle: start-up and shut-down as ordered steps; the steps owned by
    // parts above this object go through the host (LifecycleHost).

    /** Runs the start-up sequence. A step that throws is logged and ends the
        sequence: the steps after it are skipped and the object stays not
        initialised, so a later shut-down saves nothing. False then. */
    bool Startup (LifecycleHost& host);
    /** Runs the shut-down sequence; every step runs (one that throws is
        logged), and the settings and data files are saved only when start-up
        had completed. May run more than once. */
    void Shutdown (LifecycleHost& host);

    /** The system's shared expression evaluator; start-up gives it the loaded
        program's modal state and makes this object its default callback.
        Declared before everything that evaluates on it. */
    Corvantix::ExpressionUtils::Evaluator evaluator;
    /** The refresh timer and the event expression lists. */
    StateManagerCls stateManager;
    /** The handwheel pendant and the devices of Usb.txt, polled on "USBHID"
        between two applications of the settings. */
    HidManager hidManager;
    /** The sound output and MIDI devices of the evaluator's built-ins; opened
        by the settings application's device task. */
    GlobalDevices devices { *settingsRecord };

    //==============================================================================
    // Machine state and controller holder. Start-up calls machineState.Init
    // before the motion engine starts; shut-down calls ReleaseController. The
    // program's main modal state takes it as its machine-state provider.
    MachineStateCls machineState;

    /** The toolpath of the loaded program: every load fills it on its
        worker; the 3D view, the program listing and the simulation slider
        read it. Declared before the program, so that it outlives a load the
        program's destruction still ends. */
    GCode_Vertices toolpath;

    /** The loaded program. Its main modal state reads the machine through
        machineState from construction on. Construction starts no thread: the
        worker of a load is started by the load. */
    Interpreter::ProgramCls program;

    /** The imports into the loaded program: one at a time, each converter on
        the worker's own thread; the finished program replaces the program's
        text. Declared after the program, so it ends (and joins) first. */
    ProgramImportTarget importTarget { program };
    ImportWorker importWorker { importTarget };
    /** Starts an import (File/Import and the other import commands); while one
        runs it shows "An import is already running!" and returns false. The
        end arrives at done (the import signal), progress at handler. */
    bool StartImport (std::unique_ptr<ImportConverter> converter, Corvantix::ThreadHandler* handler,
                      Corvantix::SignalCallback* done);
    bool IsImportRunning() const noexcept { return importWorker.IsBusy(); }

    /** The motion engine; its thread runs between StartMotionEngine and
        StopMotionEngine. It reaches the rest of the application through engineLink. */
    MotionEngineLink engineLink { *this };
    MotionEngineCls motionEngine { machineState, program };
    /** Everything that jogs the machine meets here; the engine reaches it
        through engineLink, the user interface through its JogOperatorInput. */
    JogDeviceCls jogDevice { machineState, motionEngine };

    /** Links the machine state with the engine, both with the machine's
        kinematics, and the jog device with the user interface's readiness. */
    void LinkMotionEngine();
    /** Hands the fields of the settings record that change while the engine
        runs (the override factors, the current jog speed, step and rounding,
        the optional pause, the soft limits, single step and the optional
        block) to the engine's control block, where the engine, its planner,
        the jog device, the controllers and the interpreter of a run read
        them. Call it after changing one of them in the record, on the thread
        that changed it. */
    void PublishLiveSettings();
    /** LinkMotionEngine, then connects the primary controller of the settings
        and starts the engine's thread (the start of the tools without the
        whole start-up sequence). */
    void StartMotionEngine();
    /** Shut-down: stops the engine's thread (ending a run still going) and
        releases the controller. */
    void StopMotionEngine();

    /** The refresh timer's view of the machine and the interface. */
    GlobalStateManagerHost stateHost { *this };

    /** Counts the running time that each save adds to "tim". */
    RunningTimeCounter runningTime;

    //==============================================================================
    // Kinematics and plug-ins. The holder keeps the machine's kinematics (the
    // direct mapping until settings are applied: start-up and the settings
    // dialog call kinematics.ApplySettings); the run check takes a snapshot of
    // it for every run and is what the motion engine hands its planner
    // (Interpolator_v1::SetReachCheck) and converts steps with. The plug-in
    // list is empty until start-up calls plugins.Load(); shut-down calls
    // plugins.ShutdownAll() after the motion engine has stopped.
    KinematicsHolder kinematics;
    /** Engine thread only, like the planner; reads kinematics, declared before it. */
    KinematicsRunCheck kinematicsRunCheck { kinematics };
    PluginListCls plugins;

    /** The profile folder: profilesFolder followed by profileName; a default
        File while no profile is resolved (profilesFolder empty). */
    juce::File GetProfileFolder() const override;
    /** The profile's "Settings.settings". */
    juce::File GetSettingsFile() const;

    /** Chooses the profile (host name, command line, ".default" file, "Default"),
        creates its folder and subfolders and makes the program folder the working
        directory. */
    void ResolveProfile();
    /** The same with given parameters and folders, without changing the working directory. */
    void ResolveProfile (const juce::StringArray& parameters, const juce::File& programFolderToUse,
                         const juce::File& startDirectory);

    /** Loads the profile's settings file into the store, reads the record from it
        and writes the store back (settingsWritable tells whether that worked).
        A file that exists but cannot be read is kept: it is copied aside, the
        error goes to the log and to a message, the defaults are used, and the
        file is not written over until the operator saves (SaveSettingsFile with
        operatorSave). Returns whether the file was loaded. */
    bool LoadSettingsFile();
    /** Loads another settings file into the store (keys it lacks keep their
        values) and, when that worked, reads the record from the store. */
    bool ReloadSettingsFrom (const juce::File& file);
    /** Writes the record into the store, then the store into the profile's file,
        unless "readOnly" is set (true without writing). A settings file that
        could not be read at start-up is only written over when operatorSave is
        set (the settings dialog's OK, applying a settings file); other saves keep
        it and return true. */
    bool SaveSettingsFile (bool operatorSave = false);
    /** Writes the record into the store and the store into file, whatever "readOnly" says. */
    bool SaveSettingsTo (const juce::File& file);

    /** Record to store, every key in the table's order. */
    void WriteSettings();
    /** Store to record: defaults for missing keys, clamps, recent files, font name,
        KDE_FULL_SESSION; never fails and never writes. */
    void ReadSettings();

    /** True while a settings file that could not be read is kept from being written over. */
    bool IsSettingsFileProtected() const noexcept { return settingsFileProtected.load(); }

    //==============================================================================
    // Log queue. Every operation takes the log lock for its whole duration,
    // including the host output callbacks and the view update it makes.

    /** Most lines the queue keeps; older lines are dropped. */
    static constexpr int maxLogLines = 10000;

    /** Appends text to the current line; endLine ends the line afterwards. Each
        host output callback receives a copy (with LF when the line ends). */
    void LogAppend (const juce::String& text, bool endLine) override;
    /** Ends the current line when it holds text; on an empty queue or after an
        ended line only when force is set. The callbacks always receive an LF. */
    void LogNewLine (bool force);
    /** As LogAppend, for UTF-8 text. */
    void LogAppendString (const std::string& utf8, bool endLine);
    /** printf-style formatting into at most 255 bytes, appended without ending the line. */
    void LogPrintf (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;
    /** Adds text as a line of its own after the current line; only the 8-bit
        callback is served, with the text and LF. */
    void LogAddLine (const juce::String& text, bool endLine) override;
    /** Appends length wide characters to the current line. */
    void LogAppendWide (const wchar_t* text, size_t length);
    /** printf-style wide formatting into at most 256 characters, appended. */
    void LogPrintfW (const wchar_t* format, ...);

    /** Number of lines, counting the current (possibly empty) one. */
    int GetLogLineCount() const;
    /** Appends line n to text; false (text unchanged) when n is out of range. */
    bool GetLogLine (int n, juce::String& text) const;
    /** Every line, each followed by a line feed, taken as one state of the
        queue (the lock is held for the whole copy). */
    juce::String GetLogText() const;
    /** A number that changes with every change of the queue (any thread). */
    uint64_t GetLogVersion() const noexcept { return logVersion.load(); }
    /** Length in characters of the current line; 0 on an empty queue. */
    int GetLastLogLineLength() const;
    void LogClear() override;
    /** Accepts a trace text and discards it. */
    void TraceText (const juce::String& text) { juce::ignoreUnused (text); }

    //==============================================================================
    // Error reports.

    /** The expression error report: the statement and the message, both UTF-8. */
    void OnError (const std::string& statement, const std::string& message) override;
    /** Results of evaluations are not reported. */
    void OnResult (const std::string& statement, const std::string& resultText, double value) override;
    /** The G-code error report of one recorded error; writes nothing when both the
        message and the line text are empty. lineIndex is 0-based. */
    void LogGCodeError (const juce::String& message, const juce::String& lineText,
                        int lineIndex, const juce::String& fileName);
    /** Writes the loaded program's recorded error as a G-code error report and
        returns its display text with the line number (UTF-8); an empty text,
        and nothing written, when no error is recorded. Call it once a load or
        run has ended: the record is written by the thread driving the run. */
    std::string ReportGCodeError();

    //==============================================================================
    // Program check: a run of the whole program without motion on private
    // objects (error record, runner, modal state), so the loaded program is not
    // changed and nothing reaches the machine; only its position is read. Any
    // thread; it reads the loaded program's modal state, subroutine path and
    // options as they are.

    /** True when the program runs to its end without error; lineNumber and text
        are then left as they are. Otherwise false, lineNumber the 1-based number
        of the failing line (0 when the error names no line) and text the error's
        display text without the line number (UTF-8). */
    bool TestProgram (Interpreter::LineListCls& lines, int& lineNumber, std::string& text);
    /** TestProgram of a file; a file that cannot be read tests as an empty program. */
    bool TestFile (const std::wstring& path, int& lineNumber, std::string& text);
    /** TestProgram of a UTF-8 text split into lines as a string list splits it
        (empty lines dropped, so line numbers count the kept lines). */
    bool TestCode (const std::string& code, int& lineNumber, std::string& text);

    //==============================================================================
    // Message boxes (icon: 0 none, 1 question, 2 warning, 3 information). They
    // are shown by the framework on the message thread; see MyGlobalsClsGui.cpp.

    /** Shows a box with one button and returns after the operator closed it, from any thread. */
    void ShowMessage (int icon, const juce::String& title, const juce::String& text);
    void ShowMessageTranslated (int icon, const juce::String& title, const juce::String& text);
    /** Off the message thread returns at once when done is null, else waits on
        done, which is signalled when the box is closed; on the message thread
        as ShowMessage. */
    void ShowMessageAsync (int icon, const juce::String& title, const juce::String& text,
                           juce::WaitableEvent* done);
    /** Shows a box once the message loop runs, without waiting, from any thread;
        without a message loop (tools, tests) nothing is shown. */
    void PostMessageBox (int icon, const juce::String& title, const juce::String& text);
    int GetOpenMessageBoxCount() const noexcept;

    //==============================================================================
    // UI lock and readiness.

    /** Locking while locked returns false; unlocking while unlocked returns true;
        otherwise the main form shows or removes its lock overlay and the flag follows. */
    bool SetLock (bool lock);
    bool IsLocked() const noexcept { return uiLocked.load(); }
    /** The main form exists, the UI is neither locked nor busy, no program is
        being loaded, no message box of these services is open and no dialog of
        the motion engine waits for the operator. */
    bool IsUIReady();
    /** The main form exists and the last load of the program ended with lines
        and without error (and no load runs now). */
    bool IsProgramLoaded();
    /** The main form exists, no load runs and the program holds at least one line. */
    bool HasProgramLines();

    void SetUIHost (UIHost* host) noexcept { uiHost.store (host); }
    UIHost* GetUIHost() const noexcept { return uiHost.load(); }
    void SetViewReport (ViewReport* view) noexcept { viewReport.store (view); }
    ViewReport* GetViewReport() const noexcept { return viewReport.load(); }
    void SetKinematicsSettings (KinematicsSettings* k) noexcept { kinematicsSettings.store (k); }
    KinematicsSettings* GetKinematicsSettings() const noexcept override { return kinematicsSettings.load(); }

    //==============================================================================
    // Forwarders to the main form and window; nothing without them.
    void SetStatusText (const juce::String& text, juce::WaitableEvent* done = nullptr);
    void SetProgressText (const juce::String& text);
    void SetProgress (double value);
    double* GetProgressValue();
    void RefreshMainWindow();

    /** The UI typeface name; empty name selects the framework's default sans-serif face. */
    void SetUIFontName (const juce::String& name) override;
    juce::String GetUIFontName() const;
    /** The framework's default sans-serif typeface name. */
    static juce::String DefaultUIFontName();

private:
    struct Step
    {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Step> startupSteps (LifecycleHost& host);
    std::vector<Step> shutdownSteps (LifecycleHost& host, bool& wasInitialised);

    void trimLog();
    void serveOutputCallbacks (const juce::String& text, bool endLine);
    void notifyLogView();
    void reportUnreadableSettingsFile (const juce::File& file, const juce::File& keptAs, bool copied);

    std::atomic<UIHost*> uiHost { nullptr };
    std::atomic<ViewReport*> viewReport { nullptr };
    KinematicsSettingsBridge kinematicsBridge;
    std::atomic<KinematicsSettings*> kinematicsSettings { nullptr };
    std::atomic<bool> settingsFileProtected { false };

    mutable juce::CriticalSection logLock;
    std::deque<juce::String> logQueue;
    std::atomic<uint64_t> logVersion { 0 };

    std::mutex uiLockMutex;
    std::atomic<bool> uiLocked { false };

    // Settings key hooks (SettingsHookHost).
    juce::Time GetStartTime() const override { return startTime; }
    RunningTimeCounter& GetRunningTime() override { return runningTime; }
    juce::StringArray GetRecentFiles() const override;
    void SetRecentFiles (const juce::StringArray& files) override;

    /** From the framework's font engine on the message thread (GlyphOutlineMaker). */
    Corvantix::OutlinePath MakeTextOutline (const juce::String& text, const juce::String& fontName, double height,
                                            bool italic, bool bold) override;

    /** This object installed itself as the application services. */
    bool appServicesInstalled = false;
};

/** Number of message boxes shown through MyGlobalsCls that are open now. */
extern std::atomic<int32_t> openMessageBoxes;

/** The global application object. */
extern MyGlobalsCls MyGlobals;
