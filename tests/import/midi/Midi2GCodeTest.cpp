// The MIDI converter over files written by mido (tests/data/import/midi,
// make_fixtures.py): the program's notes and sleeps against mido's own
// reading of each file, the program lines, the exact stops after long
// sleeps, files that are no MIDI files, cancelling, and the import format
// table and tool.
#include "../ImportTestSupport.h"
#include "core/NumberUtils.h"
#include "import/midi/Midi2GCode.h"
#include "import/worker/ImportFormats.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include "support/TestPaths.h"

namespace
{
juce::File Fixture (const char* name)
{
    return juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("tests/data/import/midi").getChildFile (name);
}

std::vector<std::string> Convert (const juce::File& file, ImportResult* result = nullptr)
{
    ImportJob job;
    const ImportResult r = Midi2GCode (file).Convert (job);
    if (result != nullptr)
        *result = r;
    return CorvantixTest::Lines (job);
}

/** A note event as the program plays it, or as mido read it. */
struct Event
{
    double time = 0.0;
    std::string kind;  ///< "on" or "off"
    int channel = 0, note = 0, velocity = 0;
};

/** Plays the program's lines on paper: sleeps advance the time, note lines are events. */
std::vector<Event> Played (const std::vector<std::string>& lines)
{
    std::vector<Event> events;
    double time = 0.0;
    for (const auto& line : lines)
    {
        double seconds = 0.0, velocity = 0.0;
        int channel = 0, note = 0;
        if (std::sscanf (line.c_str(), "(expr,sleep(%lf))", &seconds) == 1)
            time += seconds;
        else if (std::sscanf (line.c_str(), "(expr,midi_noteOn(%d,%d,%lf))", &channel, &note, &velocity) == 3)
            events.push_back ({ time, "on", channel, note, (int) std::lround (velocity * 127.0) });
        else if (std::sscanf (line.c_str(), "(expr,midi_noteOff(%d,%d))", &channel, &note) == 2)
            events.push_back ({ time, "off", channel, note, 0 });
    }
    return events;
}

std::vector<Event> Reference (const char* name)
{
    std::vector<Event> events;
    for (const auto& line : juce::StringArray::fromLines (Fixture (name).loadFileAsString().trimEnd()))
    {
        const auto f = juce::StringArray::fromTokens (line, " ", "");
        if (f.size() == 5)
            events.push_back ({ f[0].getDoubleValue(), f[1].toStdString(), f[2].getIntValue(), f[3].getIntValue(),
                                f[4].getIntValue() });
    }
    return events;
}
}

TEST (Midi2GCode, OneNoteGivesTheProgramLineSleepsAndNotes)
{
    ImportResult result;
    const auto lines = Convert (Fixture ("one_note.mid"), &result);
    EXPECT_TRUE (result.IsSuccess());
    const std::vector<std::string> expected = {
        "%",
        "(expr,midi_prog(1,0)); " + juce::String (juce::MidiMessage::getGMInstrumentName (0)).toStdString(),
        "(expr,sleep(0.500000))",
        "(expr,midi_noteOn(1,60,0.787402))",
        "(expr,sleep(0.500000))",
        "(expr,midi_noteOff(1,60))",
        "%",
    };
    EXPECT_EQ (lines, expected);
}

TEST (Midi2GCode, NotesAndTimesMatchMidosReading)
{
    // Every file's events in mido's order, at mido's times: gaps below 0.1 ms
    // are slept with the next larger gap, so times may be late by that much.
    for (const char* name : { "one_note", "band", "close_events", "long_rests" })
    {
        SCOPED_TRACE (name);
        const auto played = Played (Convert (Fixture ((std::string (name) + ".mid").c_str())));
        const auto reference = Reference ((std::string (name) + ".events").c_str());
        ASSERT_EQ (played.size(), reference.size());
        for (size_t i = 0; i < played.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (played[i].time, reference[i].time, Midi2GCode::minimumGap + 1e-5);
            EXPECT_EQ (played[i].kind, reference[i].kind);
            EXPECT_EQ (played[i].channel, reference[i].channel);
            EXPECT_EQ (played[i].note, reference[i].note);
            EXPECT_EQ (played[i].velocity, reference[i].velocity);
        }
    }
}

TEST (Midi2GCode, ProgramLinesPercussionAndTracksWithoutAProgram)
{
    const auto lines = Convert (Fixture ("band.mid"));
    // The melody track names no instrument: no program line, but its notes play.
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, "(expr,midi_prog("),
               (std::vector<std::string> { "(expr,midi_prog(3,33)); Electric Bass (finger)",
                                           "(expr,midi_prog(10,0)); Percussion" }));
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, "(expr,midi_noteOn(2,").size(), 2u);
    EXPECT_EQ (CorvantixTest::LinesStarting (lines, "(expr,midi_noteOff(2,").size(), 2u);
    // The program the engine test plays on the simulator is this one.
    const auto committed = juce::StringArray::fromLines (Fixture ("band.gcode").loadFileAsString().trimEnd());
    ASSERT_EQ ((size_t) committed.size(), lines.size());
    for (int i = 0; i < committed.size(); ++i)
        EXPECT_EQ (committed[i].toStdString(), lines[(size_t) i]);
}

TEST (Midi2GCode, SmallGapsWaitAndLongSleepsGetAnExactStop)
{
    const auto close = Convert (Fixture ("close_events.mid"));
    // Two note-ons 0.05 ms apart follow each other without a sleep; the gap is slept later.
    const std::vector<std::string> middle (close.begin() + 2, close.begin() + 6);
    EXPECT_EQ (middle, (std::vector<std::string> { "(expr,sleep(0.500000))", "(expr,midi_noteOn(1,60,0.503937))",
                                                   "(expr,midi_noteOn(1,64,0.503937))", "(expr,sleep(0.500050))" }));

    // Sleeps of 0.5 and 1.5 s: the sixth brings the total past 5 s, and only it is followed by G09.
    const auto rests = Convert (Fixture ("long_rests.mid"));
    int sleeps = 0;
    std::vector<int> exactStopsAfter;
    for (size_t i = 0; i < rests.size(); ++i)
    {
        if (rests[i].rfind ("(expr,sleep(", 0) == 0)
            ++sleeps;
        if (rests[i] == "G09")
        {
            exactStopsAfter.push_back (sleeps);
            EXPECT_EQ (rests[i - 1], "(expr,sleep(1.500000))");
        }
    }
    EXPECT_EQ (exactStopsAfter, (std::vector<int> { 6 }));
}

TEST (Midi2GCode, FilesThatAreNoMidiFailAndCancelLeavesNothing)
{
    CorvantixTest::TempFolder folder;
    const juce::File text = folder.File ("notes.mid");
    text.replaceWithText ("not a midi file");
    juce::MemoryBlock song;
    ASSERT_TRUE (Fixture ("band.mid").loadFileAsData (song));
    const juce::File cut = folder.File ("cut.mid");
    cut.replaceWithData (song.getData(), song.getSize() - 20);

    for (const auto& file : { text, cut, folder.File ("missing.mid") })
    {
        SCOPED_TRACE (file.getFileName());
        ImportJob job;
        const ImportResult r = Midi2GCode (file).Convert (job);
        EXPECT_TRUE (r.IsFailed());
        EXPECT_FALSE (job.HasBegun()) << "the loaded program stays as it was";
    }

    int reports = 0;
    ImportJob cancelled ([&reports] (double) { ++reports; return false; });
    EXPECT_TRUE (Midi2GCode (Fixture ("band.mid")).Convert (cancelled).IsCancelled());
    EXPECT_EQ (reports, 1);
    EXPECT_EQ (cancelled.GetOutput().GetLineCount(), 3) << "nothing after the program lines";
}

TEST (Midi2GCode, TheFormatTableAndTheToolTakeMidiFiles)
{
    const ImportFormat* midi = ImportFormats::FindByName ("midi");
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (ImportFormats::FindForFile (juce::File ("/tmp/song.MID")), midi);
    EXPECT_EQ (ImportFormats::FindForFile (juce::File ("/tmp/song.midi")), midi);

    const auto r = CorvantixTest::RunTool (
        { CorvantixTest::BuiltTool ("gcode-import").getFullPathName(), Fixture ("band.mid").getFullPathName() }, false);
    ASSERT_TRUE (r.finished);
    EXPECT_EQ (r.exitCode, 0u);
    EXPECT_EQ (r.output, Fixture ("band.gcode").loadFileAsString());
}
