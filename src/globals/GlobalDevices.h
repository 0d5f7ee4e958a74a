#pragma once

#include "expression/DeviceServices.h"

#include <atomic>
#include <memory>
#include <mutex>

class SoundCls;
class MidiInDeviceCls;
class MidiOutDeviceCls;
struct SettingsStruct;

/** The sound output and the MIDI devices of the running system, as the
    evaluator's built-ins reach them. Nothing is made before Open (which the
    settings application's device task calls), so the program starts without
    touching a sound card during static initialisation and works without
    one. Getters answer null before Open and after Close; the built-ins then
    answer as for a missing device. Open and Close run on one thread at a
    time; the getters on any thread. */
class GlobalDevices final : public Corvantix::ExpressionUtils::DeviceServices
{
public:
    explicit GlobalDevices (const SettingsStruct& settings);
    ~GlobalDevices();

    /** Makes and opens the devices the first time; afterwards reopens the
        MIDI devices (a changed device setting takes effect). */
    void Open();
    /** Rereads the MIDI device lists (the refresh timer's periodic rescan). */
    void RescanMidi();
    void CloseMidi();
    /** Shuts the sound output down and closes the MIDI devices; the getters answer null from then on. */
    void Close();

    void SetJog (Corvantix::ExpressionUtils::ScriptJogSink* sink) noexcept { jog.store (sink); }

    Corvantix::ExpressionUtils::SoundOutput* GetSound() override;
    Corvantix::ExpressionUtils::MidiOutput* GetMidiOut() override;
    Corvantix::ExpressionUtils::MidiInput* GetMidiIn() override;
    /** The MIDI devices themselves, for their device lists; null as the getters above. */
    MidiOutDeviceCls* GetMidiOutDevice() { return midiOutPtr.load(); }
    MidiInDeviceCls* GetMidiInDevice() { return midiInPtr.load(); }
    Corvantix::ExpressionUtils::ScriptJogSink* GetJog() override { return jog.load(); }

private:
    const SettingsStruct& settings;
    std::mutex lifeLock;
    std::unique_ptr<SoundCls> sound;
    std::unique_ptr<MidiInDeviceCls> midiIn;
    std::unique_ptr<MidiOutDeviceCls> midiOut;
    std::atomic<SoundCls*> soundPtr { nullptr };
    std::atomic<MidiInDeviceCls*> midiInPtr { nullptr };
    std::atomic<MidiOutDeviceCls*> midiOutPtr { nullptr };
    std::atomic<Corvantix::ExpressionUtils::ScriptJogSink*> jog { nullptr };
};
