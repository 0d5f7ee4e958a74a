#pragma once

#include "devices/midi/MidiDeviceList.h"
#include "devices/midi/MidiPorts.h"
#include "expression/MidiOutput.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

struct SettingsStruct;

/** The MIDI output side: keeps the list of output devices, opens the one that
    the setting "midiOut" names and sends the messages of the midi_ built-ins
    to every open output. The list and the sending are under the object's
    lock, so any evaluating thread may send while the list is refreshed.
    Constructing the object opens nothing. */
class MidiOutDeviceCls : public Corvantix::ExpressionUtils::MidiOutput
{
public:
    /** settings: the record whose "midiOut" is read at each update (not owned,
        outlives the object). deviceManager is kept for the owner's symmetry
        with the inputs and not used. ports null: the framework's devices. */
    MidiOutDeviceCls (juce::AudioDeviceManager* deviceManager, const SettingsStruct& settings,
                      std::unique_ptr<MidiPorts> ports = nullptr);
    virtual ~MidiOutDeviceCls();

    MidiOutDeviceCls (const MidiOutDeviceCls&) = delete;
    MidiOutDeviceCls& operator= (const MidiOutDeviceCls&) = delete;

    /** Rereads the device list; unless forced, does nothing more when the
        names are the same as at the last update. */
    void UpdateDeviceList (bool force);
    void Reopen() { UpdateDeviceList (true); }
    /** Outputs stay open until the object goes: nothing to do at shut-down. */
    void CloseAll() {}

    int GetDeviceCount() const;
    juce::String GetDeviceName (int i) const;

    /** Sends the message now to every open output; gives their number. */
    int Send (const juce::MidiMessage& message) override;

private:
    using Entry = MidiDeviceList<MidiPorts::Output>::Entry;

    juce::AudioDeviceManager* const deviceManager;
    const SettingsStruct& settings;
    const std::unique_ptr<MidiPorts> ports;
    mutable juce::CriticalSection lock;
    MidiDeviceList<MidiPorts::Output> devices;
};
