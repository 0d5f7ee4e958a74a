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
    void Stop();

    /** The port requests go to. */
    int GetPort() const noexcept { return port; }
    /** 127.0.0.1 with its first octet in the lowest byte, as the link takes it. */
    static int32_t LoopbackAddress() noexcept { return 0x0100007F; }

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
