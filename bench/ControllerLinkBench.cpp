// Short moves through the maker's controller and its packet link over UDP on
// 127.0.0.1 to the fake device: moves per second with the packing of up to
// 20 moves per packet, and with every move in a packet of its own.

#include "FakeLarchUdpServer.h"

#include "controllers/ControllerCorvantix_Larch9.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
SettingsStruct linkSettings (int maxPacket)
{
    SettingsStruct s;
    std::memset (&s, 0, sizeof (s));
    s.cycleTime = 0.001;
    for (int i = 0; i < 9; ++i)
        s.motorStepsPerUnit[i] = 100.0;
    s.deviceBuffer = 128;
    s.deviceBufferSync = 32;
    s.deviceMaxPacket = maxPacket;
    s.thcAxis = -1;
    return s;
}

void BM_ShortMovesOverUdp (benchmark::State& state)
{
    const int maxPacket = (int) state.range (0);
    FakeController::FakeLarchDevice device;
    FakeController::FakeLarchUdpServer server (device);
    if (! server.Start())
    {
        state.SkipWithError ("no loopback socket");
        return;
    }
    SettingsStruct settings = linkSettings (maxPacket);
    MachineStatusData status;
    ControllerContext context;
    context.settings = &settings;
    context.status = &status;
    ControllerCorvantix_Larch9 controller (-1, FakeController::FakeLarchUdpServer::LoopbackAddress(),
                                           server.GetPort(), context);
    if (! controller.Open())
    {
        state.SkipWithError ("the fake did not open");
        return;
    }

    int32_t target[9] = {};
    int64_t moves = 0;
    for (auto _ : state)
    {
        target[0] += 3;
        target[1] -= 2;
        // One command index per 20 moves, as a fine curve of one program line.
        if (controller.Move ((int32_t) (moves / 20), (int32_t) moves, target, 10.0f, 100.0f, nullptr, 0) != 1)
        {
            state.SkipWithError ("a move failed");
            break;
        }
        ++moves;
    }
    controller.Flush();
    state.SetItemsProcessed (moves);
    state.counters["packets"] = (double) device.GetRequestCount();
}
} // namespace

BENCHMARK (BM_ShortMovesOverUdp)->Arg (20)->Arg (1)->Unit (benchmark::kMicrosecond)->UseRealTime();
