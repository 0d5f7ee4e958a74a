#pragma once

namespace Corvantix::ExpressionUtils
{
class MidiInput;
class MidiOutput;
class ScriptJogSink;
class SoundOutput;

/** Where the sound, MIDI and jog built-ins find the devices they drive.

    The global application object owns the sound output and the MIDI devices
    and answers this interface. Each getter may answer null (not built,
    already shut down): the built-ins then answer as for a missing device. An evaluator without this interface behaves the
    same way, so a test or a tool needs no devices at all. Every getter may be
    called from any evaluating thread at once. Not deleted through this
    interface. */
class DeviceServices
{
public:
    virtual SoundOutput* GetSound() = 0;
    virtual MidiOutput* GetMidiOut() = 0;
    virtual MidiInput* GetMidiIn() = 0;
    /** The jog device the "jog" built-in hands its requests to; null: none. */
    virtual ScriptJogSink* GetJog() { return nullptr; }

protected:
    ~DeviceServices() = default;
};
}
