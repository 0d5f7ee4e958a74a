/*
 * Checks how the machine state holds its controller: connecting, replacing and releasing it,
 * passing commands on, and getting an emergency stop through while another thread holds the
 * controller lock. Tests that need a connected controller install a recorder, call the machine
 * state and compare the texts the recorder kept. One table of forwarders runs against the dummy, a
 * ready recorder and a recorder that is not ready. The threaded tests wait on atomic flags until
 * the lock is held, and only then make the call under test.
 */
#include "MachineStateFixture.h"

#include "controllers/ControllerDummy.h"
#include "controllers/ControllerFactory.h"

#include <chrono>
#include <functional>
#include <thread>

using CorvantixTest::MachineState;
using CorvantixTest::RecordingController;

namespace
{

// Counts the notices sent on connecting, which also come when the connect fails. It lives on a
// test's stack, so the tests set the listener back to null before they end.
struct CountingConnectListener : MachineStateCls::ConnectListener
{
    int calls = 0;
    void ControllerConnected() override { ++calls; }
};

// The two ends differ so that a record can show both: Move expects 1 and 9 in its text, from
// steps[0] and steps[8].
const int32_t steps[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
// Starts with -3 so that an array that arrives reads differently from a null one, for which the
// row without backlash expects -1.
const int16_t backlash[9] = { -3, 0, 0, 0, 0, 0, 0, 0, 0 };
// The first byte is 171 in decimal, which is how the ExtOut, Serial and I2C rows expect to see it.
const uint8_t bytes[4] = { 0xAB, 1, 2, 3 };

struct Forwarder
{
    // Labels a failure and also steers the tests: rows whose name contains "Enable" are left out
    // where an answer of 0 is expected.
    const char* name;
    std::function<int (MachineStateCls&)> call;
    const char* expectedCall;   ///< the controller's record of it
};

// Every forwarder with arguments that show they arrive unchanged.
const Forwarder forwarders[] = {
    { "SendSetup", [] (MachineStateCls& m) { return m.SendSetup(); }, "SendSetup" },
    { "SendRawPacket", [] (MachineStateCls& m) { return m.SendRawPacket (bytes, nullptr); }, "SendRawPacket 1 0" },
    { "Synchronize", [] (MachineStateCls& m) { return m.Synchronize (5, 17); }, "Synchronize 5 17" },
    { "Begin", [] (MachineStateCls& m) { return m.Begin (-1, -1, 1, steps); }, "Begin -1 -1 1 1 9" },
    { "Abort", [] (MachineStateCls& m) { return m.Abort(); }, "Abort" },
    { "Flush", [] (MachineStateCls& m) { return m.Flush(); }, "Flush" },
    { "ClearBuffer", [] (MachineStateCls& m) { return m.ClearBuffer(); }, "ClearBuffer" },
    { "Move", [] (MachineStateCls& m) { return m.Move (3, 12, steps, 2.5f, 100.0f, backlash, 18); },
      "Move 3 12 1 9 2.5 100 -3 18" },
    { "Move without backlash", [] (MachineStateCls& m) { return m.Move (3, 12, steps, 2.5f, 100.0f, nullptr, 128); },
      "Move 3 12 1 9 2.5 100 -1 128" },
    { "Backlash", [] (MachineStateCls& m) { return m.Backlash (4, 13, backlash); }, "Backlash 4 13 -3" },
    { "SetPosition", [] (MachineStateCls& m) { return m.SetPosition (6, 14, 0x1ff, steps); }, "SetPosition 6 14 511 1" },
    { "Probe", [] (MachineStateCls& m) { return m.Probe (7, 15, 2); }, "Probe 7 15 2" },
    { "Delay", [] (MachineStateCls& m) { return m.Delay (8, 16, 1.5); }, "Delay 8 16 1.5" },
    { "Spindle", [] (MachineStateCls& m) { return m.Spindle (9, 17, -1, 12000.0f, 1); }, "Spindle 9 17 -1 12000 1" },
    { "SpindleCmd", [] (MachineStateCls& m) { return m.SpindleCmd (9, 17, 3, 800.0f, 0); }, "SpindleCmd 9 17 3 800 0" },
    { "CoolantMist", [] (MachineStateCls& m) { return m.CoolantMist (1, 2, 1, 0); }, "CoolantMist 1 2 1 0" },
    { "CoolantFlood", [] (MachineStateCls& m) { return m.CoolantFlood (1, 2, 0, 1); }, "CoolantFlood 1 2 0 1" },
    { "Output", [] (MachineStateCls& m) { return m.Output (1, 2, 32, 1, 1); }, "Output 1 2 32 1 1" },
    { "OutputPWM", [] (MachineStateCls& m) { return m.OutputPWM (1, 2, 3, 5000.0, 25.0, 0); }, "OutputPWM 1 2 3 5000 25 0" },
    { "ExtOut", [] (MachineStateCls& m) { return m.ExtOut (1, 2, 2, 7, bytes, 4, 30, 8); }, "ExtOut 1 2 2 7 171 4 30 8" },
    { "Serial", [] (MachineStateCls& m) { return m.Serial (1, 2, 1, bytes, 4, 31, 0); }, "Serial 1 2 1 171 4 31 0" },
    { "I2C", [] (MachineStateCls& m) { return m.I2C (1, 2, 0x50, bytes, 4, 32, 2); }, "I2C 1 2 80 171 4 32 2" },
    { "SetOption", [] (MachineStateCls& m) { return m.SetOption (1, 2, 1, 0.25, 1); }, "SetOption 1 2 1 0.25 1" },
    { "THCTrigger", [] (MachineStateCls& m) { return m.THCTrigger (1, 3); }, "THCTrigger 1 3" },
    { "ProbeTrigger", [] (MachineStateCls& m) { return m.ProbeTrigger(); }, "ProbeTrigger" },
    { "MotorsEnable", [] (MachineStateCls& m) { m.MotorsEnable (-1, -1, true, 1); return 1; }, "MotorsEnable -1 -1 1 1" },
    { "LimitsHardEnable", [] (MachineStateCls& m) { m.LimitsHardEnable (-1, -1, false, 1); return 1; },
      "LimitsHardEnable -1 -1 0 1" },
};

} // namespace

// Tries the dummy as a bare object and then as the controller that the machine state holds before
// the first Connect. Because it answers 0, a command sent with nothing connected is reported as
// not done instead of needing a separate case.
TEST_F (MachineState, TheDummyAnswersZeroToEverything)
{
    ControllerDummy dummy;
    EXPECT_EQ (dummy.GetDeviceType(), 0);
    EXPECT_EQ (dummy.GetFirmwareVersion(), 0);
    // This is -1 and not 0, so it differs from the firmware version of 0 that the dummy reports.
    EXPECT_EQ (dummy.GetRequiredVersion(), -1);
    EXPECT_EQ (dummy.GetSerialNumber(), 0);
    EXPECT_EQ (dummy.GetDeviceLink(), nullptr);
    EXPECT_FALSE (dummy.Open());
    EXPECT_EQ (dummy.Update (0), 0);
    EXPECT_FALSE (dummy.IsReady());
    EXPECT_FALSE (dummy.ReportsSourceIndex());
    EXPECT_EQ (dummy.CreateReplyEvent (1), nullptr);
    EXPECT_EQ (dummy.GetIOGroupCount(), 0);
    IOGroupInfo info;
    EXPECT_FALSE (dummy.GetIOGroup (0, info));
    int32_t states[32], scale[32];
    EXPECT_EQ (dummy.GetIOGroupState (100, states, scale), 0);
    EXPECT_EQ (dummy.SendRawPacket (nullptr, nullptr), 0);
    EXPECT_EQ (dummy.Move (0, 0, steps, 1, 1, nullptr, 0), 0);
    EXPECT_EQ (dummy.SetEStop (1), 0);
    EXPECT_EQ (dummy.SetOption (0, 0, 1, 1.0, 0), 0);

    // Installed: every forwarder answers 0, and so do the holder's queries.
    for (const auto& f : forwarders)
    {
        // The two Enable rows return a fixed 1 from their lambdas whatever the controller does, so
        // comparing them with 0 would fail without saying anything about the dummy.
        if (std::string (f.name).find ("Enable") == std::string::npos)
        {
            EXPECT_EQ (f.call (machine), 0) << f.name;
        }
    }
    EXPECT_EQ (machine.GetDeviceLink(), nullptr);
    EXPECT_EQ (machine.SetEStop (1), 0);
    EXPECT_EQ (machine.UpdateController(), 0);
    EXPECT_FALSE (machine.ReportsSourceIndex());
    EXPECT_EQ (machine.CreateReplyEvent (5), nullptr);
    EXPECT_EQ (machine.GetIOGroupCount(), 0);
    EXPECT_FALSE (machine.GetIOGroupInfo (0, info));
}

TEST_F (MachineState, ForwardersReachAReadyControllerWithTheirArgumentsUnchanged)
{
    auto& c = ConnectRecorder();
    for (const auto& f : forwarders)
    {
        // Emptied for each row, so that the comparison below covers the whole list: a forwarder
        // that called the controller twice, or made a second kind of call, fails as well as one
        // with altered arguments.
        c.ClearCalls();
        c.commandResult = 1;
        EXPECT_EQ (f.call (machine), 1) << f.name;
        EXPECT_EQ (c.Calls(), std::vector<std::string> { f.expectedCall }) << f.name;
    }

    // The controller's answer is passed on.
    c.commandResult = 0;
    // Together with the 1 expected in the loop, this rules out a forwarder that answers a
    // constant.
    EXPECT_EQ (machine.Delay (1, 1, 0.5), 0);
}

TEST_F (MachineState, ANotReadyControllerIsNotCalled)
{
    auto& c = ConnectRecorder();
    c.ready = false;
    // Cleared after the connect, so that the later check for an empty list covers only the
    // commands sent while the controller is not ready.
    c.ClearCalls();
    for (const auto& f : forwarders)
    {
        if (std::string (f.name).find ("Enable") == std::string::npos)
        {
            EXPECT_EQ (f.call (machine), 0) << f.name;
        }
    }
    EXPECT_EQ (machine.GetIOGroupCount(), 0);
    EXPECT_EQ (machine.SetEStop (1), 0);
    EXPECT_TRUE (c.Calls().empty());

    // The update, the source-index query and the reply event skip the test.
    EXPECT_EQ (machine.UpdateController(), 1);
    EXPECT_EQ (machine.UpdateControllerNow(), 1);
    EXPECT_TRUE (machine.ReportsSourceIndex());
    // The two updates differ in the number they hand to the controller: UpdateController gives 10
    // and UpdateControllerNow gives 0.
    EXPECT_EQ (c.Calls(), (std::vector<std::string> { "Update 10", "Update 0", "ReportsSourceIndex" }));
}

TEST_F (MachineState, ConnectOpensTheFactorysControllerAndKeepsItsIdentity)
{
    CountingConnectListener listener;
    machine.SetConnectListener (&listener);
    int32_t firmware = -1, serial = -1;
    // Before the first successful connect there is no identity to give, which the false return
    // reports.
    EXPECT_FALSE (machine.GetLastControllerIdentity (firmware, serial));

    // The five values all differ, so two arguments swapped on the way to the factory would show in
    // the checks below.
    EXPECT_TRUE (machine.Connect (1, 49, 4711, 0x0100A8C0, 4357));
    ASSERT_EQ (factoryCalls.size(), 1u);
    EXPECT_EQ (factoryCalls[0].kind, 1);
    EXPECT_EQ (factoryCalls[0].model, 49);
    EXPECT_EQ (factoryCalls[0].serial, 4711);
    EXPECT_EQ (factoryCalls[0].ip, 0x0100A8C0);
    EXPECT_EQ (factoryCalls[0].port, 4357);
    EXPECT_EQ (listener.calls, 1);
    // The identity is kept for the settings, which take it on their own thread.
    EXPECT_TRUE (machine.GetLastControllerIdentity (firmware, serial));
    EXPECT_EQ (firmware, kRequiredFirmwareVersion);
    EXPECT_EQ (serial, 4711);
    // The record starts at zero, so the firmware and serial read from it afterwards must come from
    // the copy.
    SettingsStruct record {};
    machine.CopyControllerFacts (record);
    EXPECT_EQ (record.firmware, kRequiredFirmwareVersion);
    EXPECT_EQ (record.serial, 4711);
    EXPECT_TRUE (machine.IsInit());
    EXPECT_TRUE (machine.IsVersionOk());
    EXPECT_EQ (machine.GetDeviceType(), 1);
    EXPECT_EQ (machine.GetConnectTime(), 1234);

    // A second connect closes and deletes the first controller.
    EXPECT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    // The count is 1 after two connects because it covers the first connected controller; the
    // dummy that was in place before it does not add to it.
    EXPECT_EQ (destroyedControllers.load(), 1);
    EXPECT_EQ (factoryCalls.size(), 2u);
    EXPECT_EQ (listener.calls, 2);

    // Disconnect closes the controller and leaves the reset state.
    machine.Disconnect();
    EXPECT_EQ (destroyedControllers.load(), 2);
    EXPECT_FALSE (machine.IsInit());
    // The reset state has -1 as its source index, which cannot be mistaken for a first index of 0.
    EXPECT_EQ (machine.GetSourceIndex(), -1);
    EXPECT_EQ (machine.Synchronize (1, 1), 0);
    machine.Disconnect();                       // again: one dummy replaces the other
    EXPECT_EQ (machine.Synchronize (1, 1), 0);
    machine.SetConnectListener (nullptr);
}

TEST_F (MachineState, AFailedOpenLeavesTheDummyAndTheSettingsAsTheyWere)
{
    CountingConnectListener listener;
    machine.SetConnectListener (&listener);
    // Left over from before the connect on purpose: the 0 that GetOutput must give further down
    // shows that a failed connect still resets the status.
    MachineStatus.outputs = 0xff;

    nextOpenResult = false;
    EXPECT_FALSE (machine.Connect (0, 0, 0, 0, 0));
    // The controller was made but did not open, so it is deleted during Connect and does not stay
    // installed.
    EXPECT_EQ (destroyedControllers.load(), 1);
    EXPECT_EQ (listener.calls, 1);
    SettingsStruct record {};
    // These stand for settings kept from an earlier controller. After a failed open there are no
    // new facts to copy, so 111 and 222 must survive instead of being overwritten with zeros.
    record.firmware = 111;
    record.serial = 222;
    machine.CopyControllerFacts (record);
    EXPECT_EQ (record.firmware, 111);
    EXPECT_EQ (record.serial, 222);
    EXPECT_FALSE (machine.IsInit());
    EXPECT_EQ (machine.GetOutput(), 0u);
    EXPECT_EQ (machine.Synchronize (1, 1), 0);

    // No controller for the values (an unknown model): the dummy stays, and
    // the panels are still told.
    makeController = false;
    EXPECT_FALSE (machine.Connect (1, 53, 0, 0, 0));
    EXPECT_EQ (listener.calls, 2);
    EXPECT_FALSE (machine.IsInit());
    EXPECT_EQ (machine.GetDeviceLink(), nullptr);
    machine.SetConnectListener (nullptr);
}

// Release deletes the connected controller, and the calls after it must answer the same 0 that the
// dummy gives. A caller therefore need not find out first whether a controller is still held.
TEST_F (MachineState, ReleaseLeavesNoController)
{
    ConnectRecorder();
    machine.ReleaseController();
    EXPECT_EQ (destroyedControllers.load(), 1);
    EXPECT_EQ (machine.UpdateController(), 0);
    EXPECT_EQ (machine.Synchronize (1, 1), 0);
    EXPECT_EQ (machine.GetIOGroupCount(), 0);
    EXPECT_EQ (machine.SetEStop (1), 0);
}

TEST (ControllerFactory, ChoiceByConnectionKindAndModel)
{
    // The kind is decided first and the model only matters within some kinds. Model 49 gives
    // larch9 under kind 1, larch9Network under kind 4097 and the simulator under kind 99, while an
    // unmatched model under kinds 1 and 4097 gives none and not the simulator.
    struct Case { int32_t kind, model; ControllerChoice choice; };
    const Case cases[] = {
        { 1, 49, ControllerChoice::larch9 },
        { 1, 50, ControllerChoice::larch4 },
        { 1, 51, ControllerChoice::larchEco },
        { 1, 52, ControllerChoice::larchDrv },
        { 1, 53, ControllerChoice::none },
        { 1, 0, ControllerChoice::none },
        { 4097, 49, ControllerChoice::larch9Network },
        { 4097, 50, ControllerChoice::none },
        { 0, 0, ControllerChoice::simulator },
        { 17, 1, ControllerChoice::simulator },
        { 4113, 2, ControllerChoice::simulator },
        { 99, 49, ControllerChoice::simulator },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChooseController (c.kind, c.model), c.choice) << c.kind << "/" << c.model;

    // A model without a controller class gives none.
    EXPECT_EQ (ControllerFactory (1, 53, 0, 0, 0), nullptr);
}

TEST_F (MachineState, IOGroupForwardersDoNotWaitForTheLock)
{
    auto& c = ConnectRecorder();
    std::atomic<bool> holding { false }, release { false };
    // Keeps the controller lock until the main thread sets release, which happens only after the
    // IO group queries have returned. A query that took the lock would therefore hang the test
    // instead of failing an expectation.
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (machine.GetLock());
        holding = true;
        while (! release.load())
            std::this_thread::yield();
    });
    // Without this wait the queries could run before the lock is taken, and the test would pass
    // without proving anything.
    while (! holding.load())
        std::this_thread::yield();

    IOGroupInfo info;
    int32_t states[32] = {}, scale[32] = {};
    EXPECT_EQ (machine.GetIOGroupCount(), 12);
    EXPECT_TRUE (machine.GetIOGroupInfo (3, info));
    EXPECT_EQ (info.groupId, 103);
    // The info is looked up by index, 3, but the values are asked for by the group id found there,
    // 103.
    EXPECT_EQ (machine.GetIOGroupValues (103, states, scale), 1);
    EXPECT_EQ (states[0], 1);
    release = true;
    holder.join();
    EXPECT_TRUE (c.Called ("GetIOGroupState 103"));
}

//==============================================================================
// Software emergency stop

TEST_F (MachineState, EStopWithTheLockFreeIsDeliveredAtOnce)
{
    auto& c = ConnectRecorder();
    c.ClearCalls();

    EXPECT_EQ (machine.SetEStop (1), 1);
    EXPECT_EQ (c.Calls(), std::vector<std::string> { "SetEStop 1" });
    // With the lock free, the requester carries out its own delivery, so the recorder sees this
    // thread. When another thread is blocked in a command, that thread delivers instead.
    EXPECT_EQ (c.estopThread.load(), std::this_thread::get_id());
    // The stop goes two ways, to the controller and into the control block, and switching it off
    // has to clear the block's request again.
    EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestImmediateStop);
    EXPECT_TRUE (machine.IsEStop());

    EXPECT_EQ (machine.SetEStop (0), 1);
    EXPECT_TRUE (c.Called ("SetEStop 0"));
    EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestNone);

    // Nothing is delivered twice.
    c.ClearCalls();
    // The next entry into the controller delivers whatever is pending, so a request left behind
    // would be recorded ahead of this update.
    EXPECT_EQ (machine.UpdateController(), 1);
    EXPECT_EQ (c.Calls(), std::vector<std::string> { "Update 10" });
}

// The engine thread is inside a buffered Move that waits for the device and
// holds the controller lock; the operator's emergency stop arrives from another
// thread. It must reach the controller within one poll of that wait, be
// carried out by the waiting command's own thread, end the wait, and answer the
// requester, which never waits for the controller lock.
TEST_F (MachineState, EStopReachesAControllerBlockedInABufferedCommand)
{
    auto& c = ConnectRecorder();
    c.blockMoves = true;
    c.ClearCalls();

    // Starts at -1, so that the 0 checked later can only be what Move returned.
    std::atomic<int> moveAnswer { -1 };
    std::thread engine ([&]
    {
        moveAnswer = machine.Move (3, 12, steps, 1.0f, 10.0f, nullptr, 18);
    });
    // Once moveWaiting is set, the engine thread is inside the wait and holds the lock. Posting
    // earlier could find the lock free and take the direct path, which is not the one tested here.
    while (! c.moveWaiting.load())
        std::this_thread::yield();
    // Let the wait go on for a while, holding the lock.
    while (c.polls.load() < 20)
        std::this_thread::yield();

    // Read before the request is posted, so that the bound on polls is counted from a point no
    // later than the post. If 20 is read here, the stop must be seen by poll 22 at the latest.
    const int pollBefore = c.polls.load();
    const auto start = std::chrono::steady_clock::now();
    const int answer = machine.SetEStop (1);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The stop is what lets Move return, so this join would hang if the request did not end the
    // wait. It also has to come before moveAnswer is read.
    engine.join();

    EXPECT_EQ (answer, 1);
    EXPECT_EQ (moveAnswer.load(), 0);                           // the wait gave up
    EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestImmediateStop);
    // Checked ahead of the upper bound, because a value of 0 would meet that bound without the
    // stop having been seen during a poll.
    ASSERT_GT (c.estopSeenAtPoll.load(), 0);
    // The poll under way when the request was posted may have looked before
    // it; the next one takes it.
    EXPECT_LE (c.estopSeenAtPoll.load(), pollBefore + 2);
    EXPECT_NE (c.estopThread.load(), std::this_thread::get_id());   // delivered by the waiting command
    EXPECT_TRUE (c.Called ("SetEStop 1"));
    // Staying under the time limit shows that the requester was woken by the delivery and did not
    // simply run out its wait.
    EXPECT_LT (waited, std::chrono::milliseconds (MachineStateCls::estopDeliveryTimeoutMs));

    // Off arrives the ordinary way now that the lock is free.
    c.blockMoves = false;
    EXPECT_EQ (machine.SetEStop (0), 1);
    EXPECT_EQ (block.GetControlRequest(), MotionControlBlock::requestNone);
}

// A holder of the lock that never polls (a long open, a device-link user): the
// request answers 0 after its time limit, and stays pending until the next
// entry into the controller, which delivers it before anything else.
TEST_F (MachineState, EStopStaysPendingBehindAHolderThatDoesNotPoll)
{
    auto& c = ConnectRecorder();
    c.ClearCalls();

    std::atomic<bool> holding { false }, release { false };
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (machine.GetLock());
        holding = true;
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    while (! holding.load())
        std::this_thread::yield();

    std::atomic<int> answer { -1 };
    // SetEStop blocks here until its time limit, so it runs on a thread of its own while this one
    // watches the control block.
    std::thread requester ([&] { answer = machine.SetEStop (1); });
    // The control block knows at once, long before the controller does.
    while (block.GetControlRequest() != MotionControlBlock::requestImmediateStop)
        std::this_thread::yield();
    // Joined while the lock is still held, so the requester has to run out its limit. If release
    // were set first, the request could be delivered in time and the answer would not be 0.
    requester.join();
    EXPECT_EQ (answer.load(), 0);
    EXPECT_TRUE (c.Calls().empty());

    release = true;
    holder.join();
    EXPECT_EQ (machine.Synchronize (1, 2), 1);
    // The earlier answer of 0 did not withdraw the request. It goes out on the thread that calls
    // Synchronize, ahead of that command, so the controller learns of the stop before it gets more
    // work.
    EXPECT_EQ (c.Calls(), (std::vector<std::string> { "SetEStop 1", "Synchronize 1 2" }));
}

TEST (ControllerInterface, ServiceEStopRequestWithoutAMailboxDoesNothing)
{
    // Built without a machine state, so no mailbox is attached until the test sets one.
    RecordingController c;
    EXPECT_FALSE (c.ServiceEStopRequest());
    EXPECT_TRUE (c.Calls().empty());

    ControllerEStopRequest box;
    c.SetEStopRequestBox (&box);
    EXPECT_FALSE (c.ServiceEStopRequest());
    box.Post (false);
    EXPECT_FALSE (c.ServiceEStopRequest());     // delivered, but not an on
    // The three false results have different causes: no mailbox, an empty mailbox, and an off that
    // was delivered. Only the recorded call tells the last from the other two.
    EXPECT_EQ (c.Calls(), std::vector<std::string> { "SetEStop 0" });
}
