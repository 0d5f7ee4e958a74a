#pragma once

#include "FakeBootloaderDevice.h"
#include "FakeBootloaderUsb.h"

#include "../CorvantixFixture.h"
#include "../MachineStateFixture.h"
#include "support/TempFolder.h"

#include "controllers/MachineStateCls.h"
#include "controllers/firmware/FirmwareImageSet.h"
#include "controllers/firmware/FirmwareUpdate.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace CorvantixTest
{

/** The application around the update, answered from a script: the machine
    state and the fake bus, the operator's answer, and a "message thread" that
    the test runs by hand. Confirm may be held at a gate so that a test can
    act while an update waits for the operator. */
class ScriptedFirmwareHost : public FirmwareUpdateHost
{
public:
    ScriptedFirmwareHost (MachineStateCls& m, UsbBackend& u) : machine (m), usb (u) {}

    MachineStateCls& GetMachineState() override { return machine; }
    UsbBackend* GetUsbBackend() override { return &usb; }

    void SetProgress (double fraction) override
    {
        {
            const std::lock_guard<std::mutex> g (mutex);
            progress.push_back (fraction);
        }
        if (onProgress)
            onProgress (fraction);
    }

    bool Confirm (const juce::String& title, const juce::String& message,
                  const std::function<bool()>& shouldStop) override
    {
        {
            const std::lock_guard<std::mutex> g (mutex);
            questions.push_back (title + "|" + message);
        }
        confirmEntered.signal();
        if (holdConfirm)
            for (int i = 0; i < 3000 && ! confirmGate.wait (10); ++i)
                if (shouldStop())
                    return false;
        return answerOk.load();
    }

    void PostToMessageThread (std::function<void()> call) override
    {
        const std::lock_guard<std::mutex> g (mutex);
        posted.push_back (std::move (call));
        postedEvent.signal();
    }

    /** Waits up to timeoutMs for something posted, then runs all that is. */
    int RunPosted (int timeoutMs)
    {
        postedEvent.wait (timeoutMs);
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> g (mutex);
            calls.swap (posted);
        }
        for (auto& c : calls)
            c();
        return (int) calls.size();
    }

    std::vector<juce::String> Questions()
    {
        const std::lock_guard<std::mutex> g (mutex);
        return questions;
    }

    std::vector<double> Progress()
    {
        const std::lock_guard<std::mutex> g (mutex);
        return progress;
    }

    /** Called on the update thread with every progress report; set it
        before the update starts. */
    std::function<void (double)> onProgress;
    std::atomic<bool> answerOk { true };
    std::atomic<bool> holdConfirm { false };
    juce::WaitableEvent confirmGate;
    juce::WaitableEvent confirmEntered;

private:
    MachineStateCls& machine;
    UsbBackend& usb;
    std::mutex mutex;
    std::vector<juce::String> questions;
    std::vector<double> progress;
    std::deque<std::function<void()>> posted;
    juce::WaitableEvent postedEvent;
};

/** Images of the given sizes with bytes of a fixed pseudo-random sequence. */
inline std::array<std::vector<uint8_t>, 4> MakeImages (std::array<size_t, 4> sizes, uint32_t seed = 11)
{
    std::mt19937 rng (seed);
    std::array<std::vector<uint8_t>, 4> images;
    for (size_t row = 0; row < 4; ++row)
    {
        images[row].resize (sizes[row]);
        for (auto& b : images[row])
            b = (uint8_t) rng();
    }
    return images;
}

/** A machine state whose controller factory connects the maker's controllers
    over a fake bus, the fake bootloader devices on it, a firmware file, and
    the scripted host. The status and settings records are put back
    afterwards; a test leaves no update behind. */
class FirmwareUpdateFixture : public ::testing::Test
{
protected:
    struct Result
    {
        int completions = 0;
        bool success = false;
        juce::String message;
    };

    void SetUp() override
    {
        savedSettings = std::make_unique<SettingsStruct> (MySettings);
        RestoreProgramStartStatus();
        machine.SetControlBlock (&block);
        machine.SetControllerFactory ([this] (int32_t, int32_t, int32_t serial, int32_t, int32_t)
                                          -> std::unique_ptr<ControllerCls>
        {
            ControllerContext c;
            c.settings = &settings;
            c.status = &status;
            c.controlBlock = &block;
            c.environment = &environment;
            c.usb = &usb;
            return std::make_unique<ControllerCorvantix_Larch9> (serial, 0, 0, c);
        });
        machine.Init();
        WriteFirmware (images);
        setup.host = &host;
        setup.firmwareFile = firmwareFile;
        setup.timing.reopenDelayMs = 1;
        setup.timing.settleMs = 0;
        setup.timing.blockPauseMs = 0;
        setup.timing.v1CompleteWaitMs = 0;
    }

    void TearDown() override
    {
        EXPECT_FALSE (FirmwareUpdate::IsInProgress());
        machine.ReleaseController();
        MySettings = *savedSettings;
        RestoreProgramStartStatus();
    }

    FakeController::FakeBootloaderDevice& AddDevice (FakeController::FakeBootloaderDevice::Config config, uint8_t port = 1)
    {
        devices.push_back (std::make_unique<FakeController::FakeBootloaderDevice> (config));
        usb.AddDevice (*devices.back(), port);
        return *devices.back();
    }

    void WriteFirmware (const std::array<std::vector<uint8_t>, 4>& imgs)
    {
        const auto bytes = FirmwareImageSet::Build (imgs);
        ASSERT_TRUE (firmwareFile.replaceWithData (bytes.data(), bytes.size()));
    }

    /** Connects the maker's USB controller with this serial (-1: any). */
    void ConnectController (int32_t serial = -1)
    {
        ASSERT_TRUE (machine.Connect (1, 49, serial, 0, 0));
        ASSERT_NE (machine.GetDeviceLink(), nullptr);
    }

    FirmwareUpdate::CompletionCallback Recorder (Result& r)
    {
        return [&r] (bool success, const juce::String& message, FirmwareUpdate* thread)
        {
            ++r.completions;
            r.success = success;
            r.message = message;
            delete thread;
        };
    }

    /** Runs one update to its completion and deletes its thread object, as
        the application's completion does. */
    Result RunUpdate (bool skipQuestion = true)
    {
        Result r;
        EXPECT_TRUE (FirmwareUpdate::Start (Recorder (r), skipQuestion, setup));
        EXPECT_EQ (host.RunPosted (60000), 1);
        // Nothing more comes afterwards: one end per run.
        EXPECT_EQ (host.RunPosted (20), 0);
        return r;
    }

    /** The requests a device received with this command (and operation, when not -1). */
    static int CountRequests (const FakeController::FakeBootloaderDevice& d, int command, int operation = -1)
    {
        int n = 0;
        for (const auto& req : d.GetRequests())
            if (req.size() >= 8 && req[1] == command && (operation < 0 || PacketBytes::GetU16 (req.data(), 4) == (uint32_t) operation))
                ++n;
        return n;
    }

    /** The images as the second-version transfer must deliver them, by place. */
    std::vector<std::vector<uint8_t>> InTransferOrder() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (int place = 0; place < 4; ++place)
            out.push_back (images[(size_t) FirmwareProtocol::transferOrder[place]]);
        return out;
    }

    std::unique_ptr<SettingsStruct> savedSettings;
    SettingsStruct settings = CorvantixSettings();
    MachineStatusData status;
    MotionControlBlock block;
    RecordingEnvironment environment;
    MachineStateCls machine;
    FakeController::FakeBootloaderUsb usb;
    std::vector<std::unique_ptr<FakeController::FakeBootloaderDevice>> devices;
    ScriptedFirmwareHost host { machine, usb };
    TempFolder folder;
    juce::File firmwareFile = folder.File ("controller.cvxfw");
    std::array<std::vector<uint8_t>, 4> images = MakeImages ({ 1000, 300, 2000, 17 });
    FirmwareUpdate::Setup setup;
};

} // namespace CorvantixTest
