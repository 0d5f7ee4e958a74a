// The Connection page with real input against the running system: the
// network discovery finds a fake controller of the maker's family on
// 127.0.0.2, a double-click in the list makes it the primary controller and
// OK connects it; the simulator is chosen again the same way. When the
// simulated machine runs a program the page, chosen then, neither disconnects
// it nor scans, and OK is refused with a message.
#include "SettingsInputFixture.h"

#include "FakeLarchUdpServer.h"
#include "controllers/ControllerSim.h"
#include "globals/SimulatedMachine.h"
#include "settingsdialog/pages/Form_Settings_Connection.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MyTextEditor.h"

using namespace SettingsInput;

namespace
{
constexpr int32_t fakeSerial = 4321;
constexpr int32_t networkLarch9 = (4097 << 16) | 49;

class ConnectionInput : public SettingsDialogInput
{
protected:
    Form_Settings_Connection& page() { return *dynamic_cast<Form_Settings_Connection*> (form()->GetCurrentPage()); }
    MyControllerScan& scan() { return page().GetScanList(); }

    void openConnection()
    {
        ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
        ASSERT_NE (form(), nullptr);
        ASSERT_NO_FATAL_FAILURE (clickRow (rowOf ("Set/Connection")));
        ASSERT_NE (dynamic_cast<Form_Settings_Connection*> (form()->GetCurrentPage()), nullptr);
    }

    /** The row of the scan list whose text contains the text, once it is listed; -1 when it never is. */
    int waitForRow (const juce::String& text)
    {
        int found = -1;
        pumpUntil ([&] {
            for (int row = 0; row < scan().getNumRows(); ++row)
                if (scan().GetRowText (row).contains (text))
                    found = row;
            return found >= 0;
        });
        return found;
    }

    void doubleClickRow (int row)
    {
        auto& list = scan().GetListBox();
        list.scrollToEnsureRowIsOnscreen (row);
        XDo::Pump (100);
        ASSERT_TRUE (XDo::MoveTo (list, list.getRowPosition (row, true).getCentre()));
        ASSERT_TRUE (XDo::Run ({ "click", "--repeat", "2", "--delay", "80", "1" }));
        XDo::Pump (200);
    }
};

/** A fake controller on 127.0.0.2 that answers on the discovery's port and
    names that port as its own, so the link reaches it there too. */
struct LoopbackController
{
    LoopbackController()
    {
        // A free port on the fake's address, taken by a first server for a moment.
        {
            FakeController::FakeLarchDevice probe;
            FakeController::FakeLarchUdpServer first (probe);
            if (! first.StartOn (address, 0))
                return;
            port = first.GetPort();
        }
        FakeController::FakeLarchDevice::Config c;
        c.serial = fakeSerial;
        c.ip = address;
        c.port = port;
        device = std::make_unique<FakeController::FakeLarchDevice> (c);
        server = std::make_unique<FakeController::FakeLarchUdpServer> (*device);
        if (! server->StartOn (address, port))
            server.reset();
    }

    const int32_t address = FakeController::FakeLarchUdpServer::LoopbackAddress (2);
    int port = 0;
    std::unique_ptr<FakeController::FakeLarchDevice> device;
    std::unique_ptr<FakeController::FakeLarchUdpServer> server;
};
} // namespace

TEST_F (ConnectionInput, ANetworkControllerChosenInTheListIsConnectedAndTheSimulatorComesBack)
{
    LoopbackController fake;
    ASSERT_NE (fake.server, nullptr) << "no loopback socket for the fake controller";
    ASSERT_TRUE (MyGlobals.machineState.Connect (0, 0, 0, 0, 0));
    ASSERT_EQ (MyGlobals.machineState.GetSerial(), ControllerSim::simSerialNumber);

    // Discovery over the network only, aimed at the fake on loopback.
    MySettings.connectionTypeNetwork = 1;
    MySettings.connectionAdapterIP = FakeController::FakeLarchUdpServer::LoopbackAddress();
    MySettings.connectionPort = fake.port;
    shell->GetMainForm()->GetToolWindows().GetSettingsHost().SetDiscoveryTargets ({ "127.0.0.2" });

    ASSERT_NO_FATAL_FAILURE (openConnection());
    EXPECT_TRUE (scan().IsScanning()) << "an idle controller is disconnected for the scan";
    const int row = waitForRow ("127.0.0.2");
    ASSERT_GE (row, 0) << "the fake was never listed";
    ASSERT_NO_FATAL_FAILURE (doubleClickRow (row));
    EXPECT_EQ (page().GetSettings()->connectionPrimaryDevice, networkLarch9);
    EXPECT_EQ (page().GetSettings()->connectionPrimarySerial, fakeSerial);
    EXPECT_TRUE (page().Find<MyTextEditor> ("primary")->getText().contains ("127.0.0.2"))
        << page().Find<MyTextEditor> ("primary")->getText();
    ASSERT_NO_FATAL_FAILURE (ok());

    EXPECT_EQ (MySettings.connectionPrimaryDevice, networkLarch9);
    EXPECT_EQ (MySettings.connectionPrimaryIP, fake.address);
    EXPECT_EQ (MySettings.connectionPrimaryPort, fake.port);
    ASSERT_TRUE (pumpUntil ([] { return MyGlobals.machineState.IsInit(); }));
    EXPECT_EQ (MyGlobals.machineState.GetSerial(), fakeSerial);
    const int requests = fake.device->GetRequestCount();
    EXPECT_GT (requests, 0);

    // And back: the simulator's row, OK, and the simulator runs the machine.
    ASSERT_NO_FATAL_FAILURE (openConnection());
    const int simulation = waitForRow ("Simulation");
    ASSERT_GE (simulation, 0);
    ASSERT_NO_FATAL_FAILURE (doubleClickRow (simulation));
    EXPECT_EQ (page().GetSettings()->connectionPrimaryDevice, 0);
    ASSERT_NO_FATAL_FAILURE (ok());
    EXPECT_EQ (MySettings.connectionPrimaryDevice, 0);
    EXPECT_EQ (MySettings.connectionPrimaryIP, 0);
    ASSERT_TRUE (pumpUntil ([] { return MyGlobals.machineState.IsInit(); }));
    EXPECT_EQ (MyGlobals.machineState.GetSerial(), ControllerSim::simSerialNumber);
    EXPECT_TRUE (MyGlobals.GetSettingsFile().loadFileAsString().contains ("connectionPrimaryDevice"));
}

TEST_F (ConnectionInput, AMachineRunningAProgramKeepsItsControllerAndTheDialogRefusesOk)
{
    PanelsTest::SimulatedMachine machine (false);
    ASSERT_TRUE (MyGlobals.machineState.IsInit());
    // The menu offers the dialog only to an idle machine: it is opened on
    // another page, then a program starts (as from a remote source), then
    // the Connection page is chosen.
    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    ASSERT_NE (form(), nullptr);
    ASSERT_NO_FATAL_FAILURE (clickRow (rowOf ("Set/General")));
    ASSERT_TRUE (PanelsTest::SimulatedMachine::Run ("G21 G90 G1 X195 F600"));
    ASSERT_TRUE (PanelsTest::SimulatedMachine::WaitFor ([] { return PanelsTest::SimulatedMachine::MotorPosition (0) > 0.5; }, 10000));

    ASSERT_NO_FATAL_FAILURE (clickRow (rowOf ("Set/Connection")));
    ASSERT_NE (dynamic_cast<Form_Settings_Connection*> (form()->GetCurrentPage()), nullptr);
    EXPECT_FALSE (scan().IsScanning()) << "a busy controller is never disconnected for a scan";
    EXPECT_TRUE (MyGlobals.machineState.IsInit());
    // An edit on the page: safe mode ticked.
    auto* safeMode = page().Find<MyRadioButton> ("connectionSafemode");
    ASSERT_NE (safeMode, nullptr);
    const int before = page().GetSettings()->connectionSafemode;
    ASSERT_TRUE (XDo::ClickCentre (*safeMode->GetButton (0)));
    XDo::Pump (100);
    EXPECT_NE (page().GetSettings()->connectionSafemode, before);
    const double x = PanelsTest::SimulatedMachine::MotorPosition (0);
    // The refusal is a message box with its own loop: read, then closed with Return.
    juce::String message;
    bool forced = false;
    int tries = 0;
    std::function<void()> answer = [&] {
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
        {
            if (++tries < 200)
                juce::Timer::callAfterDelay (50, answer);
            return;
        }
        message = box->getDescription();   // the title and the text, as the framework gives it to screen readers
        box->toFront (true);
        XDo::Pump (100);
        XDo::Key ("Return");
        if (! pumpUntil ([box] { return juce::Component::getCurrentlyModalComponent() != box; }, 3000))
        {
            forced = true;
            box->exitModalState (0);
        }
    };
    juce::Timer::callAfterDelay (100, answer);
    ASSERT_TRUE (XDo::ClickCentre (form()->GetOkButton()));
    ASSERT_TRUE (pumpUntil ([&message] { return message.isNotEmpty(); }));
    XDo::Pump (200);
    EXPECT_TRUE (message.contains ("cannot be applied while the machine runs")) << message;
    EXPECT_FALSE (forced) << "Return did not close the message";
    EXPECT_NE (settingsWindow(), nullptr) << "OK is refused while the program runs: the dialog stays";
    EXPECT_TRUE (MyGlobals.machineState.IsInit());
    EXPECT_TRUE (PanelsTest::SimulatedMachine::WaitFor (
        [x] { return PanelsTest::SimulatedMachine::MotorPosition (0) > x + 0.5; }, 10000))
        << "the program goes on moving";

    ASSERT_TRUE (XDo::ClickCentre (form()->GetCancelButton()));
    ASSERT_TRUE (pumpUntil ([this] { return settingsWindow() == nullptr; }));
    EXPECT_TRUE (MyGlobals.machineState.IsInit());
    EXPECT_FALSE (MyGlobals.machineState.IsIdle()) << "the program still runs";
    EXPECT_EQ (MySettings.connectionSafemode, before) << "nothing was applied";

    MyGlobals.motionEngine.RequestStop();
    PanelsTest::SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.IsIdle(); }, 10000);
}
