#pragma once

#include "devices/midi/MidiPorts.h"

/** The framework's MIDI devices as MidiPorts. Where the framework lists no
    devices (no MIDI port, no sequencer) the lists are empty and nothing opens. */
class JuceMidiPorts : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> GetInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> GetOutputDevices() override;
    std::unique_ptr<Input> OpenInput (const juce::MidiDeviceInfo& device, juce::MidiInputCallback* callback) override;
    std::unique_ptr<Output> OpenOutput (const juce::MidiDeviceInfo& device) override;
};
