/*
 * Reads a MIDI file into a timeline of note events keyed by seconds, with track records split by
 * program. Load clears the old data, reads the file, then walks each track; the events point into
 * midiFile and tracks, so the three are cleared together.
 */
#include "devices/midi/MidiPlayerCls.h"

int MidiPlayerCls::Load (const juce::File& file)
{
    clear();
    if (! readFile (file))
        return 1;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        readTrack (t);
    return 1;
}

void MidiPlayerCls::clear()
{
    timeline.clear();
    tracks.clear();
    midiFile.clear();
}

bool MidiPlayerCls::readFile (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
    {
        midiFile.clear(); // a file read in part gives nothing
        return false;
    }
    // Must come before readTrack, which uses the time stamps as timeline keys: at 96 ticks per
    // quarter note and 120 beats per minute, tick 96 becomes 0.5.
    midiFile.convertTimestampTicksToSeconds();
    return true;
}

void MidiPlayerCls::readTrack (int index)
{
    const auto* sequence = midiFile.getTrack (index);
    tracks.push_back (std::make_unique<TrackInfo> (TrackInfo { sequence, index, -1, 0, 0 }));
    TrackInfo* current = tracks.back().get();

    for (const auto* holder : *sequence)
    {
        const juce::MidiMessage& m = holder->message;
        if (m.isNoteOn())
        {
            ++current->noteCount;
            timeline[m.getTimeStamp()].push_back ({ NoteEvent::noteOn, &m, current });
        }
        else if (m.isNoteOff())
        {
            timeline[m.getTimeStamp()].push_back ({ NoteEvent::noteOff, &m, current });
        }
        else if (m.isProgramChange())
        {
            const int program = m.getProgramChangeNumber();
            // Program -1 marks a record without a program yet; the first change fills it in, so
            // notes before that change belong to it too.
            if (current->program < 0)
            {
                current->program = program;
                current->channel = m.getChannel();
            }
            else if (program != current->program)
            {
                // Programs 5, 5, 12 in one track give two records, and notes after the 12 count
                // towards the second.
                tracks.push_back (std::make_unique<TrackInfo> (TrackInfo { sequence, index, program, m.getChannel(), 0 }));
                current = tracks.back().get();
            }
        }
    }
}
