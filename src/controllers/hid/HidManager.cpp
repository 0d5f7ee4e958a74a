#include "controllers/hid/HidManager.h"

#include "controllers/hid/UsbTxtLoader.h"
#include "core/AppServices.h"
#include "core/StopJuceThread.h"

namespace
{
constexpr int readTimeoutMs = 10;
constexpr int stopWaitMs = 1000;
constexpr int noDeviceWaitMs = 1000;
/** Far beyond any hand-written device file: a larger file is refused whole. */
constexpr juce::int64 maxFileBytes = 1 << 20;

juce::String idText (const HidDeviceCls& d)
{
    return juce::String::formatted ("VID:0x%04x, PID:0x%04x", (unsigned) d.GetVendorId(), (unsigned) d.GetProductId());
}
}

HidManager::HidManager (std::unique_ptr<HidBackend> b)
    : juce::Thread ("USBHID"),
      backend (std::move (b))
{
}

HidManager::~HidManager()
{
    Stop();
}

void HidManager::Start()
{
    started.store (true);
    arrivalReported = false;
    // The old priority 4 of 0..10 is just below normal.
    startThread (juce::Thread::Priority::low);
}

bool HidManager::StopThread()
{
    if (backend != nullptr && isThreadRunning())
    {
        signalThreadShouldExit();
        backend->InterruptArrivalWait();
    }
    return Corvantix::StopJuceThread (*this, stopWaitMs);
}

void HidManager::ReloadDevices()
{
    if (! started.load())
        return;
    LoadDevices();
    Start();
}

void HidManager::deleteDevices()
{
    pendant = nullptr;
    devicesOpen.store (false);
    for (std::unique_ptr<HidDeviceCls>& d : devices)
        d->Close();
    devices.clear();
}

void HidManager::Stop()
{
    started.store (false);
    // A thread that would not stop may still use the devices: leave them to it.
    if (StopThread())
        deleteDevices();
}

bool HidManager::LoadDevices()
{
    const juce::File file = Corvantix::GetAppServices().GetProfileFolder().getChildFile ("Usb.txt");
    std::vector<std::string> lines;
    const bool exists = file.existsAsFile();
    if (exists && file.getSize() > maxFileBytes)
    {
        Corvantix::GetAppServices().LogAddLine ("Usb.txt is larger than " + juce::String (maxFileBytes)
                                                    + " bytes and is not read",
                                                true);
    }
    else if (exists)
    {
        juce::StringArray text;
        file.readLines (text);
        for (const juce::String& line : text)
            lines.push_back (line.toStdString());
    }
    LoadDevicesFromLines (lines);
    return exists;
}

void HidManager::LoadDevicesFromLines (const std::vector<std::string>& lines)
{
    const std::lock_guard<std::mutex> hold (loadLock);
    if (! StopThread())
    {
        Corvantix::GetAppServices().LogAddLine ("HID devices not reloaded: the HID thread is still running", true);
        return;
    }
    deleteDevices();
    // The system's HID library starts with the first load, not with the
    // object (which the global object constructs before main).
    if (backend == nullptr)
        backend = MakeHidApiBackend();

    if (pendantFinder)
    {
        std::unique_ptr<HidDeviceCls> found = pendantFinder (*backend);
        if (found != nullptr)
        {
            pendant = found.get();
            devices.push_back (std::move (found));
        }
    }

    UsbTxtLoader loader (*backend, genericShared, evaluator, devices);
    loader.Load (lines);
    devicesOpen.store (anyDeviceOpen());
}

void HidManager::UsePendant (PendantHost& host, const SettingsStruct& settings)
{
    lookForPendant.store (true);
    pendantFinder = [this, &host, &settings] (HidBackend& b) -> std::unique_ptr<HidDeviceCls> {
        return HidMpg_HB04B::Create (b, host, settings, pendantShared, Corvantix::GetAppServices().GetProfileFolder());
    };
}

void HidManager::PostDeviceCommand (const std::string& deviceName, const std::string& commandText)
{
    const juce::ScopedLock hold (queueLock);
    queues[deviceName].push_back (commandText);
}

void HidManager::TakeCommands (const std::string& deviceName, std::vector<std::string>& out)
{
    const juce::ScopedLock hold (queueLock);
    std::vector<std::string>& queue = queues[deviceName];
    out.insert (out.end(), queue.begin(), queue.end());
    queue.clear();
}

HidDeviceCls* HidManager::FindDevice (const std::string& path) const
{
    for (const std::unique_ptr<HidDeviceCls>& d : devices)
        if (d->IsOpen() && d->GetPath() == path)
            return d.get();
    return nullptr;
}

HidDeviceCls* HidManager::GetDevice (int index) const
{
    return index >= 0 && index < (int) devices.size() ? devices[(std::size_t) index].get() : nullptr;
}

void HidManager::deviceLost (HidDeviceCls& device)
{
    // An unplugged device answers every read with an error: close it (a
    // pendant ends its jog there) instead of polling it until the next load.
    Corvantix::GetAppServices().LogAddLine ("HID device lost and closed: " + idText (device), true);
    device.Close();
    devicesOpen.store (anyDeviceOpen());
}

void HidManager::PollOnce()
{
    stopwatch.Start();
    for (std::unique_ptr<HidDeviceCls>& d : devices)
    {
        if (threadShouldExit())
            break;
        if (! d->IsOpen())
            continue;
        std::vector<std::string> commands;
        TakeCommands (d->GetName(), commands);
        if (d->UpdateWithCommands (readTimeoutMs, commands) < 0)
        {
            deviceLost (*d);
            juce::Thread::sleep (1);
        }
    }
    stopwatch.Stop();
}

bool HidManager::anyDeviceOpen() const
{
    for (const std::unique_ptr<HidDeviceCls>& d : devices)
        if (d->IsOpen())
            return true;
    return false;
}

void HidManager::waitForArrival()
{
    // Without an open device there is nothing to read, and the list only
    // changes while the thread is stopped: the thread waits for the system to
    // add a HID interface (or for its stop, which interrupts the wait) instead
    // of polling nothing every millisecond. The wait is bounded only so that
    // the loop is plainly alive.
    if (backend == nullptr)
    {
        wait (noDeviceWaitMs);
        return;
    }
    if (! backend->WaitForArrival (noDeviceWaitMs) || threadShouldExit())
        return;
    if (! lookForPendant.load() || arrivalReported)
        return;
    if (backend->Enumerate (HidMpg_HB04B::vendorIdHB04B, HidMpg_HB04B::productIdHB04B).empty())
        return;
    const std::lock_guard<std::mutex> hold (arrivalLock);
    if (arrivalHandler)
    {
        arrivalReported = true;
        arrivalHandler();
    }
}

void HidManager::SetArrivalHandler (std::function<void()> handler)
{
    const std::lock_guard<std::mutex> hold (arrivalLock);
    arrivalHandler = std::move (handler);
}

void HidManager::run()
{
    for (std::unique_ptr<HidDeviceCls>& d : devices)
        d->ClearBuffers();
    while (! threadShouldExit())
    {
        if (! anyDeviceOpen())
        {
            waitForArrival();
            continue;
        }
        // An open device's read waits for its input itself.
        PollOnce();
        juce::Thread::sleep (1);
    }
}
