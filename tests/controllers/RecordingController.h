/*
 * Stands in for a motion controller by turning calls into lines of text and giving back answers
 * set beforehand. Most commands pass through one helper that notes the name and arguments and
 * returns the shared answer; the status and I/O queries return fixed values instead. Opening and
 * closing also write the global machine status, so code reading that record sees a connected or a
 * cleared device. Move can be made to wait in a polling loop, with atomics through which another
 * thread watches it and lets it go. The list of lines has its own mutex, so it can be read while a
 * Move is still waiting.
 */
#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/MachineStatusData.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace CorvantixTest
{

/** A controller that records every call as a line of text ("Move 3 12 ..."),
    answers what the test asks, and can make its buffered Move wait for the
    device the way the maker's controllers do: polling, holding the controller
    lock, until the test releases it or an emergency stop arrives. */
class RecordingController : public ControllerCls
{
public:
    // With the default firmware the two versions match and Open reports versionOk as 1; passing
    // any other number makes it 0.
    explicit RecordingController (int32_t type = 1, int32_t firmware = kRequiredFirmwareVersion,
                                  int32_t serial = 65535)
    {
        deviceType = type;
        firmwareVersion = firmware;
        requiredVersion = kRequiredFirmwareVersion;
        serialNumber = serial;
    }

    ~RecordingController() override
    {
        // The counter belongs to the test and must outlive the controller.
        if (destroyed != nullptr)
            destroyed->fetch_add (1);
    }

    // What the test sets.
    bool openResult = true;
    std::atomic<bool> ready { true };
    // Returned by the commands that go through result, and by Move unless its wait ends without a
    // release.
    int commandResult = 1;
    std::atomic<int>* destroyed = nullptr;  ///< counted up by the destructor

    // The blocking Move: while blockMoves is set, Move polls every millisecond
    // until releaseMove is set or an emergency stop is delivered.
    std::atomic<bool> blockMoves { false };
    // Move never clears this: while it stays set, the next blocked Move is released at its first
    // poll.
    std::atomic<bool> releaseMove { false };
    std::atomic<bool> moveWaiting { false };
    // Runs on across Moves and is not reset: if one Move polled 5 times, the next starts at 6.
    std::atomic<int> polls { 0 };
    // The value of polls when the stop was served, -1 until then.
    std::atomic<int> estopSeenAtPoll { -1 };
    std::atomic<std::thread::id> estopThread {};

    // Returns a copy made under the mutex, so the caller can walk it while other threads go on
    // recording.
    std::vector<std::string> Calls() const
    {
        const std::lock_guard<std::mutex> g (callsMutex);
        return calls;
    }

    // Compares whole lines, arguments included: "Flush" matches a Flush call, but "Move" alone
    // matches no Move.
    bool Called (const std::string& line) const
    {
        for (const auto& c : Calls())
            if (c == line)
                return true;
        return false;
    }

    void ClearCalls()
    {
        const std::lock_guard<std::mutex> g (callsMutex);
        calls.clear();
    }

    //==============================================================================
    bool Open() override
    {
        record ("Open");
        if (openResult)
        {
            // Filled in only on success; a refused Open leaves the global status as it was.
            MachineStatus.isInit = 1;
            MachineStatus.deviceType = deviceType;
            MachineStatus.serialNo = (uint32_t) serialNumber;
            MachineStatus.hwVersion = firmwareVersion;
            MachineStatus.versionOk = firmwareVersion == requiredVersion ? 1 : 0;
            MachineStatus.connectTime = 1234;
        }
        return openResult;
    }

    void Close() override
    {
        record ("Close");
        MachineStatus.Reset();
    }

    // The comma operator records first and then yields 1, so commandResult has no effect here.
    int Update (int minIntervalMs) override { return record ("Update", minIntervalMs), 1; }
    // Leaves no line in the list, unlike the calls around it.
    bool IsReady() override { return ready.load(); }
    bool ReportsSourceIndex() override { return record ("ReportsSourceIndex"), true; }

    int GetIOGroupCount() override { return record ("GetIOGroupCount"), 12; }
    bool GetIOGroup (int index, IOGroupInfo& info) override
    {
        record ("GetIOGroup", index);
        // Indexes 0 to 11 give ids 100 to 111. The index is not checked, so the answer is true
        // beyond the count too.
        info.groupId = 100 + index;
        return true;
    }
    int GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale) override
    {
        record ("GetIOGroupState", groupId);
        states[0] = 1;
        fullScale[0] = 0;
        return 1;
    }

    int SendSetup() override { return result ("SendSetup"); }
    // The pointers are noted only as present (1) or null (0): a packet without a reply buffer
    // gives "SendRawPacket 1 0".
    int SendRawPacket (const uint8_t* packet, uint8_t* reply) override { return result ("SendRawPacket", packet != nullptr, reply != nullptr); }
    int Synchronize (int32_t index, int32_t line) override { return result ("Synchronize", index, line); }
    int SetEStop (int32_t on) override
    {
        // Kept so that a test can tell which thread delivered the stop; a call that clears the
        // stop overwrites it as well.
        estopThread = std::this_thread::get_id();
        return result ("SetEStop", on);
    }
    int Begin (int32_t index, int32_t line, int32_t flag, const int32_t* steps) override
    {
        // Only the first and the ninth axis are noted, which shows both ends of the array arrived;
        // steps must not be null.
        return result ("Begin", index, line, flag, steps[0], steps[8]);
    }
    int Abort() override { return result ("Abort"); }
    int Flush() override { return result ("Flush"); }
    int ClearBuffer() override { return result ("ClearBuffer"); }

    int Move (int32_t index, int32_t line, const int32_t* target, float velocity, float acceleration,
              const int16_t* backlash, uint8_t flags) override
    {
        // Recorded before any waiting, so the line is visible while Move still blocks. A null
        // backlash is written as -1. The flags are cast because a stream prints a uint8_t as a
        // character: 64 would come out as "@".
        record ("Move", index, line, target[0], target[8], velocity, acceleration,
                backlash != nullptr ? backlash[0] : -1, (int) flags);
        // Read once on entry: clearing blockMoves later does not free a Move that is already
        // waiting.
        if (! blockMoves.load())
            return commandResult;

        // Waiting for buffer space, as a real controller does while it holds
        // the controller lock; the time limit only keeps a broken test finite.
        moveWaiting = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        // Stays 0 when an emergency stop or the time limit ends the wait.
        int answer = 0;
        while (std::chrono::steady_clock::now() < limit)
        {
            const int poll = ++polls;
            // Checked before releaseMove, so when both are pending at the same poll the stop wins
            // and Move returns 0.
            if (ServiceEStopRequest())
            {
                estopSeenAtPoll = poll;
                break;
            }
            if (releaseMove.load())
            {
                // Read at the release, so a value set during the wait, before releaseMove, is the
                // one returned.
                answer = commandResult;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        moveWaiting = false;
        return answer;
    }

    int Backlash (int32_t index, int32_t line, const int16_t* b) override { return result ("Backlash", index, line, b[0]); }
    int SetPosition (int32_t index, int32_t line, int32_t mask, const int32_t* steps) override
    {
        return result ("SetPosition", index, line, mask, steps[0]);
    }
    int Probe (int32_t index, int32_t line, int32_t mode) override { return result ("Probe", index, line, mode); }
    int Delay (int32_t index, int32_t line, double seconds) override { return result ("Delay", index, line, seconds); }
    int Spindle (int32_t index, int32_t line, int32_t dir, float rpm, uint8_t v) override
    {
        return result ("Spindle", index, line, dir, rpm, (int) v);
    }
    int SpindleCmd (int32_t index, int32_t line, int32_t cmd, float rpm, uint8_t v) override
    {
        return result ("SpindleCmd", index, line, cmd, rpm, (int) v);
    }
    int CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t v) override { return result ("CoolantMist", index, line, on, (int) v); }
    int CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t v) override { return result ("CoolantFlood", index, line, on, (int) v); }
    int Output (int32_t index, int32_t line, int32_t out, int32_t state, uint8_t v) override
    {
        return result ("Output", index, line, out, state, (int) v);
    }
    int OutputPWM (int32_t index, int32_t line, int32_t out, double f, double d, uint8_t v) override
    {
        return result ("OutputPWM", index, line, out, f, d, (int) v);
    }
    int MotorsEnable (int32_t index, int32_t line, int32_t on, uint8_t v) override { return result ("MotorsEnable", index, line, on, (int) v); }
    int LimitsHardEnable (int32_t index, int32_t line, int32_t on, uint8_t v) override { return result ("LimitsHardEnable", index, line, on, (int) v); }
    int ExtOut (int32_t index, int32_t line, int32_t port, int32_t mode, const uint8_t* data, uint32_t len,
                int32_t tag, int32_t replyLen) override
    {
        // The first byte is read whatever len says, so data must point to at least one byte.
        return result ("ExtOut", index, line, port, mode, (int) data[0], len, tag, replyLen);
    }
    int Serial (int32_t index, int32_t line, int32_t port, const uint8_t* data, uint32_t len, int32_t tag,
                int32_t replyLen) override
    {
        return result ("Serial", index, line, port, (int) data[0], len, tag, replyLen);
    }
    int I2C (int32_t index, int32_t line, int32_t address, const uint8_t* data, uint32_t len, int32_t tag,
             int32_t replyLen) override
    {
        return result ("I2C", index, line, address, (int) data[0], len, tag, replyLen);
    }
    int SetOption (int32_t index, int32_t line, int32_t on, double value, uint8_t flag) override
    {
        return result ("SetOption", index, line, on, value, (int) flag);
    }
    int THCTrigger (int32_t arm, int32_t mode) override { return result ("THCTrigger", arm, mode); }
    int ProbeTrigger() override { return result ("ProbeTrigger"); }

private:
    template <typename... Args>
    void record (const char* name, Args... args)
    {
        std::ostringstream s;
        // The fold puts a space before each argument, so a call without any gives the bare name
        // with no trailing space: "Abort", but "SetEStop 1".
        s << name;
        ((s << ' ' << args), ...);
        // The text is built before the lock is taken, which keeps the mutex held only for the
        // append.
        const std::lock_guard<std::mutex> g (callsMutex);
        calls.push_back (s.str());
    }

    template <typename... Args>
    int result (const char* name, Args... args)
    {
        record (name, args...);
        return commandResult;
    }

    // Mutable because the const readers lock it too.
    mutable std::mutex callsMutex;
    std::vector<std::string> calls;
};

} // namespace CorvantixTest
