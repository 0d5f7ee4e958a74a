// The MIDI file player on a file built byte by byte here: three tracks, a
// tempo change, a track that changes instrument, note-offs written as
// note-ons of velocity 0. The event times are worked out from the ticks.
#include "devices/midi/MidiPlayerCls.h"
#include "support/TempFolder.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Seven bits per byte, highest group first, with the top bit set on all bytes but the last. The
// groups come out lowest first, so they are collected in reverse: 480 gives 0x60, then 3 with the
// top bit as 0x83, and is written 0x83 0x60. A value of 0 still gives one byte.
void AppendVarLength (Bytes& out, uint32_t value)
{
    Bytes reversed { juce::uint8 (value & 0x7f) };
    while ((value >>= 7) != 0)
        reversed.push_back (juce::uint8 ((value & 0x7f) | 0x80));
    out.insert (out.end(), reversed.rbegin(), reversed.rend());
}

// Writes the lowest bytes of the value, highest first: 480 in two bytes is 0x01 0xe0. Higher bits
// that do not fit are dropped.
void AppendBigEndian (Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back (juce::uint8 (value >> (8 * i)));
}

/** One track chunk from (delta ticks, event bytes) pairs, closed by end-of-track. */
Bytes Track (const std::vector<std::pair<uint32_t, Bytes>>& events)
{
    // The body is built first because the chunk header states its length, which includes the
    // end-of-track event.
    Bytes body;
    for (const auto& [delta, bytes] : events)
    {
        AppendVarLength (body, delta);
        body.insert (body.end(), bytes.begin(), bytes.end());
    }
    body.insert (body.end(), { 0x00, 0xff, 0x2f, 0x00 });
    Bytes chunk { 'M', 'T', 'r', 'k' };
    AppendBigEndian (chunk, uint32_t (body.size()), 4);
    chunk.insert (chunk.end(), body.begin(), body.end());
    return chunk;
}

constexpr int ticksPerQuarter = 480;

/** Format 1 at 480 ticks per quarter note. Tempo: 120 bpm, 60 bpm from tick
    960. Track 1 (channel 2): program 5, notes 60 (0-480) and 62 (480-1440),
    then program 7 at 1920 (twice) and note 64 (1920-2400). Track 2 (channel
    3): no program, note 48 (960-2400). */
Bytes SmallFile()
{
    // Header length 6, format 1, three tracks; the ticks per quarter follow. The track count must
    // match the list below.
    Bytes file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3 };
    AppendBigEndian (file, ticksPerQuarter, 2);
    // The tempo event holds microseconds per quarter note in three bytes: 500000 is 60000000 /
    // 500000 = 120 bpm, 1000000 is 60 bpm.
    const auto tempo = [] (uint32_t microsPerQuarter)
    {
        Bytes b { 0xff, 0x51, 0x03 };
        AppendBigEndian (b, microsPerQuarter, 3);
        return b;
    };
    // Each delta counts from the event before it in the same track: 0, 480, 960 and 480 add up to
    // tick 1920 for the second program change. The low half of a status byte is the channel less
    // one, so 0x91 is channel 2. Note 62 ends by a note-on of velocity 0. Program 7 is sent twice
    // to show that a repeated program starts no further record.
    const auto tracks = { Track ({ { 0, tempo (500000) }, { 960, tempo (1000000) } }),
                          Track ({ { 0, { 0xc1, 5 } },
                                   { 0, { 0x91, 60, 100 } },
                                   { 480, { 0x81, 60, 64 } },
                                   { 0, { 0x91, 62, 80 } },
                                   { 960, { 0x91, 62, 0 } },
                                   { 480, { 0xc1, 7 } },
                                   { 0, { 0xb1, 7, 100 } },
                                   { 0, { 0x91, 64, 90 } },
                                   { 0, { 0xc1, 7 } },
                                   { 480, { 0x81, 64, 0 } } }),
                          Track ({ { 960, { 0x92, 48, 70 } }, { 1440, { 0x82, 48, 0 } } }) };
    for (const auto& t : tracks)
        file.insert (file.end(), t.begin(), t.end());
    return file;
}

/** Seconds at a tick of SmallFile: half a second per quarter up to tick 960, a second after. */
double SecondsAt (int tick)
{
    const double quarters = double (tick) / ticksPerQuarter;
    // Tick 960 is two quarters, so 1.0 s have passed when the tempo changes. Tick 1440 is three
    // quarters and gives 1.0 + 1.0 = 2.0 s. At 960 itself both branches give 1.0.
    return tick <= 960 ? quarters * 0.5 : 1.0 + (quarters - 2.0);
}

juce::File Write (const CorvantixTest::TempFolder& folder, const char* name, const Bytes& bytes)
{
    const auto file = folder.File (name);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}
}

TEST (MidiPlayer, ReadsTracksPerInstrumentAndTimesWithTempoChanges)
{
    CorvantixTest::TempFolder folder;
    MidiPlayerCls player;
    ASSERT_EQ (player.Load (Write (folder, "song.mid", SmallFile())), 1);

    struct Record { int track, program, channel, notes; };
    // A track gives one record per program, so track 1 appears twice. A track without a program
    // change still gets a record, with program -1 and channel 0, even where its notes have a
    // channel, as in track 2.
    const std::vector<Record> expectedTracks { { 0, -1, 0, 0 }, { 1, 5, 2, 2 }, { 1, 7, 2, 1 }, { 2, -1, 0, 1 } };
    const auto& tracks = player.GetTracks();
    ASSERT_EQ (tracks.size(), expectedTracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (tracks[i]->trackIndex, expectedTracks[i].track);
        EXPECT_EQ (tracks[i]->program, expectedTracks[i].program);
        EXPECT_EQ (tracks[i]->channel, expectedTracks[i].channel);
        EXPECT_EQ (tracks[i]->noteCount, expectedTracks[i].notes);
    }
    EXPECT_EQ (tracks[1]->track, tracks[2]->track) << "both records stand for track 1";

    // tick, kind, note, record: in time order, and at one time track by track.
    struct Event { int tick, kind, note; size_t record; };
    const int on = MidiPlayerCls::NoteEvent::noteOn, off = MidiPlayerCls::NoteEvent::noteOff;
    // Events at one time keep the order of the file within a track, so note 60 ends before note 62
    // starts at tick 480. At tick 2400 track 1 comes before track 2. The tempo, program and
    // controller events do not appear.
    const std::vector<Event> expected {
        { 0, on, 60, 1 },
        { 480, off, 60, 1 }, { 480, on, 62, 1 },
        { 960, on, 48, 3 },
        { 1440, off, 62, 1 },
        { 1920, on, 64, 2 },
        { 2400, off, 64, 2 }, { 2400, off, 48, 3 },
    };
    // Flattens the timeline into one sequence. The pointers lead into the player's own lists, so
    // the player must not load again while they are used.
    std::vector<std::pair<double, const MidiPlayerCls::NoteEvent*>> events;
    for (const auto& [time, list] : player.GetTimeline())
        for (const auto& e : list)
            events.push_back ({ time, &e });
    ASSERT_EQ (events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "event " << i << " at tick " << expected[i].tick);
        EXPECT_NEAR (events[i].first, SecondsAt (expected[i].tick), 1e-9);
        EXPECT_EQ (events[i].second->kind, expected[i].kind);
        EXPECT_EQ (events[i].second->message->getNoteNumber(), expected[i].note);
        // Compares addresses: an event points at the very record that GetTracks returns, which is
        // how a note finds its instrument.
        EXPECT_EQ (events[i].second->trackInfo, tracks[expected[i].record].get());
    }
}

TEST (MidiPlayer, AFileThatCannotBeReadLeavesNothing)
{
    CorvantixTest::TempFolder folder;
    MidiPlayerCls player;
    // A good file goes in first, so that empty lists afterwards prove the old content was cleared
    // and not just never filled.
    ASSERT_EQ (player.Load (Write (folder, "song.mid", SmallFile())), 1);
    ASSERT_FALSE (player.GetTracks().empty());

    // The last track takes 22 bytes, so cutting 30 removes it and 8 bytes of the track before,
    // whose stated length then runs past the end of the data.
    auto truncated = SmallFile();
    truncated.resize (truncated.size() - 30);
    for (const auto& file : { Write (folder, "cut.mid", truncated), Write (folder, "text.mid", { 'h', 'i' }),
                              folder.File ("missing.mid") })
    {
        SCOPED_TRACE (file.getFileName());
        // Load returns 1 for these files too, so its result does not tell whether a file was read;
        // the empty lists do.
        EXPECT_EQ (player.Load (file), 1);
        EXPECT_TRUE (player.GetTracks().empty());
        EXPECT_TRUE (player.GetTimeline().empty());
    }
}
