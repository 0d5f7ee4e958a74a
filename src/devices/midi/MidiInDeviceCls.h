#pragma once

#include "devices/midi/MidiDeviceList.h"
#include "devices/midi/MidiPorts.h"
#include "expression/MidiInput.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <mutex>
#include <unordered_map>

struct SettingsStruct;

/** The MIDI input side: keeps the list of input devices, opens the one that
    the setting "midiIn" names, and records what arrives from it (the last
    channel and program change, the velocity of each note, the value of each
    controller) for the midiin_ built-ins; with "midiInDbg" on it also logs
    every message.

    The device list is changed under the object's lock (start-up task,
    periodic refresh, shut-down). The recorded values have a lock of their
    own, held only for a map access, between the framework's MIDI thread that
    writes them and the evaluating threads that read them. Constructing the
    object opens nothing. */
class MidiInDeviceCls : public juce::MidiInputCallback,
                        public Corvantix::ExpressionUtils::MidiInput
{
public:
    /** settings: the record whose "midiIn" and "midiInDbg" are read at each
        update and message (not owned, outlives the object). deviceManager (not
        owned, may be null) has each opened input enabled as well. ports null:
        the framework's devices. */
    MidiInDeviceCls (juce::AudioDeviceManager* deviceManager, const SettingsStruct& settings,
                     std::unique_ptr<MidiPorts> ports = nullptr);
    ~MidiInDeviceCls() override;

    MidiInDeviceCls (const MidiInDeviceCls&) = delete;
    MidiInDeviceCls& operator= (const MidiInDeviceCls&) = delete;

    /** Rereads the device list; unless forced, does nothing more when the
        names are the same as at the last update. */
    void UpdateDeviceList (bool force);
    /** Closes every open input, then updates by force (a changed setting takes effect). */
    void Reopen();
    /** Closes every open input; the entries stay. */
    void CloseAll();

    int GetDeviceCount() const;
    juce::String GetDeviceName (int i) const;

    int GetLastChannel() const override;
    int GetLastProgram() const override;
    /** The velocity of the last note-on of the note, 0 after its note-off or when none came. */
    int GetNoteVelocity (int note) const override;
    /** The last value of the controller, 0 when none came. */
    int GetControllerValue (int controller) const override;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

private:
    using Entry = MidiDeviceList<MidiPorts::Input>::Entry;

    /** Records the message and gives its log text. */
    juce::String record (const juce::MidiMessage& message);
    void closeEntry (Entry& entry);
    std::unique_ptr<MidiPorts::Input> openEntry (const juce::MidiDeviceInfo& device);

    mutable std::mutex valuesLock;
    int lastChannel = 0;
    int lastProgram = 0;
    std::unordered_map<int, int> noteVelocities;
    std::unordered_map<int, int> controllerValues;
    int pitchWheel = 0;
    int aftertouch = 0;

    juce::AudioDeviceManager* const deviceManager;
    const SettingsStruct& settings;
    const std::unique_ptr<MidiPorts> ports;
    mutable juce::CriticalSection lock;
    MidiDeviceList<MidiPorts::Input> devices;
};
