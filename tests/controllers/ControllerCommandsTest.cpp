// The buffered commands of the maker's controllers: batching, the packets
// the controller builds from its arguments, the argument checks and the
// emergency stop that reaches a controller waiting for buffer space.

#include "CorvantixFixture.h"

#include "controllers/MachineStateCls.h"
#include "controllers/SpindleOutput.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace CorvantixTest;
using namespace LinkProtocol;

namespace
{
// Offsets used with this count from the start of the request. Its first 8 bytes are the header, so
// a payload byte n is found at 8 + n.
int32_t at (const std::vector<uint8_t>& p, int offset) { return PacketBytes::GetI32 (p.data(), offset); }

// Opens a controller on a fresh rig for each use. The members depend on their order: the rig must
// exist before it can open the controller, and it must outlive it, since members are destroyed in
// reverse.
struct Mover
{
    CorvantixRig rig;
    std::unique_ptr<ControllerCorvantix> c = rig.Open();
    // Taken after the controller has opened, so the lookups below skip the packets sent by
    // opening. Opening already sends some commands that the tests count, such as 71.
    size_t mark = rig.device->GetRequests().size();

    // Axes not listed in the target are commanded to 0, not held where they are, because the array
    // is zero-filled. The list may hold at most nine values. The speeds 1.0f and 2.0f are the
    // bytes "00 00 80 3f" and "00 00 00 40" in the expected payloads.
    int Move (int32_t index, std::initializer_list<int32_t> target, uint8_t flags = 0, const int16_t* backlash = nullptr)
    {
        int32_t t[9] = {};
        std::copy (target.begin(), target.end(), t);
        return c->Move (index, index + 1, t, 1.0f, 2.0f, backlash, flags);
    }
    /** The move packets sent since the mark. */
    std::vector<std::vector<uint8_t>> Moves() const { return rig.RequestsOf (cmdMove, mark); }
    std::vector<std::vector<uint8_t>> Sent (int command) const { return rig.RequestsOf (command, mark); }
};
} // namespace

TEST (ControllerCommands, ShortMovesOfOneCommandShareAPacket)
{
    // Both moves carry index 3, so they may wait in one batch. A return of 1 means accepted, not
    // sent: nothing reaches the device before Flush.
    Mover m;
    EXPECT_EQ (m.Move (3, { 10, -5 }), 1);
    EXPECT_EQ (m.Move (3, { 10, -5, 100 }), 1);
    EXPECT_TRUE (m.Moves().empty());
    EXPECT_EQ (m.c->GetBatchedMoves(), 2);
    EXPECT_EQ (m.c->Flush(), 1);

    // Each 24-byte record holds 4 bytes of ticks, nine 16-bit steps and the largest step m. The
    // steps are relative to the move before: the second target { 10, -5, 100 } follows { 10, -5 },
    // so its record holds 0, 0, 100 and m = 100.
    const auto moves = m.Moves();
    ASSERT_EQ (moves.size(), 1u);
    // q = 204000000 / 200000 = 1020: m = 10 gives 204 x 98, m = 100 gives 204 x 9.
    const auto want = Payload ({ { 0, "03 00 00 00 04 00 00 00 00 02 02 02 00 00 80 3f 00 00 00 40" },
                                 { 20, "18 4e 00 00 0a 00 fb ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0a 00" },
                                 { 44, "2c 07 00 00 00 00 00 00 64 00 00 00 00 00 00 00 00 00 00 00 00 00 64 00" } });
    EXPECT_EQ (FirstDifference (std::vector<uint8_t> (moves[0].begin() + 8, moves[0].end()), want), "");
    // The device adds up the relative steps, so a wrong base for the second record would show here
    // as a doubled X or Y.
    EXPECT_EQ (std::vector<int64_t> (m.rig.device->GetReceivedPosition()), (std::vector<int64_t> { 10, -5, 100, 0, 0, 0, 0, 0, 0 }));
}

// With a backlash array the record type is 1 instead of the plain 2, and the take-up of 2 follows
// m at payload offset 44.
TEST (ControllerCommands, BacklashRecordsCarryTheirTakeUp)
{
    Mover m;
    const int16_t backlash[9] = { 2 };
    EXPECT_EQ (m.Move (1, { 5 }, 0, backlash), 1);
    EXPECT_EQ (m.c->Flush(), 1);
    const auto moves = m.Moves();
    ASSERT_EQ (moves.size(), 1u);
    // delta = (5 - 0) - (2 - 0) = 3; m = 3 gives 204 x 326 = 66504.
    const auto want = Payload ({ { 0, "01 00 00 00 02 00 00 00 00 01 01 01 00 00 80 3f 00 00 00 40" },
                                 { 20, "c8 03 01 00 03 00" }, { 42, "03 00 02 00" } });
    EXPECT_EQ (FirstDifference (std::vector<uint8_t> (moves[0].begin() + 8, moves[0].end()), want), "");
    // The device ends at 3 steps of motion plus 2 of take-up, so the sum must give back the
    // commanded 5.
    EXPECT_EQ (m.rig.device->GetReceivedPosition()[0], 5);
}

TEST (ControllerCommands, WhenBatchesAreCut)
{
    {
        // The 21st short move of one command flushes the first twenty.
        Mover m;
        for (int i = 1; i <= 21; ++i)
            ASSERT_EQ (m.Move (7, { i }), 1);
        ASSERT_EQ (m.Moves().size(), 1u);
        // Request byte 18 is the record count. Move 21 stays behind as the first of a new batch,
        // hence the 1 below.
        EXPECT_EQ (m.Moves()[0][18], 20);
        EXPECT_EQ (m.c->GetBatchedMoves(), 1);
    }
    {
        // Another command index starts another packet.
        Mover m;
        m.Move (1, { 1 });
        m.Move (2, { 2 });
        m.c->Flush();
        ASSERT_EQ (m.Moves().size(), 2u);
        // The command index stands first in the payload, at request offset 8, and holds for the
        // whole packet, which is why moves of two commands cannot share one.
        EXPECT_EQ (at (m.Moves()[0], 8), 1);
        EXPECT_EQ (at (m.Moves()[1], 8), 2);
    }
    {
        // A step of 32001 cannot be a 16-bit delta: the batch goes first, then
        // the move alone with 32-bit steps.
        Mover m;
        m.Move (1, { 1 });
        // 32001 is still below the int16_t maximum of 32767, so the limit tested here is the
        // controller's own and not that of the type. X stays at 1 and has no step.
        m.Move (1, { 1, 32001 });
        const auto moves = m.Moves();
        ASSERT_EQ (moves.size(), 2u);
        EXPECT_EQ (moves[0][17], MoveBatch::recordTypePlain);
        // Type 0 marks a packet with a single move. Its nine 32-bit steps start at request offset
        // 32, so Y is at 36, and the largest step is at 88.
        EXPECT_EQ (moves[1][17], 0);
        EXPECT_EQ (at (moves[1], 36), 32001);
        EXPECT_EQ (at (moves[1], 88), 32001);
    }
    {
        // deviceMaxPacket 1: every move alone.
        Mover m;
        // Changed after opening, and still effective, so the controller must look at this setting
        // when it moves.
        m.rig.settings.deviceMaxPacket = 1;
        for (int i = 1; i <= 3; ++i)
            m.Move (1, { i * 10 });
        ASSERT_EQ (m.Moves().size(), 3u);
        for (const auto& p : m.Moves())
            EXPECT_EQ (p[17], 0);
        // The third move goes from 20 to 30 and so carries 10, not its target 30.
        EXPECT_EQ (at (m.Moves()[2], 32), 10);
    }
    {
        // Motion flags above 31 are never batched; 128 without motion is a marker.
        Mover m;
        // This goes from 0 to 5 and leaves at once, without Flush. The next call has the same
        // target, so it has no motion and becomes a sync packet with indices 5 and 6 instead of a
        // second move.
        m.Move (4, { 5 }, 40);
        m.Move (5, { 5 }, 128);
        ASSERT_EQ (m.Moves().size(), 1u);
        EXPECT_EQ (m.Moves()[0][16], 40);
        const auto syncs = m.Sent (cmdSync);
        ASSERT_EQ (syncs.size(), 1u);
        EXPECT_EQ (PacketBytes::GetU16 (syncs[0].data(), 2), 0u);   // nothing ahead: it waits
        EXPECT_EQ (at (syncs[0], 8), 5);
        EXPECT_EQ (at (syncs[0], 12), 6);
    }
}

TEST (ControllerCommands, AnUndefinedAxisKeepsItsPosition)
{
    Mover m;
    m.rig.settings.deviceMaxPacket = 1;
    m.Move (1, { 50, 20 });
    // The values not listed are 0 and those axes already stand at 0, so Y is the only axis that
    // moves: 30 - 20 = 10. The undefined marker must never enter the subtraction, or X would get a
    // huge step.
    int32_t target[9] = { kUndefinedAxisSteps, 30, kUndefinedAxisSteps };
    ASSERT_EQ (m.c->Move (2, 3, target, 1.0f, 1.0f, nullptr, 0), 1);
    const auto moves = m.Moves();
    ASSERT_EQ (moves.size(), 2u);
    EXPECT_EQ (at (moves[1], 32), 0);
    EXPECT_EQ (at (moves[1], 36), 10);
    EXPECT_EQ (at (moves[1], 40), 0);
    EXPECT_EQ (m.c->GetLastPosition()[0], 50);
}

TEST (ControllerCommands, BeginStartsFromTheDevicesCountersWithItsSetup)
{
    Mover m;
    // Mask 0x3 selects X and Y. The device has to execute this first, and a later poll has to read
    // the counters, before Begin can start from them. Hence the DrainAll, the clock step and the
    // Update.
    m.c->SetPosition (1, 1, 0x3, std::vector<int32_t> { 400, -100, 0, 0, 0, 0, 0, 0, 0 }.data());
    m.rig.device->DrainAll();
    m.rig.ms += 20;
    m.c->Update (10);
    m.Move (9, { 1 });                      // dropped by Begin

    m.rig.settings.thcAxis = 1;             // the THC set-up changed: record 12 again
    // This mark hides the one in Mover, so that the list below starts with what Begin itself
    // sends.
    const size_t mark = m.rig.device->GetRequests().size();
    ASSERT_EQ (m.c->Begin (10, 11, 2, nullptr), 1);
    std::string sent;
    const auto all = m.rig.device->GetRequests();
    // Reads are left out, so the expected text fixes the order of the writes only. Each entry is
    // the command and the low byte of its second argument.
    for (size_t i = mark; i < all.size(); ++i)
        if (all[i][1] != cmdRead)
            sent += std::to_string (all[i][1]) + "/" + std::to_string (all[i][4]) + " ";
    EXPECT_EQ (sent, "2/2 2/5 2/10 2/12 26/128 ");
    EXPECT_EQ (at (all.back(), 16), 2);
    EXPECT_EQ (m.c->GetBatchedMoves(), 0);
    EXPECT_EQ (m.c->GetLastPosition()[0], 400);
    EXPECT_EQ (m.c->GetLastPosition()[1], -100);

    // The next move is relative to the device's counters.
    m.rig.settings.deviceMaxPacket = 1;
    // 410 - 400 gives 10. Had the dropped move to 1 remained the base, the step would be 409.
    m.Move (12, { 410, -100 });
    EXPECT_EQ (at (m.Moves().back(), 32), 10);
}

// Values are scaled on their way into the packets: frequencies to tenths of a hertz, duty to
// 100000 for 100 %, and delays to milliseconds.
TEST (ControllerCommands, OtherCommandsBecomeTheirPackets)
{
    Mover m;
    m.rig.settings.spindleFreqMode = 1;     // PWM
    m.rig.settings.spindlePWMFreq = 1000;
    m.rig.settings.spindleSpeedMin = 1000.0;
    m.rig.settings.spindleSpeedMax = 11000.0;
    // The ratio is (6000 - 1000) / (11000 - 1000) = 0.5, sent as duty 50000. 1000 Hz becomes
    // 10000, and direction -1 is the byte 0xFF.
    ASSERT_EQ (m.c->Spindle (1, 2, -1, 6000.0f, 1), 1);
    auto p = m.Sent (67).at (0);
    EXPECT_EQ (p[16], 0xFF);
    EXPECT_FLOAT_EQ (PacketBytes::GetFloat (p.data(), 20), 6000.0f);
    EXPECT_FLOAT_EQ (PacketBytes::GetFloat (p.data(), 24), 0.5f);
    EXPECT_EQ (at (p, 28), 10000);
    EXPECT_EQ (at (p, 32), 50000);

    // An upper limit of 0 leaves no speed range, so both speed and ratio are sent as 0 although
    // 6000 is asked for.
    m.rig.settings.spindleSpeedMax = 0.0;
    ASSERT_EQ (m.c->SpindleCmd (1, 2, 2, 6000.0f, 0), 1);
    p = m.Sent (68).at (0);
    EXPECT_EQ (PacketBytes::GetU16 (p.data(), 4), 2u);
    EXPECT_FLOAT_EQ (PacketBytes::GetFloat (p.data(), 20), 0.0f);
    EXPECT_FLOAT_EQ (PacketBytes::GetFloat (p.data(), 24), 0.0f);

    const uint8_t data[3] = { 1, 2, 3 };
    // Set to something other than 0, so that the check after the I2C call proves the call clears
    // an earlier reply number.
    m.rig.status.returnParam = 5;
    EXPECT_EQ (m.c->I2C (1, 2, 0x20, data, 3, 100, 2), 1);
    EXPECT_EQ (m.rig.status.returnParam, 0);
    EXPECT_EQ (m.c->ExtOut (1, 2, 1, 0, data, 3, 0, 0), 1);
    EXPECT_EQ (m.c->Serial (1, 2, 0, data, 3, 0, 0), 1);
    EXPECT_EQ (m.c->OutputPWM (1, 2, 2, 50.0, 10.0, 0), 1);
    EXPECT_EQ (at (m.Sent (64).at (0), 20), 500);
    EXPECT_EQ (m.c->Delay (1, 2, 0.25), 1);
    EXPECT_EQ (at (m.Sent (cmdDelay).at (0), 16), 250);
    EXPECT_EQ (m.c->SetOption (1, 2, 1, 0.5, 3), 1);
    EXPECT_EQ (m.c->THCTrigger (1, 0), 1);
    EXPECT_EQ (m.c->ProbeTrigger(), 1);
    EXPECT_EQ (m.c->Probe (1, 2, 3), 1);
    EXPECT_EQ (m.c->CoolantMist (1, 2, 1, 1), 1);
    EXPECT_EQ (m.Sent (71).size(), 1u);
    EXPECT_EQ (m.c->Backlash (1, 2, nullptr), 0);
}

// The data limit is 480 bytes, so 481 is the first length refused. A refused argument returns 0
// before anything is sent and does not close the controller.
TEST (ControllerCommands, ArgumentChecksSendNothing)
{
    Mover m;
    const uint8_t big[481] = {};
    const size_t before = m.rig.device->GetRequests().size();
    EXPECT_EQ (m.c->Serial (1, 2, 0, big, 481, 0, 0), 0);
    EXPECT_EQ (m.c->Serial (1, 2, 0, big, 0, 0, 0), 0);
    EXPECT_EQ (m.c->Serial (1, 2, 2, big, 4, 0, 0), 0);
    EXPECT_EQ (m.c->ExtOut (1, 2, 3, 0, big, 4, 0, 0), 0);
    EXPECT_EQ (m.c->ExtOut (1, 2, 1, 0, nullptr, 4, 0, 0), 0);
    EXPECT_EQ (m.c->I2C (1, 2, 0x20, big, 4, 0, 481), 0);
    // Nothing to write and a last argument of 0 leave the transfer with no work, which is refused
    // too.
    EXPECT_EQ (m.c->I2C (1, 2, 0x20, big, 0, 0, 0), 0);
    // A delay of zero differs from the other cases: it succeeds, but still sends no packet.
    EXPECT_EQ (m.c->Delay (1, 2, 0.0), 1);
    EXPECT_EQ (m.c->Move (1, 2, nullptr, 1.0f, 1.0f, nullptr, 0), 0);
    EXPECT_EQ (m.rig.device->GetRequests().size(), before);
    EXPECT_TRUE (m.c->IsReady());
}

TEST (ControllerCommands, AbortDoesNotWaitForAFullBuffer)
{
    Mover m;
    m.rig.device->faults.stallEveryNth = 1;
    m.rig.device->faults.stallLength = 1000000;
    // The buffer has 127 slots and the stalled device frees none, so these calls use up all of
    // them. An Abort that waited for a free slot would never return.
    for (int i = 0; i < 127; ++i)
        ASSERT_EQ (m.c->Synchronize (i, i), 1);
    ASSERT_EQ (m.rig.status.buffAvail, 0);
    // Fits in no slot now, but is only batched, so the call does not wait. Abort has to drop it
    // along with the device's queue.
    m.Move (1, { 1 });
    EXPECT_EQ (m.c->Abort(), 1);
    EXPECT_EQ (m.c->GetBatchedMoves(), 0);
    EXPECT_EQ (m.rig.device->GetQueued(), 0);
}

TEST (ControllerCommands, EmergencyStopReachesAControllerWaitingForSpace)
{
    // The machine works with the global settings, so they are copied here and put back at the end
    // for the tests that follow.
    const auto savedSettings = std::make_unique<SettingsStruct> (MySettings);
    CorvantixRig rig;
    MachineStateCls machine;
    machine.SetControlBlock (&rig.block);
    // The factory ignores the connection arguments and builds on the rig's fake device. It holds a
    // reference to the rig, which is therefore declared before the machine.
    machine.SetControllerFactory ([&rig] (int32_t, int32_t, int32_t, int32_t, int32_t) -> std::unique_ptr<ControllerCls>
                                  { return rig.Make (subTypeLarch9); });
    machine.Init();
    ASSERT_TRUE (machine.Connect (1, '1', -1, 0, 0));

    // The device executes nothing: its buffer fills and stays full.
    rig.device->faults.stallEveryNth = 1;
    rig.device->faults.stallLength = 1000000;
    for (int i = 0; i < 127; ++i)
        ASSERT_EQ (machine.Synchronize (i, i), 1);

    // -1 is neither result of Synchronize, so the 0 expected later can only come from the finished
    // call.
    std::atomic<int> waitingResult { -1 };
    std::thread engine ([&] { waitingResult = machine.Synchronize (200, 200); });
    const int polled = rig.device->GetRequestCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    // Five more requests show that the thread is polling for space inside Synchronize and has not
    // merely been started. The deadline keeps a broken wait from hanging the test.
    while (rig.device->GetRequestCount() < polled + 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    // Called from this thread while the other is still waiting, so it must not need that wait to
    // end first. Only non-fatal checks may stand before the join: leaving the test with a joinable
    // std::thread would terminate the program.
    EXPECT_EQ (machine.SetEStop (1), 1);
    engine.join();
    EXPECT_EQ (waitingResult, 0);
    const auto estops = rig.RequestsOf (cmdEStop);
    ASSERT_EQ (estops.size(), 1u);
    EXPECT_EQ (estops[0][4], estopOn);
    EXPECT_EQ (rig.block.GetControlRequest(), MotionControlBlock::requestImmediateStop);

    machine.ReleaseController();
    MySettings = *savedSettings;
}

// Speed is multiplied by the override factor and then limited to the range: 10000 x 2 becomes
// 11000, and -10 becomes 1000. Switching off clears frequency and duty but keeps speed and ratio,
// except for the RC pulse, which goes on in the off state.
TEST (SpindleOutput, SignalValuesForEachKind)
{
    struct Case
    {
        const char* name;
        int mode;
        bool on;
        double speed, factor, speedMin, speedMax;
        int stepWidth;
        double wantSpeed, wantRatio, wantFrequency, wantDuty;
    };
    // RC pulses of 800 and 2000 us in the 20000 us period of 50 Hz give 4 % and 10 %. In frequency
    // mode, half of 1000 to 10000 Hz is 5500 Hz. There a 20 us pulse fills 11 % of the period,
    // while 200 us is longer than the period of about 182 us and falls back to 50 %.
    const Case cases[] = {
        { "PWM half way", 1, true, 6000, 1, 1000, 11000, 0, 6000, 0.5, 12000, 50 },
        { "PWM off", 1, false, 6000, 1, 1000, 11000, 0, 6000, 0.5, 0, 0 },
        { "override and the upper limit", 1, true, 10000, 2, 1000, 11000, 0, 11000, 1.0, 12000, 100 },
        { "below the lowest speed", 1, true, -10, 1, 1000, 11000, 0, 1000, 0.0, 12000, 0 },
        { "no speed range", 1, true, 6000, 1, 0, 0, 0, 0, 0.0, 12000, 0 },
        { "RC pulse at 100 %", 2, false, 11000, 1, 1000, 11000, 0, 11000, 1.0, 50, 10 },
        { "RC pulse at 0 %", 2, true, 1000, 1, 1000, 11000, 0, 1000, 0.0, 50, 4 },
        { "frequency, square wave", 0, true, 6000, 1, 1000, 11000, 0, 6000, 0.5, 5500, 50 },
        { "frequency, pulse width", 0, true, 6000, 1, 1000, 11000, 20, 6000, 0.5, 5500, 11 },
        { "frequency, pulse too wide", 0, true, 6000, 1, 1000, 11000, 200, 6000, 0.5, 5500, 50 },
        { "frequency off", 0, false, 6000, 1, 1000, 11000, 20, 6000, 0.5, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SettingsStruct s = CorvantixSettings();
        s.spindleFreqMode = c.mode;
        s.spindleSpeedMin = c.speedMin;
        s.spindleSpeedMax = c.speedMax;
        s.spindlePWMFreq = 12000;
        s.spindleRCLo = 800;
        s.spindleRCHi = 2000;
        s.spindleMinFreq = 1000;
        s.spindleMaxFreq = 10000;
        s.spindleStepWidth = c.stepWidth;
        const SpindleOutput v = SpindleOutput::Compute (s, c.on, c.speed, c.factor);
        EXPECT_DOUBLE_EQ (v.speed, c.wantSpeed) << c.name;
        EXPECT_DOUBLE_EQ (v.ratio, c.wantRatio) << c.name;
        EXPECT_DOUBLE_EQ (v.frequencyHz, c.wantFrequency) << c.name;
        EXPECT_NEAR (v.dutyPercent, c.wantDuty, 1e-9) << c.name;
    }
}

TEST (HandwheelVelocity, ReversalsPassThroughZero)
{
    HandwheelVelocity h;
    double v = -1;
    EXPECT_FALSE (h.Sample (10.0, v));      // starts the clock
    // These counts are not lost by the sample that comes too soon: the next one still uses all 10,
    // over the full 0.1 s since the clock started. With the weight of 0.2 that gives 20.
    h.AddCounts (10);
    EXPECT_FALSE (h.Sample (10.005, v));    // too soon
    EXPECT_TRUE (h.Sample (10.1, v));
    EXPECT_NEAR (v, 10 / 0.1 * 0.2, 1e-9);

    // The wheel turns back: 0 while the window still says forward... and while
    // it says backward but the last published velocity was forward.
    double t = 10.1;
    h.AddCounts (-30);
    t += 0.1;
    ASSERT_TRUE (h.Sample (t, v));
    EXPECT_EQ (v, 0.0);
    for (int i = 0; i < 20; ++i)
    {
        t += 0.1;
        ASSERT_TRUE (h.Sample (t, v));      // at rest: the window drains to 0
    }
    EXPECT_EQ (v, 0.0);
    // The last published velocity is now 0, not forward, so a backward one may follow directly.
    h.AddCounts (-5);
    t += 0.1;
    ASSERT_TRUE (h.Sample (t, v));
    EXPECT_LT (v, 0.0);                     // the new direction is published
}
