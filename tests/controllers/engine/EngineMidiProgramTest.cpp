// A program made by the MIDI import (tests/data/import/midi/band.gcode, which
// the import's own test checks against the converter) played on the
// simulator: its notes reach the MIDI output in the order and on the
// channels mido read them from band.mid, and the run ends once.
#include "EngineTestSupport.h"

#include "../../devices/midi/FakeMidiPorts.h"
#include "../../expression/builtins/TestDeviceServices.h"
#include "devices/midi/MidiOutDeviceCls.h"
#include "settings/SettingsText.h"
#include "support/TestPaths.h"

using namespace EngineTest;

TEST_F (Engine, AProgramOfTheMidiImportPlaysItsNotesOnTheSimulator)
{
    const juce::File data = juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("tests/data/import/midi");
    auto log = std::make_shared<MidiTest::PortLog>();
    log->outputs = { juce::MidiDeviceInfo ("Synth", "s") };
    auto settings = std::make_unique<SettingsStruct> (MySettings);
    SettingsText::Set (settings->midiOut, "Synth");
    MidiOutDeviceCls out (nullptr, *settings, std::make_unique<MidiTest::FakeMidiPorts> (log));
    out.Reopen();
    SoundTest::TestDeviceServices services;
    services.midiOut = &out;
    evaluator.SetDeviceServices (&services);

    Start();
    Load (data.getChildFile ("band.gcode").loadFileAsString().toStdString());
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 60000));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_FALSE (dialogs.IsAlertOpen());

    // The two program changes first, then every note as mido read it.
    std::vector<std::string> expected = { "program 3 33", "program 10 0" };
    for (const auto& line : juce::StringArray::fromLines (data.getChildFile ("band.events").loadFileAsString().trimEnd()))
    {
        const auto f = juce::StringArray::fromTokens (line, " ", "");
        expected.push_back ((f[1] == "on" ? "on " : "off ") + f[2].toStdString() + " " + f[3].toStdString());
    }
    std::vector<std::string> sent;
    for (const auto& s : log->TakeSent())
    {
        const auto& m = s.message;
        if (m.isProgramChange())
            sent.push_back ("program " + std::to_string (m.getChannel()) + " " + std::to_string (m.getProgramChangeNumber()));
        else if (m.isNoteOn())
            sent.push_back ("on " + std::to_string (m.getChannel()) + " " + std::to_string (m.getNoteNumber()));
        else if (m.isNoteOff())
            sent.push_back ("off " + std::to_string (m.getChannel()) + " " + std::to_string (m.getNoteNumber()));
    }
    EXPECT_EQ (sent, expected);
    evaluator.SetDeviceServices (nullptr);
}
