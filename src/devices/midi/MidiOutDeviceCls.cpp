/*
 * Keeps the MIDI output named by the settings open and sends messages to it. UpdateDeviceList
 * opens and closes ports through the shared device list, and Send walks the open ones; both hold
 * lock, so a port can't be deleted while a message is going out through it.
 */
#include "devices/midi/MidiOutDeviceCls.h"

#include "devices/midi/JuceMidiPorts.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

MidiOutDeviceCls::MidiOutDeviceCls (juce::AudioDeviceManager* manager, const SettingsStruct& settingsRecord,
                                    std::unique_ptr<MidiPorts> midiPorts)
    : deviceManager (manager),
      settings (settingsRecord),
      ports (midiPorts != nullptr ? std::move (midiPorts) : std::make_unique<JuceMidiPorts>())
{
    juce::ignoreUnused (deviceManager);
}

MidiOutDeviceCls::~MidiOutDeviceCls() = default;

void MidiOutDeviceCls::UpdateDeviceList (bool force)
{
    const auto listed = ports->GetOutputDevices();
    const juce::ScopedLock guard (lock);
    if (! force && devices.Matches (listed))
        return;
    // The close callback is empty because Update deletes the port itself right after calling it.
    devices.Update (listed, SettingsText::Get (settings.midiOut),
                    [this] (const juce::MidiDeviceInfo& device) { return ports->OpenOutput (device); },
                    [] (Entry&) {});
}

int MidiOutDeviceCls::GetDeviceCount() const
{
    const juce::ScopedLock guard (lock);
    return devices.GetCount();
}

juce::String MidiOutDeviceCls::GetDeviceName (int i) const
{
    const juce::ScopedLock guard (lock);
    return devices.GetName (i);
}

int MidiOutDeviceCls::Send (const juce::MidiMessage& message)
{
    const juce::ScopedLock guard (lock);
    // Stays 0 when nothing is open; two open devices that share the wanted name give 2.
    int sent = 0;
    devices.ForEachOpen ([&] (MidiPorts::Output& output)
    {
        output.SendMessageNow (message);
        ++sent;
    });
    return sent;
}
