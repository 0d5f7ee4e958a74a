// Every datagram of these tests goes to the loopback address 127.0.0.1.
#include "core/UdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

using namespace Corvantix;

namespace
{
/** An open UDP socket bound to a port of the system's choosing, closed at the end. */
struct BoundSocket
{
    BoundSocket()
    {
        fd = UdpOpen();
        EXPECT_GE (fd, 0);
        EXPECT_EQ (UdpBind (fd, 0), 0);
        sockaddr_in a {};
        socklen_t len = sizeof (a);
        EXPECT_EQ (getsockname (fd, reinterpret_cast<sockaddr*> (&a), &len), 0);
        port = ntohs (a.sin_port);
    }
    ~BoundSocket() { UdpClose (fd); }

    /** This socket's port on the loopback address. */
    sockaddr_in loopback() const
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons (port);
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return a;
    }

    /** True once a datagram is waiting, within the time limit. */
    bool waitReadable (int ms = 5000) const
    {
        pollfd p { fd, POLLIN, 0 };
        return poll (&p, 1, ms) == 1;
    }

    int fd = -1;
    uint16_t port = 0;
};
} // namespace

TEST (CoreUdpSocket, BindToPortZeroChoosesAPort)
{
    EXPECT_EQ (UdpStartup(), 0);
    BoundSocket s;
    EXPECT_NE (s.port, 0);

    // The port is taken now: a second socket cannot bind it.
    const int other = UdpOpen();
    ASSERT_GE (other, 0);
    EXPECT_EQ (UdpBind (other, s.port), -1);
    EXPECT_EQ (errno, EADDRINUSE);
    EXPECT_EQ (UdpClose (other), 0);
    EXPECT_EQ (UdpCleanup(), 0);
}

TEST (CoreUdpSocket, DatagramRoundTripOverLoopback)
{
    BoundSocket a, b;
    const char message[] = "G0 X1";
    ASSERT_EQ (UdpSendTo (a.fd, b.loopback(), message, sizeof (message)), static_cast<int> (sizeof (message)));

    ASSERT_TRUE (b.waitReadable());
    char buffer[64] = {};
    sockaddr_in sender {};
    ASSERT_EQ (UdpReceiveFrom (b.fd, sender, buffer, sizeof (buffer)), static_cast<int> (sizeof (message)));
    EXPECT_STREQ (buffer, message);
    EXPECT_EQ (sender.sin_family, AF_INET);
    EXPECT_EQ (ntohl (sender.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ (ntohs (sender.sin_port), a.port);

    // An empty datagram is a datagram too.
    ASSERT_EQ (UdpSendTo (b.fd, a.loopback(), message, 0), 0);
    ASSERT_TRUE (a.waitReadable());
    EXPECT_EQ (UdpReceiveFrom (a.fd, sender, buffer, sizeof (buffer)), 0);
    EXPECT_EQ (ntohs (sender.sin_port), b.port);
}

TEST (CoreUdpSocket, LongDatagramIsCutToTheBuffer)
{
    BoundSocket a, b;
    std::vector<uint8_t> data (300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t> (i);
    ASSERT_EQ (UdpSendTo (a.fd, b.loopback(), data.data(), 300), 300);

    ASSERT_TRUE (b.waitReadable());
    uint8_t buffer[16] = {};
    uint8_t guard[16];
    std::fill (std::begin (guard), std::end (guard), 0xEE);
    sockaddr_in sender {};
    EXPECT_EQ (UdpReceiveFrom (b.fd, sender, buffer, 10), 10);
    EXPECT_TRUE (std::equal (buffer, buffer + 10, data.begin()));
    EXPECT_EQ (buffer[10], 0);

    // The rest of the datagram is gone; the next one arrives whole.
    ASSERT_EQ (UdpSendTo (a.fd, b.loopback(), guard, 16), 16);
    ASSERT_TRUE (b.waitReadable());
    EXPECT_EQ (UdpReceiveFrom (b.fd, sender, buffer, 16), 16);
    EXPECT_TRUE (std::equal (buffer, buffer + 16, guard));
}

TEST (CoreUdpSocket, FailuresReturnMinusOne)
{
    BoundSocket a;
    sockaddr_in sender {};
    char buffer[4];

    EXPECT_EQ (UdpReceiveFrom (a.fd, sender, buffer, -1), -1);
    EXPECT_EQ (errno, EINVAL);
    EXPECT_EQ (UdpSendTo (a.fd, a.loopback(), buffer, -4), -1);
    EXPECT_EQ (errno, EINVAL);

    const int closed = UdpOpen();
    ASSERT_GE (closed, 0);
    ASSERT_EQ (UdpClose (closed), 0);
    EXPECT_EQ (UdpClose (closed), -1);
    EXPECT_EQ (UdpBind (closed, 0), -1);
    EXPECT_EQ (UdpSendTo (closed, a.loopback(), buffer, 4), -1);
    EXPECT_EQ (UdpReceiveFrom (closed, sender, buffer, 4), -1);
    EXPECT_EQ (errno, EBADF);
}
