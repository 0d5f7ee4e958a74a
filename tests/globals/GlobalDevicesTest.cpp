// The system's sound and MIDI devices as the built-ins reach them: nothing
// before the device task opens them, working devices (or silence without a
// sound card) after it, and none again after shut-down.
#include "expression/Evaluator.h"
#include "globals/GlobalDevices.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

TEST (GlobalDevices, OpenedByTheDeviceTaskAndGoneAfterShutdown)
{
    auto settings = std::make_unique<SettingsStruct>();
    SettingsText::Set (settings->midiIn, "Corvantix test: no such MIDI input");
    SettingsText::Set (settings->midiOut, "Corvantix test: no such MIDI output");
    GlobalDevices devices (*settings);
    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetDeviceServices (&devices);

    double value = -1;
    std::string error;
    EXPECT_EQ (devices.GetSound(), nullptr);
    ASSERT_TRUE (evaluator.Execute ("sound_play(0)", value, error)) << error;
    EXPECT_EQ (value, 0) << "no sound output before the device task";

    devices.Open();
    ASSERT_NE (devices.GetSound(), nullptr);
    ASSERT_NE (devices.GetMidiIn(), nullptr);
    ASSERT_TRUE (evaluator.Execute ("sound_play(0)", value, error)) << error;
    EXPECT_EQ (value, 1);
    devices.Open();   // a second application of the settings reopens MIDI only
    devices.RescanMidi();

    devices.Close();
    EXPECT_EQ (devices.GetSound(), nullptr);
    EXPECT_EQ (devices.GetMidiOut(), nullptr);
    ASSERT_TRUE (evaluator.Execute ("sound_play(0)", value, error)) << error;
    EXPECT_EQ (value, 0);
}
