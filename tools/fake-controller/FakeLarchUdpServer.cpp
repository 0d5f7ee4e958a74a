/*
 * Carries datagrams between loopback UDP sockets and a device object that decides each answer.
 * StartOn binds two sockets on one address, reads back the port in use and launches a thread on
 * run. That thread polls the main socket, passes each datagram to Handle and sends the outcome to
 * its sender. Stop sets the flag, joins the thread and only then closes the sockets, so run never
 * works on a closed descriptor.
 */
#include "FakeLarchUdpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace FakeController
{
namespace
{
constexpr int pollMs = 20;
// A longer datagram is cut to this size by recvfrom.
constexpr int maxDatagram = 2048;

bool isLoopback (int32_t address) noexcept
{
    return (address & 0xFF) == 127;
}

int bindLoopback (int port, int32_t address = 0x0100007F)
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
        return -1;
    sockaddr_in a;
    std::memset (&a, 0, sizeof (a));
    a.sin_family = AF_INET;
    a.sin_port = htons ((uint16_t) port);
    const auto u = (uint32_t) address;
    // Splitting by shifts gives the same bytes on either byte order: 0x0100007F becomes 7F 00 00
    // 01, which is 127.0.0.1.
    const uint8_t octets[4] = { (uint8_t) u, (uint8_t) (u >> 8), (uint8_t) (u >> 16), (uint8_t) (u >> 24) };
    std::memcpy (&a.sin_addr.s_addr, octets, sizeof (octets));     // the first octet first, as on the wire
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&a), sizeof (a)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}
} // namespace

FakeLarchUdpServer::FakeLarchUdpServer (FakeLarchDevice& d) : device (d) {}

FakeLarchUdpServer::~FakeLarchUdpServer()
{
    Stop();
}

bool FakeLarchUdpServer::Start (int requestedPort)
{
    return StartOn (LoopbackAddress(), requestedPort);
}

bool FakeLarchUdpServer::StartOn (int32_t address, int requestedPort)
{
    // Assigning to a thread that is still joinable would terminate the program, so an earlier run
    // ends first.
    Stop();
    if (! isLoopback (address))
        return false;
    mainSocket = bindLoopback (requestedPort, address);
    // Port 0 makes the system pick a free port, which therefore differs from the main one.
    strayPortSocket = bindLoopback (0, address);
    if (mainSocket < 0 || strayPortSocket < 0)
    {
        // Closes whichever of the two sockets did open.
        Stop();
        return false;
    }
    sockaddr_in a;
    socklen_t length = sizeof (a);
    ::getsockname (mainSocket, reinterpret_cast<sockaddr*> (&a), &length);
    port = ntohs (a.sin_port);
    // Stop left the flag set; run would return at once if it were not cleared before the thread
    // starts.
    stopRequested = false;
    thread = std::thread ([this] { run(); });
    return true;
}

void FakeLarchUdpServer::Stop()
{
    stopRequested = true;
    if (thread.joinable())
        thread.join();     // the loop polls with a 20 ms limit, so it sees the flag at once
    if (mainSocket >= 0)
        ::close (mainSocket);
    if (strayPortSocket >= 0)
        ::close (strayPortSocket);
    // With -1 in both, a second Stop, such as the destructor's, closes nothing twice.
    mainSocket = strayPortSocket = -1;
}

void FakeLarchUdpServer::run()
{
    uint8_t buffer[maxDatagram];
    while (! stopRequested)
    {
        pollfd p { mainSocket, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;
        sockaddr_in sender;
        socklen_t length = sizeof (sender);
        const ssize_t n = ::recvfrom (mainSocket, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&sender), &length);
        if (n <= 0)
            continue;
        const auto out = device.Handle (buffer, (int) n);
        if (out.reply.empty())
            continue;
        // A late reply holds this thread: the requests sent meanwhile queue up
        // on the socket, as they would in front of a busy device.
        if (out.delayMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (out.delayMs));
        const int from = out.fromWrongPort ? strayPortSocket : mainSocket;
        for (int i = 0; i < out.copies; ++i)
            ::sendto (from, out.reply.data(), out.reply.size(), 0, reinterpret_cast<const sockaddr*> (&sender), length);
    }
}

} // namespace FakeController
