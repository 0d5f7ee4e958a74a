#pragma once

#include <netinet/in.h>

/** Thin wrappers over the BSD socket calls for IPv4 datagrams. A socket is the
    operating system's descriptor; addresses are the caller's sockaddr_in
    records. Every wrapper returns the system's result unchanged (-1 on failure,
    the reason in errno) and keeps no state; sockets stay blocking, so
    UdpReceiveFrom waits until a datagram arrives (poll the descriptor first to
    wait with a time limit). No broadcast or reuse option is ever set. */
namespace Corvantix
{
/** 0; nothing needs preparing on this platform. */
int UdpStartup();
/** 0; nothing needs releasing on this platform. */
int UdpCleanup();

/** A new IPv4 UDP socket, or -1. */
int UdpOpen();
/** The result of close. */
int UdpClose (int socket);
/** Binds to the wildcard address 0.0.0.0 and the port (its low 16 bits; 0 lets
    the system choose). */
int UdpBind (int socket, int port);

/** One recvfrom into the buffer: the number of bytes stored (a longer datagram
    is cut to the buffer size by the system), or -1. The sender's address is
    written to sender. A negative size fails with EINVAL. */
int UdpReceiveFrom (int socket, sockaddr_in& sender, void* buffer, int bufferSize);
/** One sendto of the data: the number of bytes sent, or -1. A negative length
    fails with EINVAL. */
int UdpSendTo (int socket, const sockaddr_in& destination, const void* data, int length);
} // namespace Corvantix
