// midi_noteOn, midi_noteOff, midi_ctrl, midi_prog and the midiin_ readers
// through the evaluator: the bytes that reach a test output, the number of
// outputs reached, and what the input recorded.
#include "FakeMidiPorts.h"
#include "../../expression/builtins/TestDeviceServices.h"
#include "devices/midi/MidiInDeviceCls.h"
#include "devices/midi/MidiOutDeviceCls.h"
#include "expression/Evaluator.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

using namespace MidiTest;

namespace
{
class MidiBuiltIns : public ::testing::Test
{
protected:
    MidiBuiltIns() : settings (std::make_unique<SettingsStruct>()), log (std::make_shared<PortLog>())
    {
        // Outputs are chosen by this name and not by identifier, so test devices have to be called
        // "Synth" to be reached.
        SettingsText::Set (settings->midiOut, "Synth");
        evaluator.SetDeviceServices (&services);
    }

    double Eval (const std::string& text) { return SoundTest::EvalOk (evaluator, text); }

    // Widens the raw bytes to int, so that they compare with the plain lists and print as numbers
    // when a check fails.
    static std::vector<int> Bytes (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    std::unique_ptr<SettingsStruct> settings;
    std::shared_ptr<PortLog> log;
    // Declared before the evaluator, which is given a pointer to it, and so destroyed after it.
    SoundTest::TestDeviceServices services;
    Corvantix::ExpressionUtils::Evaluator evaluator;
};
}

TEST_F (MidiBuiltIns, MessagesReachTheOpenOutputAsTheFrameworkBuildsThem)
{
    log->outputs = { juce::MidiDeviceInfo ("Synth", "s") };
    MidiOutDeviceCls out (nullptr, *settings, std::make_unique<FakeMidiPorts> (log));
    // Opens the outputs the settings name; until then a message reaches none.
    out.Reopen();
    services.midiOut = &out;

    struct Case { const char* expression; std::vector<int> bytes; };
    // The status byte is the command plus the channel less one, with channels held to 1 to 16, so
    // 17 gives 0xcf. Velocity is scaled by 127 and rounded: 0.8 gives 101.6 and then 102, 0.5
    // gives 63.5 and then 64. Note and program numbers keep their low seven bits: 200 becomes 72
    // and 130 becomes 2. A velocity of nan() is sent as 0.
    const Case cases[] = {
        { "midi_noteOn(1, 60, 0.8)",         { 0x90, 60, 102 } },
        { "midi_noteOn(16, 61.5, 1)",        { 0x9f, 62, 127 } },
        { "midi_noteOn(0, 60, 2)",           { 0x90, 60, 127 } },   // out of range: the framework limits
        { "midi_noteOn(-1e300, 200, -1)",    { 0x90, 72, 0 } },
        { "midi_noteOn(1e300, 60, 1e300)",   { 0x9f, 60, 127 } },
        { "midi_noteOn(1, 60, nan())",       { 0x90, 60, 0 } },
        { "midi_noteOff(2, 60)",             { 0x81, 60, 0 } },
        { "midi_noteOff(2, 60, 0.5)",        { 0x81, 60, 64 } },
        { "midi_noteOff(2, 60, 0.5, 9)",     { 0x81, 60, 0 } },     // four arguments: velocity 0
        { "midi_ctrl(3, 7, 100, 'x')",       { 0xb2, 7, 100 } },
        { "midi_ctrl(3, 123, 0)",            { 0xb2, 123, 0 } },
        { "midi_prog(4, 5)",                 { 0xc3, 5 } },
        { "midi_prog(17, 130, 'x')",         { 0xcf, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        // The counter is in milliseconds and the stamps in seconds, hence the factor. Taking it
        // before and after brackets the stamp without a tolerance.
        const double before = juce::Time::getMillisecondCounterHiRes() * 0.001;
        EXPECT_EQ (Eval (c.expression), 1) << "one output reached";
        const double after = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const auto sent = log->TakeSent();
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (Bytes (sent[0].message), c.bytes);
        EXPECT_GE (sent[0].message.getTimeStamp(), before) << "stamped in seconds when sent";
        EXPECT_LE (sent[0].message.getTimeStamp(), after);
    }
}

TEST_F (MidiBuiltIns, TheResultCountsTheOutputsReached)
{
    // Two devices with one name but different identifiers: both match the setting, so one call
    // sends two messages.
    log->outputs = { juce::MidiDeviceInfo ("Synth", "s1"), juce::MidiDeviceInfo ("Synth", "s2") };
    MidiOutDeviceCls out (nullptr, *settings, std::make_unique<FakeMidiPorts> (log));
    services.midiOut = &out;
    EXPECT_EQ (Eval ("midi_prog(1, 5)"), 0) << "before the list is read";
    out.Reopen();
    EXPECT_EQ (Eval ("midi_prog(1, 5)"), 2);
    EXPECT_EQ (log->TakeSent().size(), 2u);
}

TEST_F (MidiBuiltIns, InputReadersGiveWhatArrivedLast)
{
    MidiInDeviceCls in (nullptr, *settings, std::make_unique<FakeMidiPorts> (log));
    services.midiIn = &in;

    EXPECT_EQ (Eval ("midiin_note(60)"), 0) << "before any note";
    // Messages are handed straight to the receiver, with no source and no open port, as the
    // readers depend only on what was received.
    in.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (3, 60, juce::uint8 (100)));
    EXPECT_EQ (Eval ("midiin_note(60)"), 100);
    EXPECT_EQ (Eval ("midiin_note(59.6, 'any')"), 100) << "the note number rounds";
    EXPECT_EQ (Eval ("midiin_channel()"), 3);

    in.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (2, 7, 55));
    in.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (4, 9));
    // Notes, controllers and programs are remembered apart, so the later program change leaves
    // controller 7 at 55. The channel is shared: it follows the latest message, from 3 to 4.
    EXPECT_EQ (Eval ("midiin_ctrl(7)"), 55);
    EXPECT_EQ (Eval ("midiin_ctrl(8)"), 0);
    EXPECT_EQ (Eval ("midiin_prog()"), 9);
    EXPECT_EQ (Eval ("midiin_channel(1, 2, 3)"), 4);

    // The note-off clears the stored velocity, so 0 means either not held or not yet played.
    in.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (3, 60));
    EXPECT_EQ (Eval ("midiin_note(60)"), 0) << "after its note-off";
}
