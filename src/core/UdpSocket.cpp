/*
 * Passes IPv4 datagram calls straight to the system, with the descriptor held by the caller. A
 * socket is opened, bound if it is to receive on a chosen port, used for sending and receiving,
 * then closed. The two transfer functions check the size first, since the system takes it
 * unsigned.
 */
#include "core/UdpSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace Corvantix
{
int UdpStartup() { return 0; }

int UdpCleanup() { return 0; }

int UdpOpen() { return ::socket (AF_INET, SOCK_DGRAM, IPPROTO_UDP); }

int UdpClose (int socket) { return ::close (socket); }

int UdpBind (int socket, int port)
{
    sockaddr_in address;
    std::memset (&address, 0, sizeof (address));
    address.sin_family = AF_INET;
    // The mask keeps the low 16 bits, so 65537 becomes port 1; htons then puts them in network
    // byte order.
    address.sin_port = htons (static_cast<uint16_t> (port & 0xFFFF));
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    return ::bind (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
}

int UdpReceiveFrom (int socket, sockaddr_in& sender, void* buffer, int bufferSize)
{
    // A negative size would reach the system as a huge unsigned length and let
    // it write past the caller's buffer.
    if (bufferSize < 0)
    {
        errno = EINVAL;
        return -1;
    }
    // Must hold the record's size before the call, as recvfrom reads it as the room available for
    // the address.
    socklen_t length = sizeof (sender);
    return static_cast<int> (::recvfrom (socket, buffer, static_cast<size_t> (bufferSize), 0,
                                         reinterpret_cast<sockaddr*> (&sender), &length));
}

int UdpSendTo (int socket, const sockaddr_in& destination, const void* data, int length)
{
    if (length < 0)
    {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int> (::sendto (socket, data, static_cast<size_t> (length), 0,
                                       reinterpret_cast<const sockaddr*> (&destination), sizeof (destination)));
}
} // namespace Corvantix
