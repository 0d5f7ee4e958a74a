/*
 * Runs a real motion engine against a simulated controller, with doubles for the dialogs and the
 * host that record what the engine asks of them. SetUp builds and wires the parts, Start connects
 * the controller and then starts the engine thread, and TearDown undoes both in the reverse
 * direction. The engine thread writes into the doubles while the test thread reads them, so shared
 * lists are copied out under a mutex and counters are atomic. A test normally calls Start, Load, a
 * run or request, and WaitIdle before it looks at positions.
 */
#pragma once

#include "controllers/ControllerSim.h"
#include "controllers/MachineStateCls.h"
#include "controllers/MachineStatusData.h"
#include "expression/Evaluator.h"
#include "settings/SettingsStruct.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "engine/JogDeviceCls.h"
#include "engine/MotionEngineCls.h"

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace EngineTest
{

using EngineRig::WaitFor;

/** The operator dialogs of the tests: every alert, update and custom dialog
    is kept, and OK or Cancel are pressed by whatever thread calls
    PressButtons (the engine's SendDialogButtonsASync), as the pendant would. */
class TestDialogs : public MotionEngineDialogs
{
public:
    struct Alert
    {
        Icon icon;
        juce::String title, text;
    };

    // The listener is atomic instead of guarded by the mutex, because PressButtons reads it after
    // it has let the mutex go.
    void SetListener (Listener* l) override { listener.store (l); }
    void ShowAlert (Icon icon, const juce::String& title, const juce::String& text) override
    {
        const std::lock_guard<std::mutex> g (lock);
        alerts.push_back ({ icon, title, text });
        alertOpen = true;
        shownText = text;
    }
    void UpdateAlert (const juce::String& text) override
    {
        const std::lock_guard<std::mutex> g (lock);
        shownText = text;
        updates.push_back (text);
    }
    void ShowCustom (const CustomDialog& dialog) override
    {
        const std::lock_guard<std::mutex> g (lock);
        customs.push_back (dialog);
        customOpen = true;
    }
    // Works in two halves: under the lock it decides which dialog the press closes and marks it
    // closed, then it tells the listener with the lock released. With neither ok nor cancel set,
    // nothing is closed and just the event is signalled.
    void PressButtons (bool ok, bool cancel, juce::WaitableEvent* done) override
    {
        bool closeCustom = false, closeAlert = false;
        std::vector<double> values;
        {
            const std::lock_guard<std::mutex> g (lock);
            if (ok || cancel)
            {
                // A custom dialog takes the press before an alert. With both open, one press
                // closes the custom dialog and a second one is needed for the alert.
                if (customOpen)
                {
                    closeCustom = true;
                    customOpen = false;
                    for (const auto& item : customs.back().items)
                        values.push_back (item.value);
                    // Replaces the whole list, not single items. The values are not used up here,
                    // so they also answer later custom dialogs until the test empties the vector.
                    if (! nextValues.empty())
                        values = nextValues;
                }
                else if (alertOpen)
                {
                    closeAlert = true;
                    alertOpen = false;
                }
            }
        }
        // Called without the lock: a listener that shows or closes a dialog in response comes back
        // into this class, and the mutex is not recursive.
        if (auto* l = listener.load())
        {
            // Cancel wins when both buttons are given, so (true, true) is reported as not
            // confirmed.
            if (closeCustom)
                l->CustomDialogClosed (ok && ! cancel, values);
            else if (closeAlert)
                l->AlertClosed (ok && ! cancel);
        }
        // Signalled even when no dialog was open or no listener is set, otherwise a caller waiting
        // on the event would hang.
        if (done != nullptr)
            done->signal();
    }
    // Closes without telling the listener, unlike a button press. The kept alerts, updates and
    // shown text stay for the test to read.
    void CloseAll() override
    {
        const std::lock_guard<std::mutex> g (lock);
        alertOpen = customOpen = false;
        ++closeAllCount;
    }
    void CloseCustom() override
    {
        const std::lock_guard<std::mutex> g (lock);
        customOpen = false;
    }

    // These getters return copies made under the lock, so a test can walk through a list while the
    // engine thread goes on adding to it.
    std::vector<Alert> Alerts() { const std::lock_guard<std::mutex> g (lock); return alerts; }
    std::vector<juce::String> Updates() { const std::lock_guard<std::mutex> g (lock); return updates; }
    std::vector<CustomDialog> Customs() { const std::lock_guard<std::mutex> g (lock); return customs; }
    juce::String ShownText() { const std::lock_guard<std::mutex> g (lock); return shownText; }
    bool IsAlertOpen() { const std::lock_guard<std::mutex> g (lock); return alertOpen; }
    bool IsCustomOpen() { const std::lock_guard<std::mutex> g (lock); return customOpen; }
    // Compares the whole text, not the title, with the alerts shown since the test began, closed
    // ones included. It must not take the lock itself, since Alerts() does.
    bool HasAlert (const juce::String& text)
    {
        for (const auto& a : Alerts())
            if (a.text == text)
                return true;
        return false;
    }

    /** Values the next custom dialog is confirmed with (empty: as shown). */
    std::vector<double> nextValues;
    int closeAllCount = 0;

private:
    std::atomic<Listener*> listener { nullptr };
    std::mutex lock;
    std::vector<Alert> alerts;
    std::vector<juce::String> updates;
    std::vector<CustomDialog> customs;
    juce::String shownText;
    bool alertOpen = false, customOpen = false;
};

/** A host that counts the engine's event work and callbacks. */
class TestHost : public MotionEngineHost
{
public:
    void RunOnStop() override { ++onStop; }
    void RunOnEStop() override { ++onEStop; }
    double RunOnJog() override { return jogValue.load(); }
    void CallLineNumberCallback (int line) override
    {
        // The line is stored before the count goes up, so a test that sees the new count also
        // finds this line number or a later one.
        lastLineNumber.store (line);
        ++lineCalls;
    }
    void CallIdleCallback() override { ++idle; }
    /** Engine thread; read once the engine has gone idle. */
    void SoftLimitsChanged (int32_t value) override { softLimits.push_back (value); }
    void SetProgressText (const juce::String& text) override
    {
        const std::lock_guard<std::mutex> g (lock);
        progress.push_back (text);
    }
    juce::File GetProfileFolder() override { return profile; }
    std::vector<juce::String> Progress() { const std::lock_guard<std::mutex> g (lock); return progress; }

    std::atomic<int> onStop { 0 }, onEStop { 0 }, idle { 0 };
    std::atomic<double> jogValue { 0.0 };
    std::atomic<int> lineCalls { 0 }, lastLineNumber { -100 };
    juce::File profile;
    std::vector<int32_t> softLimits;

private:
    std::mutex lock;
    std::vector<juce::String> progress;
};

/** The engine's host with the jog device behind its jog calls, as the
    global object's link has it. */
class JogHost : public TestHost
{
public:
    // Not owned. The jog calls below use it without a check, so it has to be set before this host
    // is given to the engine.
    JogDeviceCls* device = nullptr;

    bool JogPollInputs() override { return device->PollInputs() != 0; }
    bool JogIsDeviceSource() override { return device->IsDeviceSource(); }
    bool JogNeedsPolling() override { return device->NeedsPolling(); }
    void JogUpdate() override { device->UpdateJog(); }
    void JogInterrupted() override { device->Interrupted(); }
    // Fills the engine's request from the device's current state; the limit flags go through to
    // GetDirection in the engine's own array, so the device sees which axes were stopped.
    void PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9]) override
    {
        speed = device->GetSpeed();
        roundStep = device->GetRoundStep();
        device->GetDirection (direction, limitHit);
    }
};

/** What a controller was told, one entry per command. */
struct ControllerCall
{
    // An aggregate filled from the front: fields left out of the braces keep their defaults, as
    // the value of a "Flood" entry stays 0.
    std::string name;
    int32_t slot = -1, line = -1;
    int32_t steps[9] = {};
    // Their meaning depends on the command: for "Move" a is the flag byte, for "Spindle" they are
    // direction and immediate, for "Output" the output number and its state.
    int32_t a = 0, b = 0;
    double value = 0.0;
};

/** The simulator with every command it takes written down, so that a test can
    check what reached the controller, in which order and from which line. */
class ObservedSim : public ControllerSim
{
public:
    using ControllerSim::ControllerSim;

    std::vector<ControllerCall> Calls()
    {
        const std::lock_guard<std::mutex> g (lock);
        return calls;
    }
    void ClearCalls()
    {
        const std::lock_guard<std::mutex> g (lock);
        calls.clear();
    }

    // Noted before the simulator sees it, so an entry proves that the command was sent, not that
    // it was accepted. Speed, acceleration and the 16-bit array are passed on but not kept.
    int Move (int32_t index, int32_t line, const int32_t* t, float v, float a, const int16_t* b, uint8_t f) override
    {
        ControllerCall c { "Move", index, line };
        for (int i = 0; i < 9; ++i)
            c.steps[i] = t[i];
        c.a = f;
        note (c);
        return ControllerSim::Move (index, line, t, v, a, b, f);
    }
    int Spindle (int32_t index, int32_t line, int32_t dir, float speed, uint8_t imm) override
    {
        note ({ "Spindle", index, line, {}, dir, imm, speed });
        return ControllerSim::Spindle (index, line, dir, speed, imm);
    }
    int CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t imm) override
    {
        note ({ "Flood", index, line, {}, on, imm });
        return ControllerSim::CoolantFlood (index, line, on, imm);
    }
    int CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t imm) override
    {
        note ({ "Mist", index, line, {}, on, imm });
        return ControllerSim::CoolantMist (index, line, on, imm);
    }
    int Output (int32_t index, int32_t line, int32_t out, int32_t state, uint8_t imm) override
    {
        // Unlike the spindle and coolant entries, this one leaves the immediate flag out, since a
        // and b are taken by output and state.
        note ({ "Output", index, line, {}, out, state });
        return ControllerSim::Output (index, line, out, state, imm);
    }
    int Delay (int32_t index, int32_t line, double s) override
    {
        note ({ "Delay", index, line, {}, 0, 0, s });
        return ControllerSim::Delay (index, line, s);
    }

private:
    // Holds the lock just for the append; it is free again before the simulator runs the command.
    void note (const ControllerCall& c)
    {
        const std::lock_guard<std::mutex> g (lock);
        calls.push_back (c);
    }
    std::mutex lock;
    std::vector<ControllerCall> calls;
};

/** The engine on a machine state of its own with the loaded program, the
    test dialogs and host, and the simulator (or another controller from the
    factory) connected. The global settings and status records are put back
    afterwards. */
class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the first change below, because the settings are one global record shared
        // by the tests of the process.
        saved = std::make_unique<SettingsStruct> (MySettings);
        EngineRig::SetMachineSettings (100.0, 2000.0, 200.0, 4000.0, 4096);
        MachineStatus.Reset();

        EngineRig::PrepareProgram (program, machine, evaluator);

        engine = std::make_unique<MotionEngineCls> (machine, program);
        // The machine keeps a pointer into the engine here, which is why TearDown clears it before
        // the engine is destroyed.
        machine.SetControlBlock (&engine->GetControlBlock());
        machine.SetControllerFactory ([this] (int32_t, int32_t, int32_t, int32_t, int32_t) -> std::unique_ptr<ControllerCls>
        {
            // Looked at when the factory is called, not now, so a derived fixture can set
            // makeController after this SetUp. Such a maker has to set sim itself if its test uses
            // it.
            if (makeController)
                return makeController();
            auto s = std::make_unique<ObservedSim>();
            // A borrowed pointer: ownership goes to the caller with the return, and a later
            // connection replaces the pointer with that of the new simulator.
            sim = s.get();
            return s;
        });
        host.profile = juce::File::getSpecialLocation (juce::File::tempDirectory);
        engine->SetHost (&host);
        engine->SetDialogs (&dialogs);
        machine.Init();
    }

    void TearDown() override
    {
        // The thread stops first because it uses the controller, the control block and the global
        // records that are taken away in the lines after it.
        engine->StopEngine();
        machine.ReleaseController();
        machine.SetControlBlock (nullptr);
        engine.reset();
        MySettings = *saved;
        MachineStatus.Reset();
    }

    /** Connects the controller and starts the engine's thread. */
    void Start()
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test body
        // goes on with the failure recorded.
        ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
        engine->StartEngine();
        ASSERT_TRUE (WaitFor ([this] { return engine->IsEngineRunning(); }));
        // The engine's first pass takes note of the connection; a run started
        // before it would be ended as one the connection changed under.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    void Load (const std::string& text)
    {
        program.LoadMemory (nullptr, nullptr, nullptr, true, text.data(), (int) text.size(), L"test.nc", true);
        ASSERT_TRUE (program.WaitForLoad (20000));
        ASSERT_TRUE (program.success) << program.messages.GetMessage();
        // Leaves the message list empty, so that what a test finds there later comes from the run
        // and not from loading.
        program.messages.Clear();
    }

    /** A completion callback that counts its calls. */
    MotionEngineCls::CompletionCallback Counter (std::atomic<int>& count)
    {
        // Captures the counter by reference, so it has to outlive the run whose end it counts.
        return [&count] { ++count; };
    }

    bool WaitIdle (int timeoutMs = 30000)
    {
        // Both conditions are needed: the engine may be done sending while the controller still
        // has moves in its buffer.
        return WaitFor ([this] { return engine->IsIdle() && machine.IsBuffEmpty(); }, timeoutMs);
    }

    double MachineAxis (int axis) { return machine.GetMotorPositionAxis (axis); }

    std::unique_ptr<SettingsStruct> saved;
    MachineStateCls machine;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    Interpreter::ProgramCls program;
    // Declared after the machine and program it refers to. TearDown destroys it by hand, as the
    // dialogs and host below would otherwise go first.
    std::unique_ptr<MotionEngineCls> engine;
    TestDialogs dialogs;
    TestHost host;
    ObservedSim* sim = nullptr;
    std::function<std::unique_ptr<ControllerCls>()> makeController;
};

} // namespace EngineTest
