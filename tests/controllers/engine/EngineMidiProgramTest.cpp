// A program made by the MIDI import (tests/data/import/midi/band.gcode, which
// the import's own test checks against the converter) played on the
// simulator: its notes reach the MIDI output in the order and on the
// channels mido read them from band.mid, and the run ends once. The output
// records what the evaluator hands it; the devices' own tests cover the ports.
#include "EngineTestSupport.h"

#include "../../expression/builtins/TestDeviceServices.h"
#include "expression/MidiOutput.h"
#include "support/TestPaths.h"

#include <mutex>

using namespace EngineTest;

namespace
{
/** A MIDI output that keeps what the engine's thread sends it. */
struct RecordingMidiOut final : Corvantix::ExpressionUtils::MidiOutput
{
    int Send (const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        sent.push_back (message);
        return 1;
    }
    std::vector<juce::MidiMessage> Take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::move (sent);
    }
    std::mutex lock;
    std::vector<juce::MidiMessage> sent;
};
}

TEST_F (Engine, AProgramOfTheMidiImportPlaysItsNotesOnTheSimulator)
{
    const juce::File data = juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("tests/data/import/midi");
    RecordingMidiOut out;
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
    for (const auto& m : out.Take())
    {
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
