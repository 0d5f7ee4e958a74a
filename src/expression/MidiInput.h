#pragma once

namespace Corvantix::ExpressionUtils
{
/** The MIDI input as the midiin_ built-ins read it: what last arrived from
    the open input device. Each value is 0 when nothing of its kind came. May
    be called from any evaluating thread while messages arrive. Not deleted
    through this interface. */
class MidiInput
{
public:
    virtual int GetLastChannel() const = 0;
    virtual int GetLastProgram() const = 0;
    /** The velocity of the last note-on of the note, 0 after its note-off. */
    virtual int GetNoteVelocity (int note) const = 0;
    /** The last value of the controller. */
    virtual int GetControllerValue (int controller) const = 0;

protected:
    ~MidiInput() = default;
};
}
