/*
 * Wraps JUCE's MIDI inputs and outputs in the MidiPorts interface. Listing passes straight through
 * to JUCE; opening finds the device by its identifier, not its name, and hands the caller a
 * wrapper that owns the JUCE object, so deleting the wrapper closes the device. An opened input
 * delivers nothing until Start is called on it, whereas an output can send at once.
 */
#include "devices/midi/JuceMidiPorts.h"

namespace
{
class JuceInput final : public MidiPorts::Input
{
public:
    explicit JuceInput (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
    void Start() override { input->start(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutput final : public MidiPorts::Output
{
public:
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}
    void SendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::GetInputDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::GetOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiPorts::Input> JuceMidiPorts::OpenInput (const juce::MidiDeviceInfo& device,
                                                            juce::MidiInputCallback* callback)
{
    auto input = juce::MidiInput::openDevice (device.identifier, callback);
    // A failed open gives null instead of a wrapper whose Start would dereference null.
    if (input == nullptr)
        return nullptr;
    return std::make_unique<JuceInput> (std::move (input));
}

std::unique_ptr<MidiPorts::Output> JuceMidiPorts::OpenOutput (const juce::MidiDeviceInfo& device)
{
    auto output = juce::MidiOutput::openDevice (device.identifier);
    if (output == nullptr)
        return nullptr;
    return std::make_unique<JuceOutput> (std::move (output));
}
