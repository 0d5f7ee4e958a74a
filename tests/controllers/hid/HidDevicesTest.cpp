#include "controllers/hid/HidManager.h"
#include "expression/Evaluator.h"
#include "FakeHidBackend.h"
#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using CorvantixTest::FakeHidBackend;
using CorvantixTest::FakeHidInterface;

namespace
{
/** A manager over scripted interfaces, its own evaluator and a clock the test moves. */
struct HidFixture : ::testing::Test
{
    HidFixture()
    {
        auto owned = std::make_unique<FakeHidBackend>();
        backend = owned.get();
        manager = std::make_unique<HidManager> (std::move (owned));
        manager->SetEvaluator (&evaluator);
        manager->GetGenericShared().now = [this] { return now; };
    }

    void Load (std::vector<std::string> lines) { manager->LoadDevicesFromLines (lines); }
    void Pass (double seconds = 0.0)
    {
        now += seconds;
        manager->PollOnce();
    }
    double Var (const std::string& name)
    {
        double v = std::nan ("");
        evaluator.GetSymbolValue (name, v);
        return v;
    }

    CorvantixTest::RecordingAppServices services;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    FakeHidBackend* backend = nullptr;
    std::unique_ptr<HidManager> manager;
    double now = 100.0;
};

// The example of the file format: a key read into a variable, an LED driven
// by the default command, and a queued command with a numeric argument.
const std::vector<std::string> panelFile = {
    "hid: 0x1234, 0x5678 ; front panel",
    "name: panel",
    "readsize: 8",
    "read: panelkey, 1, 2, U1",
    "expr: ledstate = panelkey > 0",
    "writetime: 100",
    "writereportid: 2",
    "write: ledstate, 0, U1",
    "cmd: beep",
    "writesize: 3",
    "write: #1, 1, U1",
    "cmdend",
};
}

TEST (HidDeviceOpen, ChoosesTheInterfaceByPositionAndUsagePage)
{
    struct Case
    {
        std::vector<uint16_t> usagePages;
        int position;
        int expectedPosition;
    };
    const Case cases[] = {
        { { 0x0001 }, 0, 1 },                      // one interface: whatever its usage page
        { { 0x0001, 0xFF00, 0x0001 }, 0, 2 },      // vendor-defined preferred
        { { 0xFF00, 0x0001, 0xFFA0 }, 0, 3 },      // the last vendor-defined wins
        { { 0x0001, 0x0001, 0x0001 }, 0, 1 },      // none vendor-defined: the first
        { { 0x0001, 0xFF00, 0x0001 }, 2, 2 },
        { { 0x0001, 0x0001, 0xFF00 }, 2, 3 },      // position 2 never taken by the rule: searching goes on
        { { 0x0001, 0xFF00 }, 5, 2 },              // beyond the count: the last one chosen
    };
    for (const Case& c : cases)
    {
        FakeHidBackend backend;
        for (std::size_t i = 0; i < c.usagePages.size(); ++i)
            backend.Add (0x10, 0x20, "/dev/hidraw" + std::to_string (i), c.usagePages[i]);
        HidGenericShared shared;
        HidGenericDevice device (backend, shared);
        ASSERT_TRUE (device.Open (0x10, 0x20, c.position));
        EXPECT_EQ (device.GetInterfacePosition(), c.expectedPosition) << "position " << c.position;
        EXPECT_EQ (device.GetInterfaceCount(), (int) c.usagePages.size());
        EXPECT_EQ (device.GetPath(), "/dev/hidraw" + std::to_string (c.expectedPosition - 1));
    }

    FakeHidBackend none;
    HidGenericShared shared;
    HidGenericDevice device (none, shared);
    EXPECT_FALSE (device.Open (0x10, 0x20, 0));
    EXPECT_FALSE (device.IsOpen());
}

TEST_F (HidFixture, ScriptedPanelReadsKeysDrivesItsLedAndRunsQueuedCommands)
{
    FakeHidInterface& panel = backend->Add (0x1234, 0x5678, "/dev/hidraw3");
    Load (panelFile);
    ASSERT_EQ (manager->GetDeviceCount(), 1);

    panel.Queue ({ 1, 0, 7, 0 });
    Pass();
    EXPECT_EQ (Var ("panelkey"), 7.0);
    EXPECT_EQ (Var ("ledstate"), 1.0);

    // The default command falls due after 100 ms.
    Pass (0.2);
    auto written = panel.Written();
    ASSERT_FALSE (written.empty());
    EXPECT_EQ (written.back().size(), 65u);
    EXPECT_EQ (written.back()[0], 2);
    EXPECT_EQ (written.back()[1], 1);

    // A report of another id leaves the key as it was.
    panel.Queue ({ 5, 0, 9, 0 });
    Pass();
    EXPECT_EQ (Var ("panelkey"), 7.0);

    // beep,3: three bytes; byte 1 as the default command left it, byte 2 the argument.
    manager->PostDeviceCommand ("panel", "beep,3");
    Pass();
    written = panel.Written();
    const std::vector<uint8_t> beep = { 0, 1, 3 };
    EXPECT_NE (std::find (written.begin(), written.end(), beep), written.end());
}

TEST_F (HidFixture, CommandEdgeCases)
{
    FakeHidInterface& d = backend->Add (0x1, 0x2, "/dev/hidraw1");
    Load ({
        "hid: 1, 2",
        "name: dev",
        "cmd: args",
        "writesize: 6",
        "writereportid: 0x05",        // only the hid line reads hexadecimal: report id 0
        "write: #0, 0, U1",
        "write: #x, 1, U1",
        "write: #3, 2, U1",           // only two arguments come
        "write: #2, 3, S2",
        "write: unknownvar, 60, U1",  // outside the 6 bytes written, but inside the buffer
        "cmdend",
        "cmd: one",
        "writesize: 1",
        "cmdend",
        "cmd: dup",
        "writesize: 4",
        "cmd: dup",                   // the same name again: an empty command replaces it
        "cmdend",
    });

    manager->PostDeviceCommand ("dev", "args, 9, abc, -2");   // "abc" is skipped; -2 becomes argument 2
    manager->PostDeviceCommand ("dev", "one");
    manager->PostDeviceCommand ("dev", "dup");
    manager->PostDeviceCommand ("dev", "nosuch,1");
    Pass();

    const auto written = d.Written();
    ASSERT_EQ (written.size(), 3u);
    EXPECT_EQ (written[0], (std::vector<uint8_t> { 0, 0, 0, 0, 0xFE, 0xFF }));
    EXPECT_EQ (written[1], (std::vector<uint8_t> { 0 }));
    EXPECT_EQ (written[2].size(), 65u);   // the replacing command has the default size
}

TEST_F (HidFixture, ValuesAreConvertedAndBoundedToTheBuffers)
{
    FakeHidInterface& d = backend->Add (0x1, 0x2, "/dev/hidraw1");
    Load ({
        "hid: 1, 2",
        "name: dev",
        "readsize: 1000",             // clamped to the 65-byte report
        "read: s2, 0, 1, S2",
        "read: f, 0, 3, FLT",
        "read: last, 0, 64, U1",
        "read: toolate, 0, 62, U4",   // would read past the buffer: skipped
        "read: neg, 0, -1, U1",
        "cmd: out",
        "writesize: 65",
        "write: #1, 0, U4",
        "write: #2, 5, S1",
        "write: #3, 56, DBL",
        "write: #1, 57, DBL",         // would write past the buffer: skipped
        "write: #4, 8, U2",
        "cmdend",
    });

    std::vector<uint8_t> report (65, 0);
    report[1] = 0x18;
    report[2] = 0xFC;   // -1000
    const float f = 2.5f;
    std::memcpy (&report[3], &f, 4);
    report[64] = 0xAB;
    report[62] = 0x11;
    d.Queue (report);
    Pass();
    EXPECT_EQ (Var ("s2"), -1000.0);
    EXPECT_EQ (Var ("f"), 2.5);
    EXPECT_EQ (Var ("last"), 171.0);
    EXPECT_TRUE (std::isnan (Var ("toolate")));
    EXPECT_TRUE (std::isnan (Var ("neg")));

    manager->PostDeviceCommand ("dev", "out,-5,300.7,0.125,1e12");
    Pass();
    const auto written = d.Written();
    ASSERT_EQ (written.size(), 1u);
    const std::vector<uint8_t>& w = written[0];
    EXPECT_EQ ((int) w[1] + w[2] + w[3] + w[4], 0);   // negative to unsigned: 0
    EXPECT_EQ (w[6], 0x2C);                            // S1 of 300: low byte of the 32-bit value
    double dbl = 0.0;
    std::memcpy (&dbl, &w[57], 8);
    EXPECT_EQ (dbl, 0.125);
    EXPECT_EQ (w[9], 0xFF);                            // 1e12 saturates at 4294967295, low two bytes
    EXPECT_EQ (w[10], 0xFF);
}

TEST_F (HidFixture, PeriodicCommandsAndSilentDevices)
{
    FakeHidInterface& a = backend->Add (0x1, 0x2, "/dev/hidraw1");
    FakeHidInterface& b = backend->Add (0x3, 0x4, "/dev/hidraw2");
    Load ({
        "hid: 1, 2",
        "name: a",
        "read: akey, 0, 1, U1",
        "cmd: noexec",
        "exectime: 10",               // no condition: cleared the first time it falls due
        "writesize: 2",
        "cmdend",
        "cmd: gated",
        "exectime: 10",
        "exec: gate",
        "expr: fired = fired + 1",
        "writesize: 2",
        "cmdend",
        "hid: 3, 4",
        "name: b",
        "read: bkey, 0, 1, U1",
    });
    ASSERT_EQ (manager->GetDeviceCount(), 2);
    evaluator.SetSymbolValue ("gate", false, 0.0);
    evaluator.SetSymbolValue ("fired", false, 0.0);

    a.Queue ({ 0, 5 });
    b.Queue ({ 0, 6 });
    Pass();
    EXPECT_EQ (Var ("akey"), 5.0);
    EXPECT_EQ (Var ("bkey"), 6.0);

    Pass (0.05);   // due, but the gate is closed; the empty condition ends "noexec"
    EXPECT_TRUE (a.Written().empty());
    evaluator.SetSymbolValue ("gate", false, 1.0);
    Pass (0.001);  // the closed gate was looked at again on the very next pass
    EXPECT_EQ (a.Written().size(), 1u);
    EXPECT_EQ (Var ("fired"), 1.0);

    // A report from b alone keeps a's variables; a second of silence zeroes both.
    b.Queue ({ 0, 8 });
    Pass (0.6);
    Pass (0.6);
    EXPECT_EQ (Var ("akey"), 5.0);
    Pass (1.1);
    EXPECT_EQ (Var ("akey"), 0.0);
    EXPECT_EQ (Var ("bkey"), 0.0);
}

TEST_F (HidFixture, FileSectionsThatOpenNothingAndBadLines)
{
    backend->Add (0x1, 0x2, "/dev/hidraw1");
    Load ({
        "hid: 0x1234, 0x5678 ; front panel",   // no such device
        "name: ghost",
        "hid: 1, 2",
        "name: first",
        "garbage without a key",
        "colour: red",
        "; a comment",
        "",
        "hid: 1, 2",                            // already open: the section is skipped
        "name: second",
        "nonsense",                             // no key: reported even in a skipped section
        "hid: 1",                               // wrong part count: no device
        "hid: 1, 2, 3, 4",
        "exit",
        "hid: 5, 6",
    });
    EXPECT_EQ (manager->GetDeviceCount(), 1);
    EXPECT_EQ (manager->GetDevice (0)->GetName(), "first");
    EXPECT_EQ (services.Count ("HID Connection Failed: VID:0x1234, PID:0x5678, front panel"), 1);
    EXPECT_EQ (services.LinesWith ({ "Usb.txt line 5" }).size(), 1);
    EXPECT_EQ (services.LinesWith ({ "Usb.txt line 6", "colour" }).size(), 1);
    EXPECT_EQ (services.Count ("Usb.txt line"), 3);
}

TEST_F (HidFixture, QueuesFindingAndReloading)
{
    FakeHidInterface& d = backend->Add (0x1, 0x2, "/dev/hidraw1");
    const std::vector<std::string> file = { "hid: 1, 2", "name: dev", "cmd: a", "writesize: 2", "write: #1, 0, U1" };
    manager->PostDeviceCommand ("dev", "a,1");
    Load (file);
    Load (file);   // twice: the same list, and the queued text survives
    ASSERT_EQ (manager->GetDeviceCount(), 1);
    EXPECT_EQ (d.openHandles, 1);
    manager->PostDeviceCommand ("dev", "a,2");
    Pass();
    EXPECT_EQ (d.Written(), (std::vector<std::vector<uint8_t>> { { 0, 1 }, { 0, 2 } }));

    EXPECT_EQ (manager->FindDevice ("/dev/hidraw1"), manager->GetDevice (0));
    EXPECT_EQ (manager->FindDevice ("/dev/hidraw9"), nullptr);
}

TEST_F (HidFixture, AnUnpluggedDeviceIsClosedAndTheOthersGoOn)
{
    FakeHidInterface& a = backend->Add (0x1, 0x2, "/dev/hidraw1");
    FakeHidInterface& b = backend->Add (0x3, 0x4, "/dev/hidraw2");
    Load ({ "hid: 1, 2", "read: akey, 0, 1, U1", "hid: 3, 4", "read: bkey, 0, 1, U1" });
    a.unplugged = true;
    b.Queue ({ 0, 4 });
    Pass();
    EXPECT_FALSE (manager->GetDevice (0)->IsOpen());
    EXPECT_EQ (a.openHandles, 0);
    EXPECT_EQ (Var ("bkey"), 4.0);
    EXPECT_EQ (services.Count ("HID device lost and closed: VID:0x0001, PID:0x0002"), 1);
    Pass();
    EXPECT_EQ (services.Count ("HID device lost"), 1);
}

TEST_F (HidFixture, ThreadPollsAndStopsWithoutBeingKilled)
{
    FakeHidInterface& d = backend->Add (0x1, 0x2, "/dev/hidraw1");
    Load ({ "hid: 1, 2", "name: dev", "cmd: a", "writesize: 2", "write: #1, 0, U1" });
    manager->Start();
    manager->PostDeviceCommand ("dev", "a,7");
    for (int i = 0; i < 500 && d.Written().empty(); ++i)
        juce::Thread::sleep (2);
    EXPECT_EQ (d.Written(), (std::vector<std::vector<uint8_t>> { { 0, 7 } }));

    // Reloading stops the thread first and leaves it stopped.
    Load ({ "hid: 1, 2", "name: dev" });
    EXPECT_FALSE (manager->IsPolling());
    manager->Start();
    EXPECT_TRUE (manager->StopThread());
    manager->Stop();
    EXPECT_EQ (manager->GetDeviceCount(), 0);
    EXPECT_EQ (d.openHandles, 0);
}

TEST_F (HidFixture, WithNoDeviceOpenThePendantsArrivalIsReported)
{
    // Loads look for a pendant; none is there yet, so the thread has nothing
    // to read and waits for the system to add an interface.
    std::atomic<int> looks { 0 }, reported { 0 };
    manager->SetPendantFinder ([&looks] (HidBackend&) { ++looks; return std::unique_ptr<HidDeviceCls>(); });
    manager->SetArrivalHandler ([&reported] { ++reported; });
    Load ({});
    ASSERT_EQ (looks.load(), 1);
    manager->Start();
    auto lapsFrom = [this] (int from) {
        for (int i = 0; i < 5000 && backend->waits.load() < from + 2; ++i)
            juce::Thread::sleep (2);
        return backend->waits.load() >= from + 2;
    };

    // Another device: not the pendant, nothing to report.
    int laps = backend->waits.load();
    backend->Arrive (0x1, 0x2, "/dev/hidraw3");
    ASSERT_TRUE (lapsFrom (laps));
    EXPECT_EQ (reported.load(), 0);

    // The pendant: reported once, however often the system speaks of it.
    backend->Arrive (HidMpg_HB04B::vendorIdHB04B, HidMpg_HB04B::productIdHB04B, "/dev/hidraw4");
    for (int i = 0; i < 5000 && reported.load() == 0; ++i)
        juce::Thread::sleep (2);
    EXPECT_EQ (reported.load(), 1);
    laps = backend->waits.load();
    backend->Arrive (HidMpg_HB04B::vendorIdHB04B, HidMpg_HB04B::productIdHB04B, "/dev/hidraw5");
    ASSERT_TRUE (lapsFrom (laps));
    EXPECT_EQ (reported.load(), 1);

    // The handler's reload looks again and starts the thread anew.
    manager->ReloadDevices();
    EXPECT_EQ (looks.load(), 2);
    EXPECT_TRUE (manager->IsPolling());
    // A stop interrupts the wait: no time-out, no kill.
    EXPECT_TRUE (manager->StopThread());
    manager->Stop();
    manager->ReloadDevices();
    EXPECT_EQ (looks.load(), 2) << "a stopped manager stays stopped";
}
