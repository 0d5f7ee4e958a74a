#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace EngineTest
{

/** A controller that executes every command the moment it arrives: its
    buffer is always empty, a move puts the machine at its target, and each
    call is written down by name. A test hooks into the calls to post what a
    real controller posts from its own thread: abort codes, immediate stops. */
class FakeController : public ControllerCls
{
public:
    /** Called after every command with its name, outside the fake's lock. */
    std::function<void (FakeController&, const std::string&)> onCall;

    FakeController()
    {
        deviceType = 1;
        firmwareVersion = requiredVersion = kRequiredFirmwareVersion;
        serialNumber = 7;
    }

    bool Open() override
    {
        MachineStatus.isInit.store (1);
        MachineStatus.connectTime.store (juce::Time::currentTimeMillis());
        MachineStatus.versionOk.store (1);
        MachineStatus.hwVersion.store (kRequiredFirmwareVersion);
        Update (0);
        return true;
    }
    void Close() override { MachineStatus.Reset(); }
    int Update (int) override
    {
        MachineStatus.buffAvail.store (7);
        MachineStatus.buffEmpty.store (1);
        return 1;
    }
    bool IsReady() override { return true; }
    bool ReportsSourceIndex() override { return false; }

    int Move (int32_t, int32_t line, const int32_t* t, float, float, const int16_t*, uint8_t code) override
    {
        for (int i = 0; i < 9; ++i)
            MachineStatus.motorPos[i].store (t[i] / MySettings.motorStepsPerUnit[i]);
        lastMoveCode.store (code);
        return note ("Move", line);
    }
    int Begin (int32_t, int32_t line, int32_t, const int32_t*) override { return note ("Begin", line); }
    int Backlash (int32_t, int32_t line, const int16_t*) override { return note ("Backlash", line); }
    int Probe (int32_t, int32_t line, int32_t kind) override { return note ("Probe" + std::to_string (kind), line); }
    int Delay (int32_t, int32_t line, double) override { return note ("Delay", line); }
    int Synchronize (int32_t, int32_t line) override { return note ("Synchronize", line); }
    int Flush() override { return 1; }
    int Abort() override { return note ("Abort", -1); }
    int ClearBuffer() override { return note ("ClearBuffer", -1); }
    int Output (int32_t, int32_t line, int32_t, int32_t, uint8_t) override { return note ("Output", line); }
    int SetEStop (int32_t on) override { return note (on ? "EStopOn" : "EStopOff", -1); }

    /** Posts an abort code into the engine's block as a controller does. */
    void PostAbort (int32_t code)
    {
        if (auto* b = GetControlBlock(); b != nullptr && b->TryLockControl())
        {
            b->SetCtrlAbortCode (code);
            b->UnlockControl();
        }
    }

    std::vector<std::string> Calls()
    {
        const std::lock_guard<std::mutex> g (lock);
        return calls;
    }
    int Count (const std::string& name)
    {
        int n = 0;
        for (const auto& c : Calls())
            n += c == name ? 1 : 0;
        return n;
    }

    std::atomic<int> lastMoveCode { 0 };

private:
    int note (const std::string& name, int32_t line)
    {
        {
            const std::lock_guard<std::mutex> g (lock);
            calls.push_back (name);
        }
        juce::ignoreUnused (line);
        if (onCall)
            onCall (*this, name);
        return 1;
    }

    std::mutex lock;
    std::vector<std::string> calls;
};

} // namespace EngineTest
