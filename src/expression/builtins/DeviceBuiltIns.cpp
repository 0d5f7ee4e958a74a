// The built-ins that drive devices: the tone generator and the sound slots,
// the MIDI output and input, the camera (which this system lacks) and the jog
// device.
#include "expression/builtins/BuiltInTable.h"

#include "core/TextEncoding.h"
#include "core/AppServices.h"
#include "core/ProfileFileName.h"
#include "expression/DeviceServices.h"
#include "expression/MidiInput.h"
#include "expression/MidiOutput.h"
#include "expression/NumberConversions.h"
#include "expression/PreviewRun.h"
#include "expression/Scope.h"
#include "expression/ScriptJogSink.h"
#include "expression/SoundOutput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Corvantix::ExpressionUtils
{
namespace
{
DeviceServices* services (const BuiltInCall& call) { return call.scope.GetDeviceServices(); }

SoundOutput* sound (const BuiltInCall& call)
{
    auto* s = services (call);
    return s != nullptr ? s->GetSound() : nullptr;
}

MidiOutput* midiOut (const BuiltInCall& call)
{
    auto* s = services (call);
    return s != nullptr ? s->GetMidiOut() : nullptr;
}

MidiInput* midiIn (const BuiltInCall& call)
{
    auto* s = services (call);
    return s != nullptr ? s->GetMidiIn() : nullptr;
}

// ---- tones -----------------------------------------------------------------

double playTone (BuiltInCall& call, bool sweep)
{
    const uint32_t durationMs = ToUInt32Round (call.Number (2));
    if (auto* output = sound (call))
        output->PlayTone (durationMs, sweep, call.Number (0), call.Number (1));
    return call.Number (0);
}

double fnBeep (BuiltInCall& call)  { return playTone (call, false); }
double fnSiren (BuiltInCall& call) { return playTone (call, true); }

// ---- sound slots -----------------------------------------------------------

/** The slot the first argument names, or null for no slot (or no sound output). */
SoundSlot* slot (const BuiltInCall& call)
{
    auto* output = sound (call);
    return output != nullptr ? output->GetPlayer (ToInt32Round (call.Number (0))) : nullptr;
}

void logSoundProblem (const std::string& text)
{
    GetAppServices().LogAddLine (Corvantix::ExternalUtf8ToJuceString (text), true);
}

/** A program names sound files below the profile folder only, like the files
    of its comment commands; a name that is refused or a file that cannot be
    read gives 0 and a log line for the operator. */
double fnSoundLoad (BuiltInCall& call)
{
    auto* player = slot (call);
    if (player == nullptr)
        return 0.0;

    const std::string& name = call.Text (1);
    juce::File file;
    std::string message;
    if (! ProfileFileName::ResolveInAppProfile (name, file, message))
    {
        logSoundProblem ("sound_load: " + message);
        return 0.0;
    }
    if (! file.existsAsFile())
    {
        logSoundProblem ("sound_load: sound file '" + name + "' does not exist");
        return 0.0; // the slot keeps its sound
    }
    if (! player->Load (file))
    {
        logSoundProblem ("sound_load: sound file '" + name + "' cannot be read");
        return 0.0;
    }
    return 1.0;
}

/** Runs the action on the slot: 1 whether or not the slot holds a sound, 0 for no slot. */
template <typename Action>
double onSlot (const BuiltInCall& call, Action action)
{
    auto* player = slot (call);
    if (player == nullptr)
        return 0.0;
    action (*player);
    return 1.0;
}

double fnSoundUnload (BuiltInCall& call) { return onSlot (call, [] (SoundSlot& p) { p.Unload(); }); }
double fnSoundPlay (BuiltInCall& call)   { return onSlot (call, [] (SoundSlot& p) { p.Play(); }); }
double fnSoundStop (BuiltInCall& call)   { return onSlot (call, [] (SoundSlot& p) { p.Stop(); }); }

double fnSoundIsPlaying (BuiltInCall& call)
{
    auto* player = slot (call);
    return player != nullptr && player->IsPlaying() ? 1.0 : 0.0;
}

// ---- MIDI output -----------------------------------------------------------

/** The framework limits the channel to 1..16 itself; limiting it here first
    gives the same message and keeps channel - 1 from overflowing. */
int channelOf (const BuiltInCall& call)
{
    return juce::jlimit (1, 16, ToInt32Round (call.Number (0)));
}

/** The framework maps 0.0..1.0 to 0..127 and limits what lies outside;
    limiting here first gives the same byte for every finite value and a
    defined one for NaN (0) and for values beyond the float range. */
float velocityOf (double value)
{
    if (std::isnan (value))
        return 0.0f;
    return float (juce::jlimit (0.0, 1.0, value));
}

double send (const BuiltInCall& call, juce::MidiMessage message)
{
    auto* out = midiOut (call);
    if (out == nullptr)
        return 0.0;
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    return double (out->Send (message));
}

double fnMidiNoteOn (BuiltInCall& call)
{
    return send (call, juce::MidiMessage::noteOn (channelOf (call), ToInt32Round (call.Number (1)),
                                                  velocityOf (call.Number (2))));
}

/** The velocity counts only with exactly three arguments; with more it is 0. */
double fnMidiNoteOff (BuiltInCall& call)
{
    float velocity = 0.0f;
    if (call.Count() == 3)
    {
        if (! call.args[2].IsNumber())
            call.FailKind (false, 3);
        velocity = velocityOf (call.Number (2));
    }
    return send (call, juce::MidiMessage::noteOff (channelOf (call), ToInt32Round (call.Number (1)), velocity));
}

double fnMidiCtrl (BuiltInCall& call)
{
    return send (call, juce::MidiMessage::controllerEvent (channelOf (call), ToInt32Round (call.Number (1)),
                                                           ToInt32Round (call.Number (2))));
}

double fnMidiProg (BuiltInCall& call)
{
    return send (call, juce::MidiMessage::programChange (channelOf (call), ToInt32Round (call.Number (1))));
}

// ---- MIDI input ------------------------------------------------------------

double fnMidiInChannel (BuiltInCall& call)
{
    auto* in = midiIn (call);
    return in != nullptr ? double (in->GetLastChannel()) : 0.0;
}

double fnMidiInProg (BuiltInCall& call)
{
    auto* in = midiIn (call);
    return in != nullptr ? double (in->GetLastProgram()) : 0.0;
}

double fnMidiInNote (BuiltInCall& call)
{
    auto* in = midiIn (call);
    return in != nullptr ? double (in->GetNoteVelocity (ToInt32Round (call.Number (0)))) : 0.0;
}

double fnMidiInCtrl (BuiltInCall& call)
{
    auto* in = midiIn (call);
    return in != nullptr ? double (in->GetControllerValue (ToInt32Round (call.Number (0)))) : 0.0;
}

// ---- camera ----------------------------------------------------------------

// The system has no camera window: no frame is ever grabbed, every pixel is
// transparent black and a marked rectangle goes nowhere. The table still
// checks the arguments.

double fnCamGrab (BuiltInCall&) { return 0.0; }

double fnCamColor (BuiltInCall&) { return 0.0; }

double fnCamRect (BuiltInCall&) { return 1.0; }

// ---- jog -------------------------------------------------------------------

/** jog(mode, x, y, z) or jog(mode, x, ..., w): the axis values are checked
    before the mode, and a small non-zero value is raised to 0.025 so that a
    script's slow jog still moves. Speed and amount are the jog panel's
    current values; the jog device carries the request out on its own pass. */
double fnJog (BuiltInCall& call)
{
    constexpr double smallestFactor = 0.025;
    const size_t count = call.Count();
    if (count != 4 && count != 10)
        call.Fail ("expects 4 or 10 parameters.");

    double direction[9] = {};
    for (size_t i = 1; i < count; ++i)
    {
        if (! call.args[i].IsNumber())
            call.FailKind (false, 0);
        const double v = call.Number (i);
        direction[i - 1] = (v != 0.0 && std::fabs (v) < smallestFactor) ? std::copysign (smallestFactor, v) : v;
    }
    if (! call.args[0].IsNumber())
        call.FailKind (false, 1);

    const bool step = call.Number (0) > 0.0;
    // A preview never moves the machine (see PreviewRunMark).
    auto* s = PreviewRunMark::InPreview() ? nullptr : services (call);
    if (auto* jog = s != nullptr ? s->GetJog() : nullptr)
    {
        double speed = 0.0, stepSize = 0.0, round = 0.0;
        jog->GetCurrentJog (speed, stepSize, round);
        jog->SetScriptJog (step ? 1 : 0, direction, speed, step ? stepSize : round);
    }
    return 0.0;
}

// name, min, max, kinds, further kind, empties result text, own checks, function
constexpr BuiltInRow rows[] = {
    { "beep",            3,  3, "VVV",  '*', true,  false, fnBeep },
    { "siren",           3,  3, "VVV",  '*', true,  false, fnSiren },
    { "sound_load",      2,  2, "VS",   '*', false, false, fnSoundLoad },
    { "sound_unload",    1,  1, "V",    '*', false, false, fnSoundUnload },
    { "sound_play",      1,  1, "V",    '*', false, false, fnSoundPlay },
    { "sound_stop",      1,  1, "V",    '*', false, false, fnSoundStop },
    { "sound_isplaying", 1,  1, "V",    '*', false, false, fnSoundIsPlaying },
    { "midi_noteOn",     3,  3, "VVV",  '*', false, false, fnMidiNoteOn },
    { "midi_noteOff",    2, -1, "VV",   '*', false, false, fnMidiNoteOff },
    { "midi_ctrl",       3, -1, "VVV",  '*', false, false, fnMidiCtrl },
    { "midi_prog",       2, -1, "VV",   '*', false, false, fnMidiProg },
    { "midiin_channel",  0, -1, "",     '*', false, false, fnMidiInChannel },
    { "midiin_prog",     0, -1, "",     '*', false, false, fnMidiInProg },
    { "midiin_note",     1, -1, "V",    '*', false, false, fnMidiInNote },
    { "midiin_ctrl",     1, -1, "V",    '*', false, false, fnMidiInCtrl },
    { "cam_grab",        0,  0, "",     '*', false, false, fnCamGrab },
    { "cam_color",       2,  2, "VV",   '*', false, false, fnCamColor },
    { "cam_rect",        4,  4, "VVVV", '*', false, false, fnCamRect },
    { "jog",             4, 10, "",     '*', false, true,  fnJog },
};
}

BuiltInGroup GetDeviceBuiltIns()
{
    return { rows, sizeof (rows) / sizeof (rows[0]) };
}
}
