#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The system's MIDI ports as the MIDI device classes see them: the lists of
    input and output devices and a way to open one. JuceMidiPorts answers it
    with the framework's devices; a test hands in ports of its own, so that the
    device classes can be driven and their messages captured without a MIDI
    port on the machine. Every operation may be called from any thread. */
class MidiPorts
{
public:
    /** An open input: delivers to the callback it was opened with while started. */
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void Start() = 0;
    };

    /** An open output. */
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void SendMessageNow (const juce::MidiMessage& message) = 0;
    };

    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> GetInputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> GetOutputDevices() = 0;
    /** Null when the device does not open. */
    virtual std::unique_ptr<Input> OpenInput (const juce::MidiDeviceInfo& device, juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<Output> OpenOutput (const juce::MidiDeviceInfo& device) = 0;
};
