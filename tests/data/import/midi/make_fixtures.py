#!/usr/bin/python3
"""Writes the MIDI fixtures of the MIDI import tests with mido (python3-mido).

    /usr/bin/python3 make_fixtures.py        (in this folder; Debian's python3)

Beside each NAME.mid it writes NAME.events, mido's reading of the file: one
note event a line, "TIME on|off CHANNEL NOTE VELOCITY", the time in seconds
with the tempo map applied, the channel counted from 1 and a note-on of
velocity 0 written as off; the events in order of time, then of track, then
of their place in the track. The files are committed, so the tests need no mido. Each file is small and
plays for at most a few seconds, so that the programs made from them also run
on the simulator in the tests.
"""

import mido

TICKS = 480  # per beat; at the default tempo (120 bpm) a beat is 0.5 s


def save(name, tracks, ticks=TICKS, file_type=1):
    song = mido.MidiFile(type=file_type, ticks_per_beat=ticks)
    for messages in tracks:
        track = mido.MidiTrack()
        track.extend(messages)
        song.tracks.append(track)
    song.save(name)
    write_events(name)


def write_events(name):
    song = mido.MidiFile(name)
    tempo_map = []  # (tick, tempo) from every track, as a type 1 file keeps it in the first
    for track in song.tracks:
        tick = 0
        for message in track:
            tick += message.time
            if message.type == 'set_tempo':
                tempo_map.append((tick, message.tempo))
    tempo_map.sort(key=lambda entry: entry[0])

    def seconds(tick):
        time, last_tick, tempo = 0.0, 0, 500000
        for change_tick, change_tempo in tempo_map:
            if change_tick >= tick:
                break
            time += mido.tick2second(change_tick - last_tick, song.ticks_per_beat, tempo)
            last_tick, tempo = change_tick, change_tempo
        return time + mido.tick2second(tick - last_tick, song.ticks_per_beat, tempo)

    events = []
    for track_index, track in enumerate(song.tracks):
        tick = 0
        for place, message in enumerate(track):
            tick += message.time
            if message.type not in ('note_on', 'note_off'):
                continue
            kind = 'on' if message.type == 'note_on' and message.velocity > 0 else 'off'
            events.append((seconds(tick), track_index, place, kind, message.channel + 1, message.note, message.velocity))
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    with open(name[:-4] + '.events', 'w') as out:
        for time, _, _, kind, channel, note, velocity in events:
            out.write('%.6f %s %d %d %d\n' % (time, kind, channel, note, velocity))


def main():
    # One piano note on channel 1 (mido counts channels from 0), from 0.5 s to 1.0 s.
    save('one_note.mid', [[
        mido.Message('program_change', program=0, channel=0, time=0),
        mido.Message('note_on', note=60, velocity=100, channel=0, time=TICKS),
        mido.Message('note_off', note=60, velocity=0, channel=0, time=TICKS),
    ]], file_type=0)

    # Four tracks: a tempo map, a melody that never names its instrument
    # (its notes must still play), a bass with a program change, a drum
    # track on channel 10 with a program change; a note-on of velocity 0 ends
    # a note.
    tempo = [mido.MetaMessage('set_tempo', tempo=400000, time=0)]  # 150 bpm: a beat is 0.4 s
    melody = [
        mido.Message('note_on', note=64, velocity=90, channel=1, time=0),
        mido.Message('note_on', note=64, velocity=0, channel=1, time=TICKS // 2),
        mido.Message('note_on', note=67, velocity=90, channel=1, time=0),
        mido.Message('note_off', note=67, velocity=0, channel=1, time=TICKS // 2),
    ]
    bass = [
        mido.Message('program_change', program=33, channel=2, time=0),
        mido.Message('note_on', note=40, velocity=127, channel=2, time=0),
        mido.Message('note_off', note=40, velocity=0, channel=2, time=TICKS),
    ]
    drums = [
        mido.Message('program_change', program=0, channel=9, time=0),
        mido.Message('note_on', note=36, velocity=110, channel=9, time=TICKS // 4),
        mido.Message('note_off', note=36, velocity=0, channel=9, time=TICKS // 4),
    ]
    save('band.mid', [tempo, melody, bass, drums])

    # Events 0.05 ms apart (at 120 bpm and 10000 ticks a beat a tick is
    # 0.05 ms): no sleep between them, the gap goes into the next sleep.
    save('close_events.mid', [[
        mido.Message('program_change', program=24, channel=0, time=0),
        mido.Message('note_on', note=60, velocity=64, channel=0, time=10000),
        mido.Message('note_on', note=64, velocity=64, channel=0, time=1),
        mido.Message('note_off', note=60, velocity=0, channel=0, time=10000),
        mido.Message('note_off', note=64, velocity=0, channel=0, time=0),
    ]], ticks=10000, file_type=0)

    # Notes of 0.5 s with rests of 1.5 s: every sleep lasts 0.5 s or 1.5 s,
    # so the sixth (at 6 s) crosses 5 s and a G09 follows it.
    long_rests = [mido.Message('program_change', program=73, channel=3, time=0)]
    for i in range(4):
        long_rests.append(mido.Message('note_on', note=72 + i, velocity=80, channel=3, time=TICKS * 3 if i else 0))
        long_rests.append(mido.Message('note_off', note=72 + i, velocity=0, channel=3, time=TICKS))
    save('long_rests.mid', [long_rests], file_type=0)


if __name__ == '__main__':
    main()
