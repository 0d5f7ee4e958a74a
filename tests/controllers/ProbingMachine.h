#pragma once

#include "controllers/MachineStateCls.h"
#include "controllers/engine/EngineTestSupport.h"
#include "engine/MotionEngineCls.h"
#include "expression/Evaluator.h"
#include "interpreter/source/BuiltInScriptsCls.h"
#include "interpreter/source/ProgramCls.h"
#include "interpreter/state/HostInfoCls.h"
#include "settings/SettingsStruct.h"
#include "support/ProbeWorld.h"
#include "controllers/ProbingSim.h"
#include "support/RecordingAppServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvantixTest
{

/** A machine that probes, for tests that run G-code end to end: the motion
    engine on a machine state of its own, connected to a ProbingSim over the
    world the test builds, with a fast set of machine and probe settings, the
    engine's test dialogs and host, and a log that keeps every printed line.

    The global settings and machine status records are used, as the engine
    uses them, and put back when the machine goes. One machine at a time. A
    test runs G-code as an MDI text with Run, which plays the operator:
    every message window that the run opens is answered with OK (after the
    test's own reaction to it), so that a run always comes to its end. */
class ProbingMachine
{
public:
    /** scripts: the built-in texts the interpreter finds (null: none). */
    explicit ProbingMachine (Interpreter::BuiltInScriptsCls* scripts);
    ~ProbingMachine();

    ProbingMachine (const ProbingMachine&) = delete;
    ProbingMachine& operator= (const ProbingMachine&) = delete;

    struct RunResult
    {
        bool ended = false;                 ///< the completion came within the time limit
        std::vector<juce::String> alerts;   ///< every message window, in order
        juce::StringArray log;              ///< the lines printed during the run
    };

    /** Runs code (lines separated by line feeds) to its end. onAlert sees the
        text of each message window before it is answered. */
    RunResult Run (const std::string& code, std::function<void (const juce::String&)> onAlert = {},
                   int timeoutMs = 60000);

    /** Runs that start as command scripts do: their O-word subroutines,
        also those after the main program's end, are collected first. */
    bool scriptMode = false;

    /** The operator's answer to a dialog of a script ("(dlgshow)"): values
        holds one value per item as shown and may be changed; false presses
        Cancel. Without one every dialog is confirmed as shown. */
    std::function<bool (const MotionEngineDialogs::CustomDialog&, std::vector<double>& values)> onDialog;
    /** Every script dialog shown since the machine started, in order. */
    std::vector<MotionEngineDialogs::CustomDialog> Dialogs() { return dialogs.Customs(); }

    /** Asks the running program to stop, as the Stop button does. */
    void Stop();
    /** Sets or clears the emergency stop, as the controller's input does. */
    void EStop (bool on);
    /** Hands the changed settings to the engine, for the runs that follow. */
    void ApplySettings();

    /** A named parameter of the program's modal state (NaN when it has no value). */
    double Param (const std::string& name);
    void SetParam (const std::string& name, double value);
    /** The text a "txt," comment kept under name, empty when none. */
    std::string NamedText (const std::string& name);

    /** The machine position (mm). */
    Point3 Position();
    /** Rapids to p in machine coordinates: up to safeZ, across, down. */
    bool MoveTo (const Point3& p, double safeZ = 0.0);

    ProbingSim& Sim() { return *sim; }
    /** The point list that "(point,...)" comments fill (the engine's). */
    Corvantix::Poly& Points() { return engine->GetPointList(); }

    /** What the coordinate setter hands a "To ..." script: the values and
        ticks of the nine axes and, at index 9, the rotation. */
    double moveToValues[10] = {};
    bool moveToFlags[10] = {};
    /** The position of the line selected in the listing (none: undefined). */
    POSITION selectedLine = POSITION::Undefined();
    Interpreter::ProgramCls& Program() { return program; }
    SettingsStruct& Settings();

    ProbeWorld world;

private:
    /** The engine's test host, which reports the interpreter's errors as the
        application does: as the text of an error window. */
    class Host : public EngineTest::TestHost
    {
    public:
        explicit Host (Interpreter::ProgramCls& p) : program (p) {}
        std::string ReportGCodeError() override { return program.messages.FormatMessage (true); }

    private:
        Interpreter::ProgramCls& program;
    };

    /** What the named parameters of the machine (the probe's among them) and
        of the main modal state read: this machine, this program. */
    class HostInfo : public Interpreter::HostInfoCls
    {
    public:
        HostInfo (ProbingMachine& o, MachineStateCls& m, Interpreter::ProgramCls& p) : owner (o), machine (m), program (p) {}
        Interpreter::MachineStateProviderCls* GetMachineState() const override { return &machine; }
        const Interpreter::ModalStateCls* GetMainModalState() const override { return &program.modalState; }
        int GetMeasuredPointCount() const override { return owner.Points().GetCount(); }
        double GetMoveToValue (int index) const override { return index >= 0 && index < 10 ? owner.moveToValues[index] : 0.0; }
        bool GetMoveToFlag (int index) const override { return index >= 0 && index < 10 && owner.moveToFlags[index]; }
        POSITION GetSelectedLinePosition() const override { return owner.selectedLine; }

    private:
        ProbingMachine& owner;
        MachineStateCls& machine;
        Interpreter::ProgramCls& program;
    };

    std::unique_ptr<SettingsStruct> savedSettings;
    RecordingAppServices log;
    MachineStateCls machine;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    Interpreter::ProgramCls program;
    HostInfo hostInfo { *this, machine, program };
    std::unique_ptr<MotionEngineCls> engine;
    EngineTest::TestDialogs dialogs;
    Host host { program };
    ProbingSim* sim = nullptr;
};

} // namespace CorvantixTest
