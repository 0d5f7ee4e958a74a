// The sound output and the MIDI devices with the machine's own backends, as
// the start-up task opens them: on a machine without a sound card or a MIDI
// port (CI) everything opens, answers and closes without an error or a hang.
// No tone is made audible.
#include "SoundFixture.h"
#include "../../expression/builtins/TestDeviceServices.h"
#include "devices/midi/MidiInDeviceCls.h"
#include "devices/midi/MidiOutDeviceCls.h"
#include "expression/Evaluator.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

TEST (SoundAndMidiStartup, OpensAnswersAndClosesWithTheMachinesDevices)
{
    auto settings = std::make_unique<SettingsStruct>();
    SettingsText::Set (settings->midiIn, "Corvantix test: no such MIDI input");
    SettingsText::Set (settings->midiOut, "Corvantix test: no such MIDI output");

    SoundCls sound;
    MidiInDeviceCls midiIn (&sound.GetDeviceManager(), *settings);
    MidiOutDeviceCls midiOut (&sound.GetDeviceManager(), *settings);

    // The start-up task's order.
    sound.Initialize();
    midiIn.Reopen();
    midiOut.Reopen();

    SoundTest::TestDeviceServices services;
    services.sound = &sound;
    services.midiIn = &midiIn;
    services.midiOut = &midiOut;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetDeviceServices (&services);

    double value = -1;
    std::string error;
    ASSERT_TRUE (evaluator.Execute ("beep(440, 0, 20)", value, error)) << error;
    EXPECT_EQ (value, 440);
    ASSERT_TRUE (evaluator.Execute ("sound_play(0)", value, error)) << error;
    EXPECT_EQ (value, 1);
    ASSERT_TRUE (evaluator.Execute ("sound_isplaying(0)", value, error)) << error;
    EXPECT_EQ (value, 0);
    ASSERT_TRUE (evaluator.Execute ("midi_noteOn(1, 60, 0.8)", value, error)) << error;
    EXPECT_EQ (value, 0);
    ASSERT_TRUE (evaluator.Execute ("midiin_note(60)", value, error)) << error;
    EXPECT_EQ (value, 0);
    EXPECT_TRUE (SoundTest::WaitUntil ([&] { return ! sound.GetTone().IsSounding(); }));

    // The periodic refresh, then shut-down in the global object's order.
    midiIn.UpdateDeviceList (false);
    midiOut.UpdateDeviceList (false);
    midiIn.CloseAll();
    midiOut.CloseAll();
    sound.Shutdown();
}
