/*
 * Stands in for the system's MIDI ports, so device code can be tested without hardware.
 * FakeMidiPorts and the ports it opens share one PortLog with the test: the test fills in the
 * device lists and refusals, and the ports write back what was opened and sent. Access from the
 * ports goes through the log's one mutex.
 */
#pragma once

// MIDI ports for the tests: device lists the test sets, outputs that record
// what they are sent, inputs that remember being opened and started.

#include "devices/midi/MidiPorts.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace MidiTest
{
/** What the ports saw; shared with the test, which keeps it after handing the ports over. */
struct PortLog
{
    struct Sent
    {
        juce::String identifier;
        juce::MidiMessage message;
    };

    // Not recursive, and TakeSent, OpenCount and the ports lock it themselves, so a test must not
    // hold it while calling them.
    std::mutex lock;
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    juce::StringArray refusing;               // identifiers that do not open
    std::vector<Sent> sent;
    std::vector<juce::String> opened;         // identifiers, in order of opening
    std::map<juce::String, int> openNow;      // identifier -> open ports on it
    std::map<juce::String, juce::MidiInputCallback*> callbacks;

    std::vector<Sent> TakeSent()
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto taken = std::move (sent);
        // A moved-from vector has no specified content, so it is cleared to start the next batch
        // empty.
        sent.clear();
        return taken;
    }
    int OpenCount (const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The lookup inserts a count of 0 for an unknown identifier, so even this read changes the
        // map and needs the lock.
        return openNow[identifier];
    }
};

class FakeMidiPorts final : public MidiPorts
{
public:
    explicit FakeMidiPorts (std::shared_ptr<PortLog> portLog) : log (std::move (portLog)) {}

    juce::Array<juce::MidiDeviceInfo> GetInputDevices() override
    {
        const std::lock_guard<std::mutex> guard (log->lock);
        return log->inputs;
    }
    juce::Array<juce::MidiDeviceInfo> GetOutputDevices() override
    {
        const std::lock_guard<std::mutex> guard (log->lock);
        return log->outputs;
    }

    std::unique_ptr<Input> OpenInput (const juce::MidiDeviceInfo& device, juce::MidiInputCallback* callback) override
    {
        // opening() takes and releases the lock itself. Locking before this call would deadlock.
        if (! opening (device))
            return nullptr;
        const std::lock_guard<std::mutex> guard (log->lock);
        // Opening the same identifier again replaces the earlier callback.
        log->callbacks[device.identifier] = callback;
        return std::make_unique<In> (log, device.identifier);
    }

    std::unique_ptr<Output> OpenOutput (const juce::MidiDeviceInfo& device) override
    {
        if (! opening (device))
            return nullptr;
        return std::make_unique<Out> (log, device.identifier);
    }

private:
    struct Port
    {
        Port (std::shared_ptr<PortLog> l, juce::String id) : log (std::move (l)), identifier (std::move (id)) {}
        // Closing is destruction: this takes back the count that opening() added. The port's own
        // share of the log keeps it alive until then.
        ~Port()
        {
            const std::lock_guard<std::mutex> guard (log->lock);
            --log->openNow[identifier];
        }
        std::shared_ptr<PortLog> log;
        juce::String identifier;
    };

    struct In final : Input, Port
    {
        using Port::Port;
        void Start() override {}
    };

    struct Out final : Output, Port
    {
        using Port::Port;
        void SendMessageNow (const juce::MidiMessage& message) override
        {
            const std::lock_guard<std::mutex> guard (log->lock);
            log->sent.push_back ({ identifier, message });
        }
    };

    bool opening (const juce::MidiDeviceInfo& device)
    {
        const std::lock_guard<std::mutex> guard (log->lock);
        // A refused device returns before it is recorded, so it shows up neither in opened nor in
        // openNow.
        if (log->refusing.contains (device.identifier))
            return false;
        log->opened.push_back (device.identifier);
        ++log->openNow[device.identifier];
        return true;
    }

    std::shared_ptr<PortLog> log;
};
}
