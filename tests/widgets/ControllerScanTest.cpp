// The controller scan list against a fake controller list and machine: the
// disconnect while it exists and the reconnect afterwards (only when the
// operator chose no other controller, never while the controller is busy),
// rows and what a click reports, and changes announced from another thread.
#include "WidgetTestSupport.h"

#include "support/gui/LookFixture.h"
#include "widgets/ControllerListScanSource.h"
#include "widgets/MyControllerScan.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using WidgetTest::Settle;

namespace
{
// MyControllerScan takes its rows from a ControllerScanSource and switches the connection through
// a ControllerScanMachine; the fakes here replace both and record the calls. The scan owns the
// list it is given, while the machine is passed by reference and has to outlive it. Announcements
// run from FakeList::Set through the listener that Scan received. The saved connection in
// MySettings is shared state: a test sets it before it builds a scan whose reconnect it checks.
class ControllerScan : public CorvantixTest::LookFixture {};

/** A controller list whose entries a test (or a thread) changes. */
class FakeList : public ControllerScanSource
{
public:
    int32_t GetCount() override
    {
        // The rows are read on the message thread while a test may call Set on another one, so
        // each access to the entries here takes the mutex.
        std::lock_guard<std::mutex> l (mutex);
        return (int32_t) entries.size();
    }
    bool GetItem (int index, Entry& entry) override
    {
        std::lock_guard<std::mutex> l (mutex);
        // The index is checked under the same lock as the copy, because the list may have shrunk
        // since the caller asked for the count. On false the caller's entry is left as it was.
        if (index < 0 || index >= (int) entries.size())
            return false;
        entry = entries[(size_t) index];
        return true;
    }
    juce::String Describe (const Entry& e) override
    {
        return (e.kind == 1 ? "USB" : "Simulation") + juce::String (", Serial: ") + juce::String (e.serial);
    }
    void Scan (bool usb, bool network, int32_t, Listener* l) override
    {
        scans.push_back ({ usb, network });
        listener = l;
    }
    void StopScan() override
    {
        // With the listener cleared, a later Set still changes the entries but announces nothing.
        ++stops;
        listener = nullptr;
    }
    void Set (std::vector<Entry> e)
    {
        {
            // The inner block releases the mutex before the listener is called. A listener that
            // reads the rows at once comes back through GetCount and GetItem, and would block on
            // this non-recursive mutex if it were still held.
            std::lock_guard<std::mutex> l (mutex);
            entries = std::move (e);
        }
        // The pointer is loaded once, so the null check and the call use the same value even if
        // StopScan clears it in between.
        if (auto* l = listener.load())
            l->ControllerListChange();
    }

    std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::pair<bool, bool>> scans;
    std::atomic<Listener*> listener { nullptr };
    int stops = 0;
};

struct FakeMachine : public ControllerScanMachine
{
    bool IsConnected() override { return connected; }
    bool IsBusy() override { return busy; }
    void Disconnect() override
    {
        connected = false;
        ++disconnects;
    }
    void Connect (int32_t kind, int32_t model, int32_t serial, uint32_t ip, int32_t port) override
    {
        // The call is only recorded and connected stays false, so the tests judge a reconnect by
        // this list and not by the flag.
        connects.push_back ({ kind, model, serial, (int32_t) ip, port });
    }
    bool connected = true, busy = false;
    int disconnects = 0;
    std::vector<std::vector<int32_t>> connects;
};

struct ScanListener : public MyControllerScan::Listener
{
    void ControllerSelected (MyControllerScan*, const ControllerScanSource::Entry* e) override
    {
        // A null entry means that no controller is selected; it is recorded as -1 to keep it apart
        // from the serial numbers used here.
        selected.push_back (e != nullptr ? e->serial : -1);
    }
    void ControllerDoubleClicked (MyControllerScan*, const ControllerScanSource::Entry* e) override
    {
        doubled.push_back (e->serial);
    }
    std::vector<int> selected, doubled;
};

void choose (int kind, int model)
{
    // The kind goes into the upper 16 bits and the model into the lower: kind 1 with model 3 gives
    // 0x10003.
    MySettings.connectionPrimaryDevice = kind << 16 | model;
    MySettings.connectionPrimarySerial = 77;
    MySettings.connectionPrimaryIP = 0x0100a8c0;
    MySettings.connectionPrimaryPort = 5000;
}
}

TEST_F (ControllerScan, DisconnectsWhileOpenAndReconnectsOnlyTheSameController)
{
    const struct { int kindAfter, modelAfter; bool reconnects; } cases[] = {
        { 1, 3, true },     // closed without a change
        { 1, 4, false },    // another model chosen
        { 4097, 3, false }, // another kind chosen
    };
    for (const auto& c : cases)
    {
        choose (1, 3);
        MySettings.connectionTypeUSB = 1;
        MySettings.connectionTypeNetwork = 0;
        FakeMachine machine;
        auto list = std::make_unique<FakeList>();
        // The plain pointer is taken before the list is moved into the scan. The scan destroys the
        // list, so the pointer may be used only inside the block below.
        auto* fake = list.get();
        {
            MyControllerScan scan (std::move (list), machine);
            EXPECT_EQ (machine.disconnects, 1);
            ASSERT_EQ (fake->scans.size(), 1u);
            EXPECT_EQ (fake->scans[0], std::make_pair (true, false));
            EXPECT_EQ (scan.preferredHeight, 88);
            // The choice changes while the scan still exists. The reconnect is decided when the
            // block ends and the scan is destroyed, so a change made after it would come too late.
            choose (c.kindAfter, c.modelAfter);
        }
        // This has to be an ASSERT, since the next step reads the first recorded call.
        ASSERT_EQ (machine.connects.size(), c.reconnects ? 1u : 0u) << c.kindAfter << "/" << c.modelAfter;
        if (c.reconnects)
        {
            EXPECT_EQ (machine.connects[0], (std::vector<int32_t> { 1, 3, 77, 0x0100a8c0, 5000 }));
        }
    }
}

TEST_F (ControllerScan, NeverSwitchesABusyController)
{
    choose (1, 3);
    FakeMachine machine;
    machine.busy = true;
    auto list = std::make_unique<FakeList>();
    auto* fake = list.get();
    {
        MyControllerScan scan (std::move (list), machine);
        EXPECT_FALSE (scan.IsScanning());
        EXPECT_EQ (machine.disconnects, 0) << "a running program keeps its controller";
        EXPECT_TRUE (fake->scans.empty());
        // An explicit request is refused as well, not only the scan that construction starts.
        scan.Scan (true, true);
        EXPECT_TRUE (fake->scans.empty());
    }
    EXPECT_TRUE (machine.connects.empty());

    // Busy again by the time the page closes: no reconnect either.
    FakeMachine later;
    {
        MyControllerScan scan (std::make_unique<FakeList>(), later);
        // The machine was idle at construction and so was disconnected, which makes a reconnect
        // due; the busy flag at closing is what holds it back.
        later.busy = true;
    }
    EXPECT_TRUE (later.connects.empty());
}

TEST_F (ControllerScan, ClicksReportCopiesOfTheEntries)
{
    FakeMachine machine;
    auto list = std::make_unique<FakeList>();
    auto* fake = list.get();
    ScanListener listener;
    // The page is declared before the scan, so the scan is destroyed first and leaves a parent
    // that still exists.
    WidgetTest::DesktopPage page (100, 100, 500, 200);
    MyControllerScan scan (std::move (list), machine);
    scan.SetScanListener (&listener);
    page.addAndMakeVisible (scan);
    scan.setBounds (10, 10, 400, 88);
    EXPECT_EQ (scan.getNumRows(), 0);
    EXPECT_EQ (listener.selected, std::vector<int> { -1 }) << "an empty list clears the page's details";

    fake->Set ({ { 0, 0, 0, 0 }, { 1, 3, 1234, 0 } });
    EXPECT_EQ (scan.GetRowText (1), "USB, Serial: 1234");
    // The list has two entries, so GetItem fails for row 5 and the placeholder text is shown.
    EXPECT_EQ (scan.GetRowText (5), "???");

    scan.GetListBox().selectRow (1);
    auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &scan,
                                   &scan, juce::Time(), {}, juce::Time(), 1, false);
    // Whatever was reported up to here is dropped, so the checks below count the two calls alone:
    // the double click adds nothing to the single clicks.
    listener.selected.clear();
    scan.listBoxItemClicked (1, event);
    scan.listBoxItemDoubleClicked (1, event);
    EXPECT_EQ (listener.selected, std::vector<int> { 1234 });
    EXPECT_EQ (listener.doubled, std::vector<int> { 1234 });

    // The entry behind the selected row goes: nothing is reported, nothing dangles.
    { std::lock_guard<std::mutex> l (fake->mutex); fake->entries.resize (1); }
    // The entries were cut directly and not through Set, so no refresh ran and the list box still
    // believes in row 1. The click has to look the entry up again and find it gone.
    listener.selected.clear();
    scan.listBoxItemClicked (1, event);
    EXPECT_TRUE (listener.selected.empty());
}

TEST_F (ControllerScan, ChangesFromAnotherThreadRefreshOnTheMessageThread)
{
    FakeMachine machine;
    auto list = std::make_unique<FakeList>();
    auto* fake = list.get();
    MyControllerScan first (std::move (list), machine);
    auto otherList = std::make_unique<FakeList>();
    auto* otherFake = otherList.get();
    MyControllerScan second (std::move (otherList), machine);

    fake->Set ({ { 1, 3, 1, 0 } });
    // The selection serves as the marker: a refresh clears it, so a row still selected means that
    // no refresh has run.
    first.GetListBox().selectRow (0);
    std::thread enumeration ([fake] { fake->Set ({ { 1, 3, 1, 0 }, { 1, 3, 2, 0 } }); });
    // After the join the announcement has certainly been made, so the selection that is still
    // there shows a refresh put off, not one that has yet to be asked for.
    enumeration.join();
    EXPECT_EQ (first.GetListBox().getNumSelectedRows(), 1) << "the refresh waits for the message thread";
    Settle();
    EXPECT_EQ (first.GetListBox().getNumSelectedRows(), 0) << "refreshed: the rows are new";

    // The second list has as many entries as the first: it refreshes all the same.
    otherFake->Set ({ { 1, 3, 5, 0 }, { 1, 3, 6, 0 } });
    second.GetListBox().selectRow (1);
    // This change is announced on the message thread, where the refresh runs within the call; no
    // Settle is needed before the check.
    otherFake->Set ({ { 1, 3, 5, 0 }, { 1, 3, 6, 0 }, { 0, 0, 0, 0 } });
    EXPECT_EQ (second.GetListBox().getNumSelectedRows(), 0) << "a refresh deselects: each list keeps its own count";
}

TEST_F (ControllerScan, RowsOfTheProgramsControllerList)
{
    // With both connection types off, the simulation is the one row expected at the start.
    MySettings.connectionTypeUSB = 0;
    MySettings.connectionTypeNetwork = 0;
    FakeMachine machine;
    ControllerListCls::Options options;
    options.runTimers = false;
    auto source = std::make_unique<ControllerListScanSource> (std::make_unique<ControllerListCls> (options));
    // The reference is taken before the source is moved. The scan then owns the source and with it
    // the list, so the reference holds as long as the scan does.
    auto& list = source->GetList();
    MyControllerScan scan (std::move (source), machine);
    Settle();
    ASSERT_EQ (scan.getNumRows(), 1);
    EXPECT_EQ (scan.GetRowText (0), "Simulation");

    // A controller answers the discovery on its thread.
    std::thread discovery ([&list]
    {
        UsbDeviceInfo e;
        e.kind = UsbDeviceInfo::kindNetwork;
        e.type = 49;
        e.serialNumber = 5;
        // The address is stored with its first number in the lowest byte: C0, A8, 01, 0A read from
        // the low end give 192.168.1.10.
        e.ip = 0x0A01A8C0;
        list.Add (e);
    });
    discovery.join();
    Settle();
    ASSERT_EQ (scan.getNumRows(), 2);
    EXPECT_EQ (scan.GetRowText (1), "NET, Corvantix LARCH, Serial: 5, IP:192.168.1.10");
    EXPECT_EQ (scan.GetRowText (2), "???");
}
