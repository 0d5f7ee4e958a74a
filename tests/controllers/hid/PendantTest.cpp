/*
 * Feeds hand-built HID input reports to the handwheel pendant driver and checks what it asks of
 * its host and what it writes to its display. A test queues a report on the fake wheel interface,
 * moves a simulated clock forward and runs one Update pass; the driver then calls back into a
 * recording host. Overrides live in one SettingsStruct shared by host, driver and test, so a test
 * can preset them and read the outcome. Expectations build on the reports sent earlier in the same
 * test, so the order of the reports matters.
 */
#include "controllers/hid/HidManager.h"
#include "controllers/hid/HidMpg_HB04B.h"
#include "settings/SettingsStruct.h"
#include "FakeHidBackend.h"
#include "support/RecordingAppServices.h"
#include "text/FakeCommandTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using CorvantixTest::FakeHidBackend;
using CorvantixTest::FakeHidInterface;

namespace
{
/** Records what the pendant asks of the system, as one line of text per call. */
class RecordingPendantHost final : public PendantHost
{
public:
    // Keeps a reference, not a copy: the override methods below must change the very settings the
    // driver was given, so the struct has to outlive the host.
    explicit RecordingPendantHost (SettingsStruct& s) : settings (s) {}

    void SetMpgState (uint16_t key, uint8_t axis, uint8_t mode, int8_t delta, int32_t value, int8_t axisNum) override
    {
        // The braces fill State by position, so the members of State and this list must keep the
        // same order. Only the latest call is kept.
        state = { key, axis, mode, delta, value, axisNum };
    }
    void SetMpgVelocity (double v) override { velocity = v; }
    POSITION GetMotorUnitsPosition() override { return machine; }
    POSITION GetWorkUnitsPosition() override { return work; }
    double GetSpeed() override { return speed; }
    double GetSpindle() override { return spindle; }
    void EmergencyStop() override { calls.push_back ("estop"); }
    void RunSafetyCommand (int id) override { calls.push_back ("safety " + std::to_string (id)); }
    bool IsUIReady() override { return uiReady; }
    void RunCommandAndWait (int id) override { calls.push_back ("cmd " + std::to_string (id)); }
    bool IsDialogShown() override { return dialog; }
    void AnswerDialog (bool ok) override { calls.push_back (ok ? "dialog ok" : "dialog cancel"); }
    void OverrideIncrease (Override which, double delta) override
    {
        // Whatever is neither feed nor traverse goes to the spindle. The reference makes the
        // addition land in the settings themselves, and no range is enforced here: 1.0 plus 0.1
        // simply gives 1.1.
        double& v = which == Override::feed ? settings.speedFeedOverride
                                            : (which == Override::traverse ? settings.speedTraverseOverride
                                                                           : settings.speedSpindleOverride);
        v += delta;
    }
    void OverrideReset (Override which) override
    {
        (which == Override::feed ? settings.speedFeedOverride
                                 : (which == Override::traverse ? settings.speedTraverseOverride
                                                                : settings.speedSpindleOverride)) = 1.0;
    }
    void OverrideEnsureVisible (bool) override {}
    void RunPythonScript (const juce::String& s, bool thread) override
    {
        calls.push_back ((thread ? "pythr " : "py ") + s.toStdString());
    }
    bool ExecuteExpression (const std::string& text, double& value) override
    {
        // Each expression succeeds with 2.5, whatever its text. The fraction lets the key table
        // test see how the driver turns such a result into the integer argument of a plugin call.
        calls.push_back ("expr " + text);
        value = 2.5;
        return true;
    }
    bool CallPluginFunction (const juce::String& plugin, const juce::String& f, int32_t arg) override
    {
        calls.push_back ("plugin " + plugin.toStdString() + " " + f.toStdString() + " " + std::to_string (arg));
        return true;
    }
    const CommandTableAccess* GetCommandTable() override { return &table; }
    bool DisplayShowsABC() override { return abc; }
    bool DisplayShowsUVW() override { return uvw; }

    // Zeroed at the start, so axisNum reads 0 before the first call, the same value the X axis
    // gives; it says something only after a report was sent.
    struct State
    {
        uint16_t key;
        uint8_t axis, mode;
        int8_t delta;
        int32_t value;
        int8_t axisNum;
    } state {};

    SettingsStruct& settings;
    CorvantixTest::FakeCommandTable table;
    std::vector<std::string> calls;
    // Starts at a value no test expects, so an expected 0.0 proves that SetMpgVelocity was really
    // called.
    double velocity = -1.0;
    POSITION machine, work;
    double speed = 0.0, spindle = 0.0;
    // With A/B/C shown and U/V/W hidden there are two axis banks, which ToggleKeyAndAxisBanks
    // relies on when the second advance returns to bank 0.
    bool uiReady = true, dialog = false, abc = true, uvw = false;
};

// Builds a 64-byte input report with its fields at bytes 2 to 6 and zeros elsewhere. The wheel
// count is signed and travels as its two's complement byte, so -5 is stored as 0xFB.
std::vector<uint8_t> report (uint8_t k1, uint8_t k2, uint8_t step, uint8_t axis, int8_t wheel)
{
    std::vector<uint8_t> r (64, 0);
    r[2] = k1;
    r[3] = k2;
    r[4] = step;
    r[5] = axis;
    r[6] = (uint8_t) wheel;
    return r;
}

// Selector codes. The first two choose a jog axis; axis4 selects the feed and traverse overrides,
// axis5 the spindle override and axis6 the information screen, where the wheel has no effect.
constexpr uint8_t axisX = 0x11, axisY = 0x12, axis4 = 0x14, axis5 = 0x15, axis6 = 0x16;
// Step selector code that picks entry 0 of the ioMPGMode arrays, as ScreensOfTheOtherModes shows.
constexpr uint8_t step1 = 0x0D;

struct PendantFixture : ::testing::Test
{
    PendantFixture() : host (settings)
    {
        // Overrides are factors: 1.0 is 100 %, and ten wheel counts change one by 0.1.
        settings.speedFeedOverride = 1.0;
        settings.speedTraverseOverride = 1.0;
        settings.speedSpindleOverride = 1.0;
        settings.uiPositionNoOfDecimals = 3;
        settings.uiPositionWorkBtnMode = 1;
        // The driver reads its time from the fixture's member at the moment of the call, so time
        // stands still until a test adds to it and velocities come out the same on each run.
        shared.now = [this] { return now; };
        // Both interfaces carry the same vendor and product ids: input reports come from the
        // first, display frames go to the second. The pointers stay in use after further Add
        // calls, so the fake must not move its interfaces.
        wheel = &backend.Add (0x10CE, 0xEB91, "/dev/hidraw0");
        display = &backend.Add (0x10CE, 0xEB91, "/dev/hidraw1");
        display->featureAnswer = 9;
    }

    // Call this after the profile folder and its key file are in place, because the key table is
    // there as soon as the pendant has been created. Without a profile an empty File is passed. A
    // failed ASSERT leaves only this helper, not the calling test.
    void Create()
    {
        pendant = HidMpg_HB04B::Create (backend, host, settings, shared, profile.getFullPathName().isEmpty()
                                                                            ? juce::File()
                                                                            : profile);
        ASSERT_NE (pendant, nullptr);
    }
    // Plays one pass: the clock moves before Update runs, so the counts of the report are spread
    // over the given seconds. Four counts with 0.1 s make 40 counts per second.
    void Send (std::vector<uint8_t> r, double seconds = 0.01)
    {
        wheel->Queue (std::move (r));
        now += seconds;
        pendant->Update (10);
    }

    CorvantixTest::RecordingAppServices services;
    SettingsStruct settings {};
    RecordingPendantHost host;
    FakeHidBackend backend;
    FakeHidInterface* wheel = nullptr;
    FakeHidInterface* display = nullptr;
    PendantSharedState shared;
    juce::File profile;
    // Declared after the backend, host, settings and shared state it is given, so it is destroyed
    // before them.
    std::unique_ptr<HidMpg_HB04B> pendant;
    double now = 50.0;
};
}

TEST_F (PendantFixture, KeysActOnceOnEachChangeOfTheKeyCode)
{
    Create();
    struct Step
    {
        uint8_t k1, k2;
        uint16_t code;
        const char* call;   // the call the report makes, or "" for none
    };
    // A plain key gives its own number as code. With the function key (12) in the first byte, the
    // second key moves to the high byte: 12 with 3 gives 3 << 8 = 0x0300, while 12 alone gives 0.
    const Step steps[] = {
        { 3, 0, 3, "cmd 352" },         // Pause: a safety command, not the command queue
        { 3, 0, 3, "" },                // held: no second action
        { 0, 0, 0, "" },                // released: a change to 0 without action
        { 12, 0, 0, "" },               // function key alone
        { 12, 3, 0x0300, "cmd 351" },   // function + 3: Stop
        { 0, 0, 0, "" },
        { 7, 0, 7, "cmd 395" },
        { 12, 7, 0x0700, "cmd 394" },
        { 12, 10, 0x0A00, "cmd 790" },
        { 4, 0, 4, "cmd 708" },
        { 1, 0, 1, "estop" },
    };
    for (const Step& s : steps)
    {
        // Emptied before each report, so that a held key shows up as no call instead of repeating
        // the call of the step before.
        host.calls.clear();
        Send (report (s.k1, s.k2, step1, axisX, 0));
        EXPECT_EQ (pendant->GetKeyCode(), s.code) << (int) s.k1 << "," << (int) s.k2;
        EXPECT_EQ (host.state.key, s.code);
        const std::string expected = s.call;
        // An empty list becomes an empty string, which matches the "" of a step without action.
        const std::string got = host.calls.empty() ? "" : host.calls.front();
        // Stop and Pause are safety commands: they take the direct road.
        const std::string mapped = expected == "cmd 352" ? "safety 352" : (expected == "cmd 351" ? "safety 351" : expected);
        EXPECT_EQ (got, mapped) << (int) s.k1 << "," << (int) s.k2;
    }
}

TEST_F (PendantFixture, SafetyKeysActWhileTheInterfaceIsBusyOrADialogIsOpen)
{
    Create();
    host.uiReady = false;
    // The host only records an answer and leaves the dialog open, so E-stop and Stop both find it
    // still there and each cancels it.
    host.dialog = true;
    Send (report (2, 0, step1, axisX, 0));    // Start answers the dialog with OK
    Send (report (0, 0, step1, axisX, 0));
    Send (report (11, 0, step1, axisX, 0));   // Spindle: nothing while the interface is busy
    Send (report (0, 0, step1, axisX, 0));
    Send (report (1, 0, step1, axisX, 0));    // E-stop: at once, and the dialog is cancelled
    Send (report (0, 0, step1, axisX, 0));
    Send (report (12, 3, step1, axisX, 0));   // Stop
    EXPECT_EQ (host.calls, (std::vector<std::string> { "dialog ok", "estop", "dialog cancel", "safety 351",
                                                        "dialog cancel" }));

    // A key-table binding of key 1 never replaces the emergency stop.
    auto item = std::make_unique<ButtonDefinition>();
    item->action = ButtonActionExpression;
    item->script = "x = 1";
    // Key 1 now has a binding. The host is made ready and the dialog closed below, so neither of
    // these can be what keeps the expression from running.
    pendant->SetKey (1, std::move (item));
    host.uiReady = true;
    host.dialog = false;
    host.calls.clear();
    Send (report (0, 0, step1, axisX, 0));
    Send (report (1, 0, step1, axisX, 0));
    EXPECT_EQ (host.calls, (std::vector<std::string> { "estop" }));
}

TEST_F (PendantFixture, ToggleKeyAndAxisBanks)
{
    Create();
    // The first report with the toggle key flips the coordinates and still reports key code 0;
    // only the second one, with the key held, gives 13 and must not flip them back.
    Send (report (13, 0, step1, axisX, 0));   // newly pressed in jog mode: machine positions
    EXPECT_TRUE (pendant->GetCoordinateToggle());
    EXPECT_EQ (pendant->GetKeyCode(), 0);
    Send (report (13, 0, step1, axisX, 0));   // held: key code 13 from the second report
    EXPECT_EQ (pendant->GetKeyCode(), 13);
    EXPECT_TRUE (pendant->GetCoordinateToggle());

    Send (report (0, 0, step1, axisY, 0));
    // Bank and selector position together give the axis: position 1 (Y) in bank 1 is 1 * 3 + 1 =
    // 4. The bank changes in the same pass, although the wheel moved too.
    Send (report (12, 13, step1, axisY, 5));  // function + toggle: next bank (A/B/C shown)
    EXPECT_EQ (pendant->GetAxisBank(), 1);
    EXPECT_EQ (pendant->GetJogAxis(), 4);     // Y position in bank 1 is B
    Send (report (12, 13, step1, axisY, 0));  // held: no second advance
    EXPECT_EQ (pendant->GetAxisBank(), 1);
    Send (report (0, 0, step1, axisY, 0));
    // The release before this report makes it a new press, so the bank advances again and wraps to
    // 0.
    Send (report (12, 13, step1, axisY, 0));  // no U/V/W shown: back to X/Y/Z
    EXPECT_EQ (pendant->GetAxisBank(), 0);
}

TEST_F (PendantFixture, WheelJogsAndSelectorChoosesTheMode)
{
    Create();
    // The state carries the last count as delta and the running total as value: 3 and then -5
    // leave a delta of -5 and a total of -2.
    Send (report (0, 0, step1, axisY, 3));
    Send (report (0, 0, step1, axisY, -5));
    EXPECT_EQ (pendant->GetJogAxis(), 1);
    EXPECT_EQ (host.state.delta, -5);
    EXPECT_EQ (host.state.value, -2);
    EXPECT_EQ (host.state.axisNum, 1);

    // The seven counts must not reach the total, otherwise jogging would resume later from a
    // position the wheel was never asked for.
    Send (report (0, 0, step1, 0x00, 7));      // selector off: nothing moves
    EXPECT_EQ (pendant->GetWheelMode(), HidMpg::wheelOff);
    EXPECT_EQ (pendant->GetJogAxis(), -1);
    EXPECT_EQ (host.state.value, -2);

    Send (report (0, 0, step1, axis5, 10));    // spindle override: +10 %
    EXPECT_NEAR (settings.speedSpindleOverride, 1.1, 1e-12);
    // With a jog axis selected the same key pair changes the bank; here it acts on the override.
    // The reset assigns 1.0 outright, which is why an exact comparison is possible.
    Send (report (12, 13, step1, axis5, 0));   // function + toggle resets it
    EXPECT_EQ (settings.speedSpindleOverride, 1.0);
    Send (report (0, 0, step1, axis6, 9));     // information screen: the wheel does nothing
    EXPECT_EQ (pendant->GetJogAxis(), -1);
    EXPECT_EQ (host.state.value, -2);
}

TEST_F (PendantFixture, FeedAndTraverseOverridesMeetAtOneHundredPercent)
{
    Create();
    // Feed stays at 1.0, so traverse has to catch up first: 0.6, 0.7, 0.8, 0.9, 1.0, and only the
    // sixth turn takes both to 1.1. The sums are not exact in binary, hence EXPECT_NEAR.
    settings.speedTraverseOverride = 0.5;
    for (int i = 0; i < 6; ++i)
        Send (report (0, 0, step1, axis4, 10));
    // Traverse rose alone to 1.0 (five turns), then both rose together.
    EXPECT_NEAR (settings.speedTraverseOverride, 1.1, 1e-9);
    EXPECT_NEAR (settings.speedFeedOverride, 1.1, 1e-9);

    // Over the three turns feed goes 1.1, 1.0, 0.9 and traverse 1.0, 0.9, 0.8: the turn that
    // brings feed to 1.0 already lowers traverse as well.
    settings.speedFeedOverride = 1.2;
    settings.speedTraverseOverride = 1.0;
    for (int i = 0; i < 3; ++i)
        Send (report (0, 0, step1, axis4, -10));
    // Feed fell alone to 1.0, and from that turn on both fell.
    EXPECT_NEAR (settings.speedFeedOverride, 0.9, 1e-9);
    EXPECT_NEAR (settings.speedTraverseOverride, 0.8, 1e-9);

    Send (report (13, 0, step1, axis4, 0));    // toggle key: feed only
    EXPECT_EQ (pendant->GetOverrideTarget(), 1);
    // With feed as the only target the rule of meeting at 100 % no longer applies: 0.9 rises to
    // 0.95 while traverse stays at 0.8.
    Send (report (0, 0, step1, axis4, 5));
    EXPECT_NEAR (settings.speedFeedOverride, 0.95, 1e-9);
    EXPECT_NEAR (settings.speedTraverseOverride, 0.8, 1e-9);
    Send (report (12, 13, step1, axis4, 0));   // reset the target's override: feed
    EXPECT_EQ (settings.speedFeedOverride, 1.0);
    EXPECT_NEAR (settings.speedTraverseOverride, 0.8, 1e-9);
}

TEST_F (PendantFixture, VelocityIsTheRingAverageAndDecays)
{
    Create();
    // A rate needs two points in time, so this pass yields 0 and must not enter the average as a
    // sample; otherwise the next value would be 20 and not 40.
    Send (report (0, 0, step1, axisX, 0), 0.1);   // the first pass only starts the clock
    EXPECT_EQ (host.velocity, 0.0);
    Send (report (0, 0, step1, axisX, 4), 0.1);
    EXPECT_NEAR (host.velocity, 40.0, 1e-9);
    // Samples of 40 and 20 counts per second average to 30.
    Send (report (0, 0, step1, axisX, 2), 0.1);
    EXPECT_NEAR (host.velocity, 30.0, 1e-9);
    // Passes without a report have to count as zero samples, or the last velocity would stay for
    // good once the wheel stops. Twenty of them are enough to push out both earlier samples.
    for (int i = 0; i < 20; ++i)
    {
        now += 0.1;
        pendant->Update (10);   // no report: zero samples replace the old ones
    }
    EXPECT_NEAR (host.velocity, 0.0, 1e-9);
}

TEST_F (PendantFixture, AWheelThatStandsStillGivesNoVelocity)
{
    Create();
    struct Row
    {
        const char* what;
        uint8_t axis;           ///< the selector after the turning
        double stillSeconds;    ///< then no report for this long
        uint8_t again;          ///< then this selector, the wheel not turned
    };
    // Each row is a way in which old samples could survive: the selector passing through off, a
    // direct change of axis, and a long gap between passes on the same axis.
    const Row rows[] = {
        { "selector off for 5 s, back to X", 0x00, 5.0, axisX },
        { "straight from X to Y", axisY, 0.0, axisY },
        { "X kept, the passes held up for 5 s", axisX, 5.0, axisX },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE (r.what);
        // 1000 counts/s on X fill the ring.
        for (int i = 0; i < 25; ++i)
            Send (report (0, 0, step1, axisX, 10));
        ASSERT_NEAR (host.velocity, 1000.0, 1e-6);

        Send (report (0, 0, step1, r.axis, 0));
        if (r.axis != axisX)
        {
            EXPECT_EQ (host.velocity, 0.0) << "a change of axis starts from rest";
        }
        // The gap passes without any Update, so no zero samples are added during it. The single
        // pass afterwards must still report 0 and not an average with the old 1000s in it.
        now += r.stillSeconds;
        Send (report (0, 0, step1, r.again, 0));
        EXPECT_EQ (host.velocity, 0.0);
        EXPECT_EQ (pendant->GetWheelVelocity(), 0.0);
    }

    // Turning again: the velocity comes from the new counts alone.
    Send (report (0, 0, step1, axisX, 10));
    EXPECT_GT (host.velocity, 0.0);
    EXPECT_LE (host.velocity, 1000.0 + 1e-6);
}

namespace
{
/** A pendant whose wheel has turned a long way already: the test sets its
    total (some 2^31 counts would take days to turn). */
class LongServedPendant : public HidMpg_HB04B
{
public:
    using HidMpg_HB04B::HidMpg_HB04B;
    // Opens the wheel interface directly on the given path, past the search that Create does.
    // Reads must not block, since Update also runs when no report is waiting.
    void OpenWheel (const std::string& wheelPath)
    {
        input = backend.Open (wheelPath);
        input->SetNonBlocking (true);
    }
    void SetWheelTotal (int32_t total) { wheelTotal = total; }
};
}

TEST_F (PendantFixture, TheWheelTotalRunsOnPastItsThirtyTwoBits)
{
    LongServedPendant served (backend, host, settings, shared);
    served.OpenWheel ("/dev/hidraw0");
    // 100 below the largest signed value, so the first turn of 120 already passes the limit:
    // 2147483547 + 120 = 2147483667, which is 2^31 + 19.
    const int32_t start = std::numeric_limits<int32_t>::max() - 100;
    served.SetWheelTotal (start);
    // What "_hw_mpg_value" reads: the machine state's unsigned view of the total.
    const auto value = [this] { return (uint32_t) host.state.value; };

    // The expected total is kept unsigned because there overflow is defined as wrapping, while
    // signed overflow is undefined behaviour.
    uint32_t expected = (uint32_t) start;
    const int8_t turns[] = { 120, 120, -127, 5, -127, -127, 127 };
    for (const int8_t w : turns)
    {
        // Written out instead of calling Send, which updates the fixture's own pendant; that one
        // was not created in this test.
        wheel->Queue (report (0, 0, step1, axisX, w));
        now += 0.01;
        served.Update (10);
        // The count is widened with its sign first, so -127 becomes 0xFFFFFF81 and adding it
        // modulo 2^32 subtracts 127.
        expected += (uint32_t) (int32_t) w;
        EXPECT_EQ (value(), expected) << (int) w;
    }
    // Over the top of the signed range and back, without a jump.
    EXPECT_EQ (served.GetWheelTotal(), (int32_t) expected);
}

TEST_F (PendantFixture, DisplayFrameOfTheJogScreen)
{
    Create();
    host.work = POSITION (12.5, -0.25, 0.0);
    Send (report (0, 0, step1, axisX, 0));
    // Drops what the first pass may have sent, so that the count below covers just the refresh due
    // half a second later.
    display->features.clear();
    now += 0.5;
    pendant->Update (10);

    // Nine reports of one id byte and seven data bytes carry 63 bytes: a 3-byte header, a title of
    // 11 characters, three lines of 16 and a closing zero (3 + 11 + 48 + 1).
    ASSERT_EQ (display->features.size(), 9u);
    EXPECT_TRUE (wheel->features.empty());
    std::string payload;
    for (const auto& r : display->features)
    {
        ASSERT_EQ (r.size(), 8u);
        EXPECT_EQ (r[0], 6);
        payload.append (r.begin() + 1, r.end());
    }
    EXPECT_EQ ((uint8_t) payload[0], 0xFE);
    EXPECT_EQ ((uint8_t) payload[1], 0xFD);
    EXPECT_EQ ((uint8_t) payload[2], 0x0C);
    EXPECT_EQ (payload.substr (3, 11), "Work       ");
    EXPECT_EQ (payload.substr (14, 16), "X:   12.500     ");
    EXPECT_EQ (payload.substr (30, 16), "Y:   -0.250     ");
    EXPECT_EQ (payload.substr (46, 16), "Z:    0.000     ");
    EXPECT_EQ (payload[62], 0);

    // A refused report ends the frame; the next refresh sends a whole one.
    display->features.clear();
    display->acceptFeatures = 4;
    EXPECT_FALSE (pendant->UpdateDisplay());
    EXPECT_EQ (display->features.size(), 4u);
}

TEST (PendantDisplay, NumbersAndScreens)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // Text is padded on the left to six characters plus the decimals, 9 for three decimals and 7
    // for one; longer numbers grow past that. Rounding comes before padding, so 9.9996 becomes
    // 10.000. With 0 decimals the value is rounded to a whole number and still shows ".0". A value
    // that is not a number gives dashes.
    const Case cases[] = {
        { -0.25, 3, "   -0.250" }, { 9.9996, 3, "   10.000" }, { 0.0, 3, "    0.000" },
        { 1234.56, 0, " 1235.0" }, { -12345.0, 1, "-12345.0" }, { 123456.7, 1, "123456.7" },
        { 100.0, 1, "  100.0" }, { std::nan (""), 2, "  ---.--" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (HidMpg_HB04B::FormatNumber (c.value, c.decimals), c.text) << c.value;
}

TEST_F (PendantFixture, ScreensOfTheOtherModes)
{
    Create();
    std::string lines[4];
    // The speed is shown times 60, so 10.0 reads 600.00; the spindle value appears unchanged, sign
    // included.
    host.speed = 10.0;
    host.spindle = -12000.0;
    settings.speedTraverseOverride = 0.5;

    Send (report (0, 0, step1, axis4, 0));
    pendant->ComposeScreen (lines);
    EXPECT_EQ (lines[0], "Speed");
    EXPECT_EQ (lines[1], "Spd:   600.00");
    EXPECT_EQ (lines[2], ">FOvr:   100.0%");
    EXPECT_EQ (lines[3], ">ROvr:    50.0%");
    // The ">" marks the overrides the wheel will change, so it has to follow the toggle key.
    Send (report (13, 0, step1, axis4, 0));   // feed only: the traverse marker goes
    pendant->ComposeScreen (lines);
    EXPECT_EQ (lines[3], " ROvr:    50.0%");

    Send (report (0, 0, step1, axis5, 0));
    pendant->ComposeScreen (lines);
    EXPECT_EQ (lines[1], "RPM: -12000.00");
    EXPECT_EQ (lines[2], ">Ovrd:   100.0%");

    settings.ioMPGModeStep[0] = 1;
    // The speed entry is shown times 60 as well (0.5 gives 30.000), the round entry as it stands.
    settings.ioMPGModeSpeed[0] = 0.5;
    settings.ioMPGModeRound[0] = 0.1;
    Send (report (0, 0, step1, axis6, 0));
    pendant->ComposeScreen (lines);
    EXPECT_EQ (lines[1], "Step:  True");
    EXPECT_EQ (lines[2], "Speed:    30.000%");
    EXPECT_EQ (lines[3], "Round:     0.100%");
    // An unknown step code must not index the arrays; the screen falls back to False and zero.
    Send (report (0, 0, 0x00, axis6, 0));     // step selector at no known position
    pendant->ComposeScreen (lines);
    EXPECT_EQ (lines[1], "Step:  False");
    EXPECT_EQ (lines[2], "Speed:     0.000%");

    Send (report (0, 0, step1, 0x00, 0));
    pendant->ComposeScreen (lines);
    EXPECT_EQ (lines[2], "   Corvantix");
}

TEST_F (PendantFixture, KeyTableFromTheProfileAndUnpluggingEndsTheJog)
{
    juce::TemporaryFile folder;
    profile = folder.getFile();
    ASSERT_TRUE (profile.createDirectory());
    // Gives the command path an id. "Machine/Spindle" in the file resolves to 396, while
    // "Machine/NoSuch" finds nothing and its key stays unbound.
    host.table.Add (396, "Machine/Spindle", "Spindle", "Machine/Spindle");
    profile.getChildFile ("Handwheel.txt")
        .replaceWithText ("cmd Machine/Spindle num=3\n"
                          "expr \"a = 1\" num=7\n"
                          "plugin probe val=Measure param=\"2.5\" num=11\n"
                          "expr \"b = 2\"\n"
                          "cmd Machine/NoSuch num=9\n");
    Create();
    EXPECT_NE (pendant->FindKey (3), nullptr);
    EXPECT_NE (pendant->FindKey (7), nullptr);
    EXPECT_EQ (pendant->FindKey (9), nullptr);

    // The bindings replace the built-in actions: key 3 runs command 396 and not Pause. No release
    // is needed in between, since each report changes the key code. For key 11 the parameter is
    // evaluated as an expression first, and its result 2.5 is rounded to 3 for the plugin.
    Send (report (3, 0, step1, axisX, 0));
    Send (report (7, 0, step1, axisX, 0));
    Send (report (11, 0, step1, axisX, 0));
    EXPECT_EQ (host.calls, (std::vector<std::string> { "cmd 396", "expr a = 1", "expr 2.5", "plugin probe Measure 3" }));

    Send (report (0, 0, step1, axisX, 5));
    EXPECT_EQ (host.state.axisNum, 0);
    // Closing in the middle of a jog has to take the axis back to -1 and clear delta and velocity,
    // or the machine state would go on showing a wheel that is gone.
    pendant->Close();
    EXPECT_EQ (host.state.axisNum, -1);
    EXPECT_EQ (host.state.delta, 0);
    EXPECT_EQ (host.velocity, 0.0);
    // The folder holds the key file, so it has to be removed with its contents.
    profile.deleteRecursively();
}

TEST_F (PendantFixture, ManagerPutsThePendantFirstAndSkipsItsIdsInUsbTxt)
{
    auto owned = std::make_unique<FakeHidBackend>();
    // Taken before the move: ownership passes to the manager, but the object stays where it is, so
    // the reference remains valid as long as the manager lives.
    FakeHidBackend& b = *owned;
    FakeHidInterface& pendantWheel = b.Add (0x10CE, 0xEB91, "/dev/hidraw5");
    b.Add (0x1, 0x2, "/dev/hidraw6");
    HidManager manager (std::move (owned));
    // The manager has its own shared state, so it needs the simulated clock too, before the
    // pendant is set up.
    manager.GetPendantShared().now = [this] { return now; };
    manager.UsePendant (host, settings);
    // The first entry names the pendant's ids and is passed over, which leaves the pendant and
    // "other": two devices, not three.
    manager.LoadDevicesFromLines ({ "hid: 0x10CE, 0xEB91", "name: stolen", "hid: 1, 2", "name: other" });
    ASSERT_EQ (manager.GetDeviceCount(), 2);
    EXPECT_EQ (manager.GetPendant(), manager.GetDevice (0));
    EXPECT_EQ (manager.GetDevice (1)->GetName(), "other");

    pendantWheel.Queue (report (0, 0, step1, axisY, 2));
    manager.PollOnce();
    EXPECT_EQ (host.state.axisNum, 1);

    // Unplugged in the middle of a wheel jog: the device closes and the jog axis goes.
    pendantWheel.unplugged = true;
    manager.PollOnce();
    EXPECT_FALSE (manager.GetPendant()->IsOpen());
    EXPECT_EQ (host.state.axisNum, -1);
}
