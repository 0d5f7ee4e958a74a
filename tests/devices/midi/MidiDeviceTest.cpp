// The MIDI devices over test ports: which device opens for the settings,
// when the list is read again, sending to every open output, and what the
// input records and logs of each kind of message.
#include "FakeMidiPorts.h"
#include "devices/midi/MidiInDeviceCls.h"
#include "devices/midi/MidiOutDeviceCls.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"
#include "support/ScopedAppServices.h"

#include <gtest/gtest.h>

using namespace MidiTest;

namespace
{
juce::MidiDeviceInfo Device (const char* name, const char* identifier) { return { name, identifier }; }

// The test and the device under test meet in the log: every FakeMidiPorts made here writes to the
// same one, so a test can set up the system's devices and read back the opened ports after giving
// its ports away.
class MidiDevices : public ::testing::Test
{
protected:
    MidiDevices() : settings (std::make_unique<SettingsStruct>()), log (std::make_shared<PortLog>()) {}

    // The device takes ownership of the ports it is given, so each device needs a call of its own.
    // The shared log outlives them.
    std::unique_ptr<MidiPorts> Ports() { return std::make_unique<FakeMidiPorts> (log); }

    std::unique_ptr<SettingsStruct> settings;
    std::shared_ptr<PortLog> log;
};
}

TEST_F (MidiDevices, OnlyOutputsNamedByTheSettingOpenAndEachGetsTheMessage)
{
    // Two devices carry the same name but different identifiers. The setting holds a name, so both
    // "Synth" entries must open, and the log tells them apart by identifier.
    log->outputs = { Device ("Synth", "s1"), Device ("Other", "o1"), Device ("Synth", "s2") };
    SettingsText::Set (settings->midiOut, "Synth");
    MidiOutDeviceCls out (nullptr, *settings, Ports());
    // Send returns the number of outputs that got the message, so 0 means it went nowhere.
    EXPECT_EQ (out.Send (juce::MidiMessage::noteOn (1, 60, 0.5f)), 0) << "nothing opens before the first update";

    out.Reopen();
    EXPECT_EQ (log->opened, (std::vector<juce::String> { "s1", "s2" }));
    // The list holds every device of the system, not just the open ones: three are listed while
    // two are open. Valid indices are 0 to 2, and one outside gives an empty name.
    ASSERT_EQ (out.GetDeviceCount(), 3);
    EXPECT_EQ (out.GetDeviceName (1), "Other");
    EXPECT_EQ (out.GetDeviceName (3), "");
    EXPECT_EQ (out.GetDeviceName (-1), "");

    EXPECT_EQ (out.Send (juce::MidiMessage::programChange (2, 5)), 2);
    // Send has run twice by now, but the note-on from before the first update reached no port, so
    // exactly the two copies of the program change are recorded.
    const auto sent = log->TakeSent();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].identifier, "s1");
    EXPECT_EQ (sent[1].identifier, "s2");
    EXPECT_TRUE (sent[1].message.isProgramChange());
}

TEST_F (MidiDevices, WithoutTheNamedDeviceNothingIsSent)
{
    struct Case { const char* setting; juce::StringArray refusing; };
    // Four ways to end up with no open output: a name that is not listed, a name in the wrong case
    // (matching is case-sensitive), an empty setting, and a listed device that refuses to open. In
    // each the device stays in the list, so the count is 1 while Send returns 0.
    for (const Case& c : { Case { "Missing", {} }, Case { "synth", {} }, Case { "", {} }, Case { "Synth", { "s1" } } })
    {
        SCOPED_TRACE (c.setting);
        log->outputs = { Device ("Synth", "s1") };
        log->refusing = c.refusing;
        SettingsText::Set (settings->midiOut, c.setting);
        // A new device for each case, so no port or list is carried over from the case before.
        MidiOutDeviceCls out (nullptr, *settings, Ports());
        out.Reopen();
        EXPECT_EQ (out.GetDeviceCount(), 1);
        EXPECT_EQ (out.Send (juce::MidiMessage::noteOn (1, 60, 0.5f)), 0);
    }
}

TEST_F (MidiDevices, TheListIsReadAgainWhenItChangesOrByForce)
{
    log->outputs = { Device ("A", "a"), Device ("Synth", "s") };
    SettingsText::Set (settings->midiOut, "Synth");
    MidiOutDeviceCls out (nullptr, *settings, Ports());
    // An unforced update opens ports only when the list differs from the one already held. Here
    // that one is still empty, so the two names count as a change.
    out.UpdateDeviceList (false);
    ASSERT_EQ (log->opened.size(), 1u);

    // The same names: nothing happens, not even for a changed setting.
    SettingsText::Set (settings->midiOut, "A");
    out.UpdateDeviceList (false);
    EXPECT_EQ (log->opened.size(), 1u);
    EXPECT_EQ (log->OpenCount ("s"), 1);

    // A forced update applies the setting.
    out.Reopen();
    // The log's opened list keeps growing, while OpenCount tells how many ports are open now: it
    // drops back to 0 for "s" when the update closes it.
    EXPECT_EQ (log->OpenCount ("s"), 0);
    EXPECT_EQ (log->OpenCount ("a"), 1);

    // A device plugged in: listed in the system's order, the named one open again.
    log->outputs = { Device ("B", "b"), Device ("A", "a"), Device ("Synth", "s") };
    // The setting still names "A". A count of 1 for "a" afterwards shows that the old port was
    // closed before the new one opened, otherwise it would be 2.
    out.UpdateDeviceList (false);
    EXPECT_EQ (out.GetDeviceCount(), 3);
    EXPECT_EQ (out.GetDeviceName (0), "B");
    EXPECT_EQ (log->OpenCount ("a"), 1);
    EXPECT_EQ (out.Send (juce::MidiMessage::noteOff (1, 60)), 1);

    // The named device unplugged: its port is closed, its entry gone.
    log->outputs = { Device ("B", "b") };
    out.UpdateDeviceList (false);
    EXPECT_EQ (out.GetDeviceCount(), 1);
    EXPECT_EQ (log->OpenCount ("a"), 0);
    EXPECT_EQ (out.Send (juce::MidiMessage::noteOff (1, 60)), 0);
}

TEST_F (MidiDevices, AnInputOpensOnlyWhenNamedAndClosingKeepsTheList)
{
    log->inputs = { Device ("Keys", "k"), Device ("Pads", "p") };
    MidiInDeviceCls in (nullptr, *settings, Ports());
    in.Reopen();
    EXPECT_TRUE (log->opened.empty()) << "an empty \"midiIn\" opens nothing";
    // The list is filled even when no input opens, so the names can be offered for choice.
    EXPECT_EQ (in.GetDeviceCount(), 2);

    SettingsText::Set (settings->midiIn, "Pads");
    in.Reopen();
    EXPECT_EQ (log->opened, (std::vector<juce::String> { "p" }));
    // The input registers itself as the callback of its port, so incoming messages arrive at its
    // handleIncomingMidiMessage.
    EXPECT_EQ (log->callbacks["p"], &in);

    in.CloseAll();
    EXPECT_EQ (log->OpenCount ("p"), 0);
    EXPECT_EQ (in.GetDeviceCount(), 2);
    EXPECT_EQ (in.GetDeviceName (1), "Pads");
}

TEST_F (MidiDevices, ReceivedMessagesAreRecordedAndLogged)
{
    CorvantixTest::ScopedAppServices app;
    settings->midiInDbg = 1;
    MidiInDeviceCls in (nullptr, *settings, Ports());

    const juce::uint8 sysex[] = { 1, 2, 3 };
    struct Case { juce::MidiMessage message; const char* logged; int channel; };
    // The order matters, because all messages go to one input and later ones overwrite what
    // earlier ones recorded. Note 64 starts with velocity 90 and the next row clears it. The last
    // two kinds carry no channel, and they set the last channel to 0 instead of leaving it at 6.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (1, 60, juce::uint8 (100)),      "MIDI CH: 1 NoteOn: 60, 100", 1 },
        { juce::MidiMessage::noteOn (2, 64, juce::uint8 (90)),       "MIDI CH: 2 NoteOn: 64, 90", 2 },
        { juce::MidiMessage::noteOn (2, 64, juce::uint8 (0)),        "MIDI CH: 2 NoteOff: 64", 2 },
        { juce::MidiMessage::noteOn (3, 65, juce::uint8 (70)),       "MIDI CH: 3 NoteOn: 65, 70", 3 },
        { juce::MidiMessage::programChange (3, 5),                   "MIDI CH: 3 ProgramChange: 5", 3 },
        { juce::MidiMessage::pitchWheel (1, 8192),                   "MIDI CH: 1 PitchWheel: 8192", 1 },
        { juce::MidiMessage::aftertouchChange (1, 60, 33),           "MIDI CH: 1 Aftertouch: 33", 1 },
        { juce::MidiMessage::channelPressureChange (5, 44),          "MIDI CH: 5 ChannelPressure: 44", 5 },
        { juce::MidiMessage::controllerEvent (4, 7, 99),             "MIDI CH: 4 Controller: 7, 99", 4 },
        { juce::MidiMessage::allNotesOff (6),                        "MIDI CH: 6 Controller: 123, 0", 6 },
        { juce::MidiMessage::createSysExMessage (sysex, 3),          "MIDI CH: 0 SysEx: 3", 0 },
        { juce::MidiMessage::textMetaEvent (1, "x"),                 "MIDI CH: 0 MetaEvent: ", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logged);
        // The handler is called directly, without a port. The source may be null because the
        // result depends on the message alone.
        in.handleIncomingMidiMessage (nullptr, c.message);
        EXPECT_EQ (app.Lines().back(), c.logged);
        EXPECT_EQ (in.GetLastChannel(), c.channel);
    }
    // One line per message, no more: the check of the last line alone would miss an extra line
    // before it.
    EXPECT_EQ (app.Lines().size(), std::size (cases));

    // Still the note-on velocity: the later aftertouch of 33 on the same note does not change it.
    // Notes are looked up by number alone, whatever their channel.
    EXPECT_EQ (in.GetNoteVelocity (60), 100);
    EXPECT_EQ (in.GetNoteVelocity (64), 0) << "a note-on of velocity 0 is a note-off";
    EXPECT_EQ (in.GetNoteVelocity (65), 70) << "all notes off is only a controller";
    EXPECT_EQ (in.GetNoteVelocity (61), 0);
    EXPECT_EQ (in.GetLastProgram(), 5);
    EXPECT_EQ (in.GetControllerValue (7), 99);
    EXPECT_EQ (in.GetControllerValue (123), 0);
    // A controller that never sent anything reads as 0, just like one that sent 0.
    EXPECT_EQ (in.GetControllerValue (8), 0);

    in.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (in.GetNoteVelocity (60), 0);

    settings->midiInDbg = 0;
    // The one extra line comes from the note-off above, sent while logging was still on. This
    // message is not logged but is recorded all the same. Its value of 1 also shows that
    // controller 123 is stored like the others, which the 0 read earlier could not show.
    in.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (4, 123, 1));
    EXPECT_EQ (app.Lines().size(), std::size (cases) + 1) << "logged only while \"midiInDbg\" is on";
    EXPECT_EQ (in.GetControllerValue (123), 1);
}
