/*
 * Creates, opens and closes the sound and MIDI devices and publishes them to the built-ins through
 * atomic pointers. The unique pointers own the objects and change only under the lock, while the
 * getters read the atomics without it. Close clears the published pointers but keeps the objects,
 * which is why a getter's result can outlive a Close, though not this object.
 */
#include "globals/GlobalDevices.h"

#include "devices/midi/MidiInDeviceCls.h"
#include "devices/midi/MidiOutDeviceCls.h"
#include "devices/sound/SoundCls.h"

GlobalDevices::GlobalDevices (const SettingsStruct& s) : settings (s) {}

Corvantix::ExpressionUtils::SoundOutput* GlobalDevices::GetSound() { return soundPtr.load(); }
Corvantix::ExpressionUtils::MidiOutput* GlobalDevices::GetMidiOut() { return midiOutPtr.load(); }
Corvantix::ExpressionUtils::MidiInput* GlobalDevices::GetMidiIn() { return midiInPtr.load(); }

GlobalDevices::~GlobalDevices()
{
    Close();
}

void GlobalDevices::Open()
{
    const std::lock_guard<std::mutex> hold (lifeLock);
    // A null sound marks the first Open; all three objects are made together. Sound comes first
    // because both MIDI objects take a pointer to its device manager.
    if (sound == nullptr)
    {
        sound = std::make_unique<SoundCls>();
        sound->Initialize();
        midiIn = std::make_unique<MidiInDeviceCls> (&sound->GetDeviceManager(), settings);
        midiOut = std::make_unique<MidiOutDeviceCls> (&sound->GetDeviceManager(), settings);
        soundPtr.store (sound.get());
    }
    midiIn->Reopen();
    midiOut->Reopen();
    midiInPtr.store (midiIn.get());
    midiOutPtr.store (midiOut.get());
}

void GlobalDevices::RescanMidi()
{
    const std::lock_guard<std::mutex> hold (lifeLock);
    // Before the first Open there are no objects, and a rescan does nothing.
    if (midiIn != nullptr)
        midiIn->UpdateDeviceList (false);
    if (midiOut != nullptr)
        midiOut->UpdateDeviceList (false);
}

void GlobalDevices::CloseMidi()
{
    const std::lock_guard<std::mutex> hold (lifeLock);
    if (midiIn != nullptr)
        midiIn->CloseAll();
    if (midiOut != nullptr)
        midiOut->CloseAll();
}

void GlobalDevices::Close()
{
    const std::lock_guard<std::mutex> hold (lifeLock);
    // The built-ins see no device from here on, before anything is freed.
    soundPtr.store (nullptr);
    midiInPtr.store (nullptr);
    midiOutPtr.store (nullptr);
    if (midiIn != nullptr)
        midiIn->CloseAll();
    if (midiOut != nullptr)
        midiOut->CloseAll();
    if (sound != nullptr)
        sound->Shutdown();
    // The objects stay until destruction: a built-in that fetched one just
    // before still finds it (shut down, it sounds nothing).
}
