/*
 * Keeps the MIDI input named by the settings open and remembers the latest values it delivers.
 * UpdateDeviceList compares the system's devices with the held entries and reopens ports through
 * closeEntry and openEntry; messages then come in through handleIncomingMidiMessage, and record
 * stores them for the getters. Device changes run under lock and recorded values under valuesLock,
 * so an incoming message is recorded without waiting for a device update.
 */
#include "devices/midi/MidiInDeviceCls.h"

#include "core/AppServices.h"
#include "devices/midi/JuceMidiPorts.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

MidiInDeviceCls::MidiInDeviceCls (juce::AudioDeviceManager* manager, const SettingsStruct& settingsRecord,
                                  std::unique_ptr<MidiPorts> midiPorts)
    : deviceManager (manager),
      settings (settingsRecord),
      ports (midiPorts != nullptr ? std::move (midiPorts) : std::make_unique<JuceMidiPorts>())
{
}

MidiInDeviceCls::~MidiInDeviceCls()
{
    // Deleting the list alone would close the ports but leave their inputs enabled in the device
    // manager, so a manager that was given must still exist here.
    CloseAll();
}

void MidiInDeviceCls::closeEntry (Entry& entry)
{
    // Runs while the entry still holds the device it was opened on, so the identifier is the one
    // openEntry enabled.
    if (deviceManager != nullptr)
        deviceManager->setMidiInputDeviceEnabled (entry.device.identifier, false);
}

std::unique_ptr<MidiPorts::Input> MidiInDeviceCls::openEntry (const juce::MidiDeviceInfo& device)
{
    auto input = ports->OpenInput (device, this);
    if (input == nullptr)
        return nullptr;
    // Messages may arrive from here on, even before Update has stored the port in its entry.
    input->Start();
    if (deviceManager != nullptr)
        deviceManager->setMidiInputDeviceEnabled (device.identifier, true);
    return input;
}

void MidiInDeviceCls::UpdateDeviceList (bool force)
{
    const auto listed = ports->GetInputDevices();
    const juce::ScopedLock guard (lock);
    // Matches compares device names only, so a changed midiIn setting with an unchanged list takes
    // effect only through a forced update.
    if (! force && devices.Matches (listed))
        return;
    devices.Update (listed, SettingsText::Get (settings.midiIn),
                    [this] (const juce::MidiDeviceInfo& device) { return openEntry (device); },
                    [this] (Entry& entry) { closeEntry (entry); });
}

void MidiInDeviceCls::Reopen()
{
    {
        const juce::ScopedLock guard (lock);
        devices.CloseAll ([this] (Entry& entry) { closeEntry (entry); });
    }
    UpdateDeviceList (true);
}

void MidiInDeviceCls::CloseAll()
{
    const juce::ScopedLock guard (lock);
    devices.CloseAll ([this] (Entry& entry) { closeEntry (entry); });
}

int MidiInDeviceCls::GetDeviceCount() const
{
    const juce::ScopedLock guard (lock);
    return devices.GetCount();
}

juce::String MidiInDeviceCls::GetDeviceName (int i) const
{
    const juce::ScopedLock guard (lock);
    return devices.GetName (i);
}

int MidiInDeviceCls::GetLastChannel() const
{
    const std::lock_guard<std::mutex> guard (valuesLock);
    return lastChannel;
}

int MidiInDeviceCls::GetLastProgram() const
{
    const std::lock_guard<std::mutex> guard (valuesLock);
    return lastProgram;
}

int MidiInDeviceCls::GetNoteVelocity (int note) const
{
    const std::lock_guard<std::mutex> guard (valuesLock);
    const auto found = noteVelocities.find (note);
    return found != noteVelocities.end() ? found->second : 0;
}

int MidiInDeviceCls::GetControllerValue (int controller) const
{
    const std::lock_guard<std::mutex> guard (valuesLock);
    const auto found = controllerValues.find (controller);
    return found != controllerValues.end() ? found->second : 0;
}

juce::String MidiInDeviceCls::record (const juce::MidiMessage& m)
{
    const std::lock_guard<std::mutex> guard (valuesLock);

    juce::String text = "MIDI CH: " + juce::String (m.getChannel());
    // JUCE gives channel 0 for messages without a channel, such as SysEx, so these set lastChannel
    // to 0.
    lastChannel = m.getChannel();

    if (m.isSysEx())
    {
        text << " SysEx: " << m.getSysExDataSize();
    }
    else if (m.isNoteOn())
    {
        text << " NoteOn: " << m.getNoteNumber() << ", " << int (m.getVelocity());
        // Keyed by note alone, so all channels share one value. JUCE treats a note-on with
        // velocity 0 as a note-off: note 60 at velocity 100 stores 100 here, then at velocity 0
        // takes the next branch and stores 0.
        noteVelocities[m.getNoteNumber()] = m.getVelocity();
    }
    else if (m.isNoteOff())
    {
        text << " NoteOff: " << m.getNoteNumber();
        noteVelocities[m.getNoteNumber()] = 0;
    }
    else if (m.isProgramChange())
    {
        text << " ProgramChange: " << m.getProgramChangeNumber();
        lastProgram = m.getProgramChangeNumber();
    }
    else if (m.isPitchWheel())
    {
        text << " PitchWheel: " << m.getPitchWheelValue();
        pitchWheel = m.getPitchWheelValue();
    }
    else if (m.isAftertouch())
    {
        text << " Aftertouch: " << m.getAfterTouchValue();
        aftertouch = m.getAfterTouchValue();
    }
    else if (m.isChannelPressure())
    {
        text << " ChannelPressure: " << m.getChannelPressureValue();
    }
    else if (m.isController())
    {
        // Channel-mode messages (all notes off among them) count as controllers.
        text << " Controller: " << m.getControllerNumber() << ", " << m.getControllerValue();
        controllerValues[m.getControllerNumber()] = m.getControllerValue();
    }
    else if (m.isMetaEvent())
    {
        text << " MetaEvent: ";
    }
    return text;
}

void MidiInDeviceCls::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // Done even with logging off, since the getters depend on the stored values; valuesLock is
    // released again before the line is logged.
    const juce::String text = record (message);
    if (settings.midiInDbg > 0)
        Corvantix::GetAppServices().LogAddLine (text, true);
}
