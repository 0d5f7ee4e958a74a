#pragma once

#include "import/worker/ImportConverter.h"

/** Turns a standard MIDI file into a program that plays it: "expr" comment
    commands that call midi_prog, midi_noteOn, midi_noteOff and sleep when the
    program runs.

    The file is read through MidiPlayerCls: one entry per instrument of a
    track, and a timeline of note events in seconds. Every entry with notes is
    played; an entry whose track set a program first gets a midi_prog line
    ("Percussion" on channel 10, else the General MIDI name), one without a
    program change plays on whatever the channel has. Gaps between event times
    of more than 0.1 ms become sleeps (smaller ones are added to the next), and
    after every 5 s of sleeping a G09 line lets the program's exact stop catch
    up. Numbers are written with '.' whatever the locale.

    A file that is not a standard MIDI file (or cannot be read) fails the
    import; cancelling at the progress report leaves the program empty. */
class Midi2GCode : public ImportConverter
{
public:
    static constexpr double minimumGap = 0.0001;   ///< seconds; smaller gaps are slept later
    static constexpr double exactStopAfter = 5.0;  ///< seconds of sleeps between two G09 lines

    explicit Midi2GCode (const juce::File& file);

    juce::File GetInputFile() const override { return file; }
    juce::String GetFormatName() const override { return "MIDI"; }
    ImportResult Convert (ImportJob& job) override;

private:
    juce::File file;
};
