/*
 * Drives the global object's start-up and shut-down against a host that records instead of acting,
 * and compares the order of steps and host calls with fixed lists. The object announces each step
 * through OnStep and reaches the later subsystems through the host's virtual functions, one of
 * which can be made to throw so that a start breaks off midway. The values of the initialise
 * callback travel through a file-level pointer that the fixture sets before a test and clears
 * after its final shut-down. Whether settings were saved is read from the settings file, which the
 * tests delete beforehand.
 */
#include "SettingsTestSupport.h"

#include "../expression/builtins/FakeMachineServices.h"

#include "interpreter/run/GMCodeTables.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

/** The later subsystems as a recorder: every step and every host call, in order. */
struct RecordingHost : LifecycleHost
{
    Strings steps;
    Strings calls;
    // Name of the call that shall throw; left unset, it matches none of them.
    std::string failAt;

    void OnStep (const char* name) override { steps.push_back (name); }
    void call (const char* what)
    {
        // Recorded before the throw, so a failing call is still the last entry in calls.
        calls.push_back (what);
        if (failAt == what)
            throw std::bad_alloc();
    }
    // The fixture has prepared the profile.
    void ResolveProfile (MyGlobalsCls&) override { call ("ResolveProfile"); }
    Corvantix::ExpressionUtils::MachineServices* GetMachineServices (MyGlobalsCls&) override
    {
        call ("GetMachineServices");
        return &machine;
    }
    // Lives inside the host because the evaluator keeps the pointer handed out above; the host has
    // to outlive its use.
    MachineTest::FakeMachineServices machine;
    void PrepareProcess() override { call ("PrepareProcess"); }
    void DisableScreenSaver() override { call ("DisableScreenSaver"); }
    void InitPython() override { call ("InitPython"); }
    void InitCommands() override { call ("InitCommands"); }
    void CreateViews() override { call ("CreateViews"); }
    // The two forms are recorded under different names, so failAt = "CreateMainWindow" only hits a
    // start with a visible window.
    void CreateMainWindow (bool hidden) override { call (hidden ? "CreateMainWindow hidden" : "CreateMainWindow"); }
    void RegisterMainForm (StateManagerCls&) override { call ("RegisterMainForm"); }
    void LoadMdiHistory() override { call ("LoadMdiHistory"); }
    void ApplySettings() override { call ("ApplySettings"); }
    void StartCommandRefreshTimer() override { call ("StartCommandRefreshTimer"); }
    void UpdateMainWindow() override { call ("UpdateMainWindow"); }
    void StopCommandWorkers() override { call ("StopCommandWorkers"); }
    void StopViewTimer() override { call ("StopViewTimer"); }
    void UnregisterMainForm (StateManagerCls&) override { call ("UnregisterMainForm"); }
    void ClearToolpath() override { call ("ClearToolpath"); }
    void CloseMidi() override { call ("CloseMidi"); }
    void ShutdownSound() override { call ("ShutdownSound"); }
    void ClearJogBindings() override { call ("ClearJogBindings"); }
    void StopHid() override { call ("StopHid"); }
    void StoreWindowGeometry() override { call ("StoreWindowGeometry"); }
    void SaveMdiHistory() override { call ("SaveMdiHistory"); }
    void FinalizePython() override { call ("FinalizePython"); }
    void ShutdownCommands() override { call ("ShutdownCommands"); }
    void DeleteWindows() override { call ("DeleteWindows"); }
};

/** The calls the host sees from the initialise callback. */
std::vector<int>* initialiseCalls = nullptr;
// A free function because the callback is stored as a plain function pointer and cannot carry the
// fixture along. Values that arrive while no fixture is set are dropped.
void recordInitialise (int value)
{
    if (initialiseCalls != nullptr)
        initialiseCalls->push_back (value);
}

// Sets up a global object with its callback connected and shuts it down after each test, whether
// or not the test did so itself. A repeated shut-down must therefore stay harmless.
struct Lifecycle : ::testing::Test
{
    CorvantixTest::SettingsFixture fx;
    RecordingHost host;
    std::vector<int> initialised;

    Lifecycle()
    {
        // Set before the callback is stored, so that no reported value is lost.
        initialiseCalls = &initialised;
        fx.globals->initialiseCB.store (&recordInitialise);
    }
    ~Lifecycle() override
    {
        // A fresh host has no failAt, so this clean-up cannot throw out of the destructor because
        // of a failure the test had arranged.
        RecordingHost quiet;
        fx.globals->Shutdown (quiet);
        // Cleared only after Shutdown, which still reports a 0 into initialised; the vector is a
        // member and is alive until this body ends.
        initialiseCalls = nullptr;
    }

    juce::File profileFile (const char* name) const { return fx.globals->GetProfileFolder().getChildFile (name); }
};
}

TEST_F (Lifecycle, StartupRunsItsStepsInOrder)
{
    // Set to 1 so that the step "read-only flag cleared" has something to change; 0 is expected
    // below.
    fx.record->readOnly = 1;
    fx.globals->hiddenStart = true;
    ASSERT_TRUE (fx.globals->Startup (host));

    const Strings expectedSteps = {
        "process priority and thread name", "screen saver off", "code row indexes", "start time", "profile",
        "settings file", "read-only flag cleared", "languages", "machine state", "loaded program",
        "expression evaluator", "scripting runtime", "kinematics", "machine-state provider", "command table",
        "toolpath, listing and 3D view", "motion engine thread", "main window and form", "main form registered",
        "MDI history", "settings applied", "initialised", "UI lock released", "progress 0",
        "command refresh timer", "main window updated", "plug-ins", "refresh timer", "host told 1",
    };
    EXPECT_EQ (host.steps, expectedSteps);
    // The built-ins' services are there before the scripting runtime starts.
    EXPECT_EQ (host.calls, (Strings { "PrepareProcess", "DisableScreenSaver", "ResolveProfile", "GetMachineServices",
                                      "InitPython",
                                      "InitCommands", "CreateViews", "CreateMainWindow hidden", "RegisterMainForm",
                                      "LoadMdiHistory", "ApplySettings", "StartCommandRefreshTimer",
                                      "UpdateMainWindow" }));

    EXPECT_TRUE (fx.globals->initialised.load());
    EXPECT_EQ (initialised, (std::vector<int> { 1 }));
    EXPECT_EQ (fx.record->readOnly, 0);
    EXPECT_TRUE (fx.settingsFile().existsAsFile()) << "the settings are written back at start";
    EXPECT_TRUE (fx.globals->motionEngine.IsEngineRunning());
    EXPECT_TRUE (fx.globals->stateManager.IsRunning());
    EXPECT_EQ (fx.globals->program.GetExpressionEvaluator(), &fx.globals->evaluator);
    EXPECT_EQ (fx.globals->evaluator.GetScope().GetMachineServices(), &host.machine);
    EXPECT_EQ (fx.globals->program.GetEventLists(), &fx.globals->stateManager);

    // The step "code row indexes" filled these tables. An entry is the row of a code, such as 34
    // for M code 0, or -1 where the code has no row.
    EXPECT_EQ (Interpreter::MCodeRowIndex[0], 34);
    EXPECT_EQ (Interpreter::MCodeRowIndex[20], -1);
    EXPECT_GE (Interpreter::GCodeRowIndex[382], 0);
    EXPECT_EQ (Interpreter::GCodeRowIndex[386], -1);
}

TEST_F (Lifecycle, ShutdownRunsItsStepsInOrderAndSavesOnlyAfterACompletedStart)
{
    ASSERT_TRUE (fx.globals->Startup (host));
    // Start-up has already written this file. With it deleted, its presence later proves that the
    // shut-down saved.
    fx.settingsFile().deleteFile();
    // Drops the start-up's records so that the lists below hold the shut-down alone. The vector
    // initialised is kept, which is why it reads 1, 0 afterwards.
    host.steps.clear();
    host.calls.clear();

    fx.globals->Shutdown (host);
    const Strings expectedSteps = {
        "host told 0", "initialised cleared", "motion engine thread stopped", "command workers stopped",
        "plug-ins unloaded", "3D view timer stopped", "refresh timer stopped", "toolpath cleared", "MIDI closed",
        "sound shut down", "jog bindings dropped", "HID stopped", "data and settings saved",
        "motion engine shut down", "scripting runtime finalised", "loaded program reset",
        "command table shut down", "windows and views deleted", "controller released", "language list freed",
    };
    EXPECT_EQ (host.steps, expectedSteps);
    // Workers end before the devices and the runtime they use.
    EXPECT_EQ (host.calls, (Strings { "StopCommandWorkers", "StopViewTimer", "UnregisterMainForm", "ClearToolpath",
                                      "CloseMidi", "ShutdownSound", "ClearJogBindings", "StopHid",
                                      "StoreWindowGeometry", "SaveMdiHistory", "FinalizePython",
                                      "ShutdownCommands", "DeleteWindows" }));
    EXPECT_EQ (initialised, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (fx.globals->evaluator.GetScope().GetMachineServices(), nullptr) << "gone with the command table";
    EXPECT_FALSE (fx.globals->initialised.load());
    EXPECT_FALSE (fx.globals->motionEngine.IsEngineRunning());
    EXPECT_FALSE (fx.globals->stateManager.IsRunning());
    EXPECT_TRUE (fx.settingsFile().existsAsFile());

    // A second shut-down saves nothing and repeats only harmless stops.
    fx.settingsFile().deleteFile();
    host.calls.clear();
    fx.globals->Shutdown (host);
    EXPECT_FALSE (fx.settingsFile().existsAsFile());
    // Storing the window geometry belongs to the saving part, which a second shut-down leaves out
    // because the system no longer counts as initialised.
    EXPECT_EQ (std::count (host.calls.begin(), host.calls.end(), "StoreWindowGeometry"), 0);
    // The host is told 0 at each shut-down, even when there is nothing left to save.
    EXPECT_EQ (initialised, (std::vector<int> { 1, 0, 0 }));
}

TEST_F (Lifecycle, FailingStepSkipsTheRestAndShutdownThenSavesNothing)
{
    host.failAt = "CreateMainWindow";
    // The host's bad_alloc does not escape from Startup; it becomes the return value false.
    EXPECT_FALSE (fx.globals->Startup (host));
    // A step is announced before its work is done, so the failing step is the last name recorded.
    EXPECT_EQ (host.steps.back(), "main window and form");
    EXPECT_EQ (host.calls.back(), "CreateMainWindow");
    EXPECT_FALSE (fx.globals->initialised.load());
    EXPECT_TRUE (initialised.empty());

    juce::String last;
    // Ending a log line opens an empty one behind it, so the last text is at count - 2. The step
    // number in the message counts from 1: "main window and form" is the 18th entry of the
    // start-up list above.
    fx.globals->GetLogLine (fx.globals->GetLogLineCount() - 2, last);
    EXPECT_TRUE (last.contains ("Start-up failed at step 18 (main window and form)")) << last;

    // The settings were written in an earlier step of the failed start, so the file has to go
    // before its absence can prove anything.
    fx.settingsFile().deleteFile();
    fx.globals->Shutdown (host);
    EXPECT_FALSE (fx.settingsFile().existsAsFile());
    EXPECT_FALSE (profileFile ("ToolTable.txt").existsAsFile());
    // The engine thread is step 17, one before the failure, so it was running and the shut-down
    // has to stop it.
    EXPECT_FALSE (fx.globals->motionEngine.IsEngineRunning()) << "what was started is still stopped";
}
