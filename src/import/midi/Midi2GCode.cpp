/*
 * Turns the note timeline of a loaded MIDI file into a text program of expr comment commands
 * between two "%" lines. Convert walks the player's track entries first, writing the instrument
 * choices and remembering which entries have notes. It then walks the timeline once, writing the
 * wait before a group of events and then the events themselves. The remembered entries link the
 * two passes: an event whose entry is not among them is dropped.
 */
#include "import/midi/Midi2GCode.h"

#include "core/NumberUtils.h"
#include "devices/midi/MidiPlayerCls.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <set>
#include <string>

namespace
{
constexpr int percussionChannel = 10;
constexpr size_t maxLineLength = 511;

std::string number (double value) { return Corvantix::FormatDouble (value, 6, false); }

void addLine (GCodeText& out, std::string line)
{
    // The command stands at the front of a line, so a cut takes the end of the instrument name
    // first.
    if (line.size() > maxLineLength)
        line.resize (maxLineLength);
    out.AddLine (line);
}
}

Midi2GCode::Midi2GCode (const juce::File& f) : file (f) {}

ImportResult Midi2GCode::Convert (ImportJob& job)
{
    MidiPlayerCls player;
    player.Load (file);
    // Every standard MIDI file holds at least one track; a file the player
    // could not read leaves none.
    if (player.GetTracks().empty())
        return ImportResult::Failed ("the file is not a standard MIDI file or cannot be read");
    job.BeginOutput();

    GCodeText& out = job.GetOutput();
    out.AddLine ("%");

    // Every entry with notes plays; the program line only where the track
    // chose an instrument.
    std::set<const MidiPlayerCls::TrackInfo*> played;
    for (const auto& entry : player.GetTracks())
    {
        if (entry->noteCount <= 0)
            continue;
        // The address is the key that timeline events carry in trackInfo, so the player must
        // outlive both loops. Inserting before the program test keeps the notes of entries without
        // a program.
        played.insert (entry.get());
        if (entry->program < 0)
            continue;
        const juce::String name = entry->channel == percussionChannel
                                      ? juce::String ("Percussion")
                                      : juce::String (juce::MidiMessage::getGMInstrumentName (entry->program));
        addLine (out, "(expr,midi_prog(" + std::to_string (entry->channel) + "," + std::to_string (entry->program)
                          + ")); " + name.toStdString());
    }

    const auto& timeline = player.GetTimeline();
    if (! timeline.empty() && ! job.Progress (1.0 / (double) timeline.size()))
        return ImportResult::Cancelled();

    // last is the time the written sleeps have reached, not the time of the previous events;
    // pending is the sleep since the last G09.
    double last = 0.0, pending = 0.0;
    for (const auto& [time, events] : timeline)
    {
        const double gap = time - last;
        // A skipped gap leaves last unchanged, so it is not lost: events at 0, 0.00006 and 0.00012
        // s give no sleep before the second and one of 0.00012 s before the third.
        if (gap > minimumGap)
        {
            addLine (out, "(expr,sleep(" + number (gap) + "))");
            pending += gap;
            last = time;
            // With gaps of 2 s, pending goes 2, 4, 6, so the G09 follows the third sleep and the
            // sum restarts at 0.
            if (pending > exactStopAfter)
            {
                out.AddLine ("G09");
                pending = 0.0;
            }
        }
        for (const auto& event : events)
        {
            if (played.count (event.trackInfo) == 0)
                continue;
            const juce::MidiMessage& m = *event.message;
            const std::string channel = std::to_string (m.getChannel());
            const std::string note = std::to_string (m.getNoteNumber());
            if (event.kind == MidiPlayerCls::NoteEvent::noteOn)
            {
                // MIDI velocities 0 to 127 become 0 to 1; 64 gives about 0.503937.
                const float velocity = (float) m.getVelocity() / 127.0f;
                addLine (out, "(expr,midi_noteOn(" + channel + "," + note + "," + number ((double) velocity) + "))");
            }
            else if (event.kind == MidiPlayerCls::NoteEvent::noteOff)
            {
                addLine (out, "(expr,midi_noteOff(" + channel + "," + note + "))");
            }
        }
    }
    out.AddLine ("%");
    return ImportResult::Success();
}
