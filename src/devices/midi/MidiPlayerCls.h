#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <vector>

/** A standard MIDI file read into a timeline of note events, grouped by
    instrument, for the MIDI-file converter.

    Each track gives one record per instrument that plays in it: a track
    record starts without a program, takes the first program change it meets
    and starts a new record when a later change names another program. The
    timeline maps each event time in seconds (tempo changes applied) to the
    note-ons and note-offs at that time, in reading order: track by track,
    within a track in file order. The events point into the file and the
    records, which live until the next Load or the object's end. Used by one
    thread. */
class MidiPlayerCls
{
public:
    struct TrackInfo
    {
        const juce::MidiMessageSequence* track = nullptr;
        int trackIndex = 0;
        int program = -1;
        int channel = 0;
        int noteCount = 0;
    };

    struct NoteEvent
    {
        static constexpr int noteOn = 2;
        static constexpr int noteOff = 3;

        int kind = noteOn;
        const juce::MidiMessage* message = nullptr;
        const TrackInfo* trackInfo = nullptr;
    };

    using Timeline = std::map<double, std::vector<NoteEvent>>;

    MidiPlayerCls() = default;
    virtual ~MidiPlayerCls() = default;

    MidiPlayerCls (const MidiPlayerCls&) = delete;
    MidiPlayerCls& operator= (const MidiPlayerCls&) = delete;

    /** Drops what was read before and reads the file; a file that cannot be
        read leaves no tracks. Gives 1. */
    int Load (const juce::File& file);

    const std::vector<std::unique_ptr<TrackInfo>>& GetTracks() const noexcept { return tracks; }
    const Timeline& GetTimeline() const noexcept { return timeline; }

private:
    void clear();
    bool readFile (const juce::File& file);
    void readTrack (int index);

    juce::MidiFile midiFile;
    std::vector<std::unique_ptr<TrackInfo>> tracks;
    Timeline timeline;
};
