// beep, siren, the sound_ built-ins and the camera built-ins through the
// evaluator, with a sound output and sound files below a profile folder.
#include "SoundFixture.h"
#include "../../expression/builtins/TestDeviceServices.h"
#include "WavFiles.h"
#include "expression/Evaluator.h"
#include "support/ScopedAppServices.h"
#include "support/TempFolder.h"

using namespace SoundTest;

namespace
{
// Ties the fixture's sound output to an evaluator. The constructor only passes pointers on; the
// output is not initialized until a test calls Open, with or without a device.
class SoundBuiltIns : public SoundFixture
{
protected:
    SoundBuiltIns()
    {
        services.sound = &sound;
        evaluator.SetDeviceServices (&services);
    }

    double Eval (const std::string& text) { return SoundTest::EvalOk (evaluator, text); }

    /** The log lines that mention sound_load. */
    std::vector<std::string> SoundLog (const CorvantixTest::ScopedAppServices& app)
    {
        std::vector<std::string> lines;
        for (const auto& line : app.Lines())
            if (line.startsWith ("sound_load"))
                lines.push_back (line.toStdString());
        return lines;
    }

    // Declared before the evaluator, which holds a pointer to it, so the evaluator is destroyed
    // first.
    TestDeviceServices services;
    Corvantix::ExpressionUtils::Evaluator evaluator;
};
}

TEST_F (SoundBuiltIns, SlotsLoadFilesBelowTheProfileFolderOnly)
{
    CorvantixTest::TempFolder profile;
    CorvantixTest::ScopedAppServices app (profile.Folder());
    ASSERT_TRUE (WriteWav (profile.File ("a.wav"), 4800, [] (int i) { return float (i % 100) / 200.0f + 0.1f; }));
    ASSERT_TRUE (profile.File ("sub").createDirectory());
    ASSERT_TRUE (WriteWav (profile.File ("sub/b.wav"), 4800, [] (int) { return 0.25f; }));
    ASSERT_TRUE (profile.File ("notes.txt").replaceWithText ("not a sound"));
    // A device is there, but no test step renders a block. A started sound therefore never reaches
    // its end, and sound_isplaying stays 1 until something stops it.
    Open();

    struct Case { std::string expression; double value; };
    // The rows run in order on the same slots, and each relies on the state the earlier ones left.
    // Slots are 0 to 7 after rounding, so 1.4 means slot 1. Where a row has two calls, its value
    // is that of the second. Playing an empty slot still returns 1; only a slot out of range
    // returns 0.
    const Case cases[] = {
        { "sound_load(8, 'a.wav')", 0 },
        { "sound_load(-1, 'a.wav')", 0 },
        { "sound_load(nan(), 'a.wav')", 1 },          // NaN rounds to slot 0
        { "sound_play(0); sound_isplaying(0)", 1 },
        { "sound_load(0, 'missing.wav')", 0 },         // slot 0 keeps its sound
        { "sound_play(0); sound_isplaying(0)", 1 },
        { "sound_load(0, 'notes.txt')", 0 },           // and now it is empty
        { "sound_play(0)", 1 },
        { "sound_isplaying(0)", 0 },
        { "sound_load(1.4, 'sub/b.wav')", 1 },
        { "sound_load(1, '../a.wav')", 0 },            // refused: slot 1 keeps b.wav
        { "sound_load(1, '" + profile.File ("a.wav").getFullPathName().toStdString() + "')", 0 },
        { "sound_play(1); sound_isplaying(1)", 1 },
        { "sound_stop(1)", 1 },
        { "sound_isplaying(1)", 0 },
        { "sound_unload(1)", 1 },
        { "sound_play(1); sound_isplaying(1)", 0 },
        { "sound_play(3)", 1 },                        // an empty slot
        { "sound_isplaying(3)", 0 },
        { "sound_play(8)", 0 },
        { "sound_stop(-1)", 0 },
        { "sound_unload(99)", 0 },
        { "sound_isplaying(8)", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Eval (c.expression), c.value) << c.expression;

    const auto log = SoundLog (app);
    // Four of the failed loads leave a line, in the order of the rows. Those for slots 8 and -1
    // return 0 without one.
    ASSERT_EQ (log.size(), 4u);
    EXPECT_EQ (log[0], "sound_load: sound file 'missing.wav' does not exist");
    EXPECT_EQ (log[1], "sound_load: sound file 'notes.txt' cannot be read");
    EXPECT_EQ (log[2], "sound_load: File name '../a.wav' must be relative to the profile folder");
    // The full path depends on the temporary folder, so only the fixed part of the message is
    // compared.
    EXPECT_NE (log[3].find ("must be relative to the profile folder"), std::string::npos);
}

TEST_F (SoundBuiltIns, WithoutAProfileFolderNoSoundFileLoads)
{
    CorvantixTest::ScopedAppServices app;
    Open();
    EXPECT_EQ (Eval ("sound_load(0, 'a.wav')"), 0);
    ASSERT_EQ (SoundLog (app).size(), 1u);
    EXPECT_EQ (SoundLog (app)[0], "sound_load: No profile folder");
}

TEST_F (SoundBuiltIns, BeepAndSirenStartEndAndReturnTheirFrequency)
{
    // Without a device no block is rendered, so the tones below have to end without the help of an
    // audio callback.
    Open (false);
    AudioSoundCls& tone = sound.GetTone();

    EXPECT_EQ (Eval ("beep(880, 50, 0)"), 880);
    EXPECT_TRUE (tone.IsSounding()) << "duration 0: until the next call";
    // Ends the endless tone and starts none, since its own duration is 0 as well. The end may come
    // a little after the call returns, hence the wait.
    EXPECT_EQ (Eval ("beep(0, 0, 0)"), 0);
    EXPECT_TRUE (WaitUntil ([&] { return ! tone.IsSounding(); })) << "a call of duration 0 only ends it";

    EXPECT_EQ (Eval ("beep(440, 50, -5)"), 440);
    EXPECT_TRUE (tone.IsSounding()) << "a negative duration rounds to 0";
    EXPECT_EQ (Eval ("siren(500, 100, 30)"), 500);
    EXPECT_TRUE (tone.IsSounding()) << "the siren replaced the beep";
    // The beep had no end of its own. Were it still sounding beside the siren, this wait would run
    // into its limit and fail.
    EXPECT_TRUE (WaitUntil ([&] { return ! tone.IsSounding(); })) << "and ends after its 30 ms";
}

TEST_F (SoundBuiltIns, CameraBuiltInsAnswerNoFrameWhileTheOtherDevicesAreThere)
{
    // The fixture hands over only a sound output. The camera calls must still evaluate without an
    // error and give plain values.
    EXPECT_EQ (Eval ("cam_grab()"), 0);
    EXPECT_EQ (Eval ("cam_color(10.4, -2.5)"), 0) << "transparent black";
    // Fractions, a negative size and a number far beyond the range of an int are accepted as
    // arguments.
    EXPECT_EQ (Eval ("cam_rect(1.5, 2.49, -3.5, 1e12)"), 1);
}
