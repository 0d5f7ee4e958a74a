#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>

/** The network end of the packet link: one IPv4 socket to one controller,
    over UDP or TCP.

    Both kinds are connected to the controller's address, so that every
    request goes to that device only. Over UDP a datagram from any other
    address or port is never taken as a reply: the system drops most of them
    for a connected socket, and any that still reaches the socket is discarded
    here, counted and reported in the log (at the 1st, 2nd, 4th, 8th, ...
    one). Over TCP a reply is read whole, 512 bytes, from the stream.

    The address is an IPv4 address with its first octet in the lowest byte,
    as the settings and the device's identity block store it. One thread at
    a time uses a socket. */
class NetLinkSocket
{
public:
    ~NetLinkSocket();

    NetLinkSocket (const NetLinkSocket&) = delete;
    NetLinkSocket& operator= (const NetLinkSocket&) = delete;

    /** Opens and connects a socket; null on failure (unreachable TCP peer,
        no socket, a port outside 1 to 65535). */
    static std::unique_ptr<NetLinkSocket> Open (bool udp, int32_t ipAddress, int port);

    /** Sends all bytes; false on failure. */
    bool Send (const uint8_t* data, int length);

    /** Waits up to timeoutMs for one reply and reads it into buffer: the
        number of bytes read (a datagram longer than the buffer reports its
        full length), 0 when nothing came in time, -1 on a socket error. */
    int Receive (uint8_t* buffer, int size, int timeoutMs);

    bool IsUdp() const noexcept { return udp; }
    /** Datagrams from a foreign sender that were discarded. */
    int GetForeignDatagrams() const noexcept { return foreignDatagrams; }
    const sockaddr_in& GetAddress() const noexcept { return address; }

private:
    NetLinkSocket (int fd, bool udp, const sockaddr_in& address);

    int receiveDatagram (uint8_t* buffer, int size, int timeoutMs);
    int receiveStream (uint8_t* buffer, int size, int timeoutMs);
    void noteForeign (const sockaddr_in& sender);

    int fd;
    bool udp;
    sockaddr_in address;
    int foreignDatagrams = 0;
};
