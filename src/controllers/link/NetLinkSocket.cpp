/*
 * Exchanges requests and replies with one controller over a connected IPv4 socket. Open makes and
 * connects the descriptor, and the object then owns it until the destructor closes it. Send writes
 * a whole request; Receive takes the datagram or the stream path by the kind chosen at Open. Both
 * paths fix a deadline once and wait for what is left of it, so foreign datagrams or small pieces
 * don't start the wait again.
 */
#include "controllers/link/NetLinkSocket.h"

#include "core/AppServices.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int maxPort = 65535;
/** A UDP reply longer than this is cut; its real length is still reported. */
constexpr int maxDatagram = 2048;

sockaddr_in makeAddress (int32_t ipAddress, int port)
{
    sockaddr_in a;
    std::memset (&a, 0, sizeof (a));
    a.sin_family = AF_INET;
    a.sin_port = htons (static_cast<uint16_t> (port));
    // Unsigned, because an address whose last octet is 128 or more is negative as int32_t.
    // 0x04030201 is stored as the bytes 1, 2, 3, 4, which is network order.
    const uint32_t ip = static_cast<uint32_t> (ipAddress);
    // First octet in the lowest byte, whatever the host's byte order.
    auto* octets = reinterpret_cast<uint8_t*> (&a.sin_addr.s_addr);
    for (int i = 0; i < 4; ++i)
        octets[i] = static_cast<uint8_t> (ip >> (8 * i));
    return a;
}

/** Waits until fd is readable: 1 readable, 0 time-out, -1 error. */
int waitReadable (int fd, int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    for (;;)
    {
        const int r = ::poll (&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r;
        // An error or hang-up counts as readable too, so that the receive call that follows
        // reports it.
        return (p.revents & (POLLIN | POLLERR | POLLHUP)) != 0 ? 1 : 0;
    }
}

juce::String describe (const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop (AF_INET, &a.sin_addr, text, sizeof (text));
    return juce::String (text) + ":" + juce::String (ntohs (a.sin_port));
}
} // namespace

NetLinkSocket::NetLinkSocket (int f, bool isUdp, const sockaddr_in& a) : fd (f), udp (isUdp), address (a) {}

NetLinkSocket::~NetLinkSocket()
{
    ::close (fd);
}

std::unique_ptr<NetLinkSocket> NetLinkSocket::Open (bool udp, int32_t ipAddress, int port)
{
    // Without this test the 16-bit cast in makeAddress would turn 65537 into port 1.
    if (port < 1 || port > maxPort)
        return nullptr;
    const int fd = ::socket (AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP);
    if (fd < 0)
        return nullptr;
    const sockaddr_in a = makeAddress (ipAddress, port);
    // For UDP this sends nothing and just fixes the peer. No object owns fd yet, so a failure has
    // to close it here.
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&a), sizeof (a)) != 0)
    {
        ::close (fd);
        return nullptr;
    }
    return std::unique_ptr<NetLinkSocket> (new NetLinkSocket (fd, udp, a));
}

bool NetLinkSocket::Send (const uint8_t* data, int length)
{
    int sent = 0;
    while (sent < length)
    {
        // MSG_NOSIGNAL makes a connection closed by the peer return an error instead of raising
        // SIGPIPE, which by default ends the process.
        const ssize_t n = ::send (fd, data + sent, static_cast<size_t> (length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // TCP may take a part, say 200 of 512 bytes, and the loop then sends the other 312. A
        // datagram can't be continued: the rest would arrive as a separate one.
        if (udp && n != length)
            return false;
        sent += static_cast<int> (n);
    }
    return true;
}

int NetLinkSocket::Receive (uint8_t* buffer, int size, int timeoutMs)
{
    if (buffer == nullptr || size <= 0)
        return -1;
    return udp ? receiveDatagram (buffer, size, timeoutMs) : receiveStream (buffer, size, timeoutMs);
}

int NetLinkSocket::receiveDatagram (uint8_t* buffer, int size, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        // Held at 0 or above, since poll takes a negative time-out as no limit. At 0 a datagram
        // already queued is still read.
        const int ready = waitReadable (fd, static_cast<int> (std::max<int64_t> (0, left.count())));
        if (ready <= 0)
            return ready;

        uint8_t datagram[maxDatagram];
        sockaddr_in sender;
        socklen_t senderLength = sizeof (sender);
        std::memset (&sender, 0, sizeof (sender));
        const ssize_t n = ::recvfrom (fd, datagram, sizeof (datagram), MSG_TRUNC,
                                      reinterpret_cast<sockaddr*> (&sender), &senderLength);
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return -1;
        }
        if (sender.sin_addr.s_addr != address.sin_addr.s_addr || sender.sin_port != address.sin_port)
        {
            noteForeign (sender);
            continue;
        }
        const int length = static_cast<int> (n);
        // Of a 3000-byte datagram a 512-byte buffer gets the first 512 bytes, while the return
        // value is 3000, so the caller can see that the length is wrong.
        std::memcpy (buffer, datagram, static_cast<size_t> (std::min (length, std::min (size, maxDatagram))));
        return length;
    }
}

int NetLinkSocket::receiveStream (uint8_t* buffer, int size, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    int got = 0;
    while (got < size)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        const int ready = waitReadable (fd, static_cast<int> (std::max<int64_t> (0, left.count())));
        if (ready < 0)
            return -1;
        if (ready == 0)
            return got;     // a partial reply is a reply of the wrong length
        const ssize_t n = ::recv (fd, buffer + got, static_cast<size_t> (size - got), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // 0 means the peer closed the connection; bytes read before that are returned as a short
        // reply.
        if (n <= 0)
            return got > 0 ? got : -1;
        got += static_cast<int> (n);
    }
    return got;
}

void NetLinkSocket::noteForeign (const sockaddr_in& sender)
{
    ++foreignDatagrams;
    // True for powers of two: 4 & 3 is 0, but 6 & 5 is 4. This keeps a run of foreign datagrams
    // from filling the log.
    if ((foreignDatagrams & (foreignDatagrams - 1)) == 0)
        Corvantix::GetAppServices().LogAddLine ("Controller link: ignored a datagram from " + describe (sender)
                                                    + " (" + juce::String (foreignDatagrams) + " so far)", true);
}
