#pragma once

#include "FakeLarchDevice.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace FakeController
{

/** Serves a FakeLarchDevice over UDP on 127.0.0.1: one thread receives each
    request, hands it to the device and sends the outcome back to the sender,
    from the device's port or, when the wrong-port fault says so, from a
    second socket on another port. It binds to loopback only and sends only to
    the address a request came from, so it never reaches beyond the machine.
    Stop (or the destructor) ends the thread within one 20 ms poll. */
class FakeLarchUdpServer
{
public:
    explicit FakeLarchUdpServer (FakeLarchDevice& device);
    ~FakeLarchUdpServer();

    FakeLarchUdpServer (const FakeLarchUdpServer&) = delete;
    FakeLarchUdpServer& operator= (const FakeLarchUdpServer&) = delete;

    /** Binds to 127.0.0.1 and the port (0 lets the system choose) and starts
        serving; false when a socket could not be made. */
    bool Start (int port = 0);
    /** The same on another loopback address (127.x.y.z, first octet in the
        lowest byte), so that several fakes and the program's own socket can
        share one port; false for an address outside 127.0.0.0/8. */
    bool StartOn (int32_t loopbackAddress, int port);
    void Stop();

    /** The port requests go to. */
    int GetPort() const noexcept { return port; }
    /** 127.0.0.1 with its first octet in the lowest byte, as the link takes it. */
    static int32_t LoopbackAddress() noexcept { return 0x0100007F; }
    /** 127.0.0.n in the same form. */
    static int32_t LoopbackAddress (int n) noexcept { return 0x0000007F | (int32_t) ((uint32_t) (n & 0xFF) << 24); }

private:
    void run();

    FakeLarchDevice& device;
    int mainSocket = -1;
    int strayPortSocket = -1;
    int port = 0;
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};

} // namespace FakeController
