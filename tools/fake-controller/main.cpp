// fake-controller: a software controller of the maker's family that answers
// the packet protocol over UDP on 127.0.0.1, for trying the program or the
// link by hand without a device. A test aid; it never ships as a controller.
//
//   fake-controller [--port N] [--subtype 6..9] [--serial N] [--drop N]
//                   [--drop-reply N] [--duplicate] [--wrong-port N]
//                   [--stall N LEN] [--wrong-length N BYTES] [--late N MS]
//                   [--seconds N]

#include "FakeLarchUdpServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
int number (int argc, char** argv, int& i)
{
    if (i + 1 >= argc)
    {
        std::fprintf (stderr, "fake-controller: %s needs a number\n", argv[i]);
        std::exit (2);
    }
    return std::atoi (argv[++i]);
}
} // namespace

int main (int argc, char** argv)
{
    FakeController::FakeLarchDevice::Config config;
    int port = 0, seconds = 60;
    int drop = 0, dropReply = 0, wrongPort = 0, stall = 0, stallLength = 0, wrongLength = 0, wrongBytes = 300, late = 0, lateMs = 150;
    bool duplicate = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        if (! std::strcmp (a, "--port")) port = number (argc, argv, i);
        else if (! std::strcmp (a, "--subtype")) config.subType = number (argc, argv, i);
        else if (! std::strcmp (a, "--serial")) config.serial = number (argc, argv, i);
        else if (! std::strcmp (a, "--drop")) drop = number (argc, argv, i);
        else if (! std::strcmp (a, "--drop-reply")) dropReply = number (argc, argv, i);
        else if (! std::strcmp (a, "--duplicate")) duplicate = true;
        else if (! std::strcmp (a, "--wrong-port")) wrongPort = number (argc, argv, i);
        else if (! std::strcmp (a, "--stall")) { stall = number (argc, argv, i); stallLength = number (argc, argv, i); }
        else if (! std::strcmp (a, "--wrong-length")) { wrongLength = number (argc, argv, i); wrongBytes = number (argc, argv, i); }
        else if (! std::strcmp (a, "--late")) { late = number (argc, argv, i); lateMs = number (argc, argv, i); }
        else if (! std::strcmp (a, "--seconds")) seconds = number (argc, argv, i);
        else
        {
            std::fprintf (stderr, "fake-controller: unknown option %s\n", a);
            return 2;
        }
    }

    FakeController::FakeLarchDevice device (config);
    device.faults.dropRequestEveryNth = drop;
    device.faults.dropReplyEveryNth = dropReply;
    device.faults.duplicateReplies = duplicate;
    device.faults.wrongPortEveryNth = wrongPort;
    device.faults.stallEveryNth = stall;
    device.faults.stallLength = stallLength;
    device.faults.wrongLengthEveryNth = wrongLength;
    device.faults.wrongLengthBytes = wrongBytes;
    device.faults.lateReplyEveryNth = late;
    device.faults.lateReplyMs = lateMs;

    FakeController::FakeLarchUdpServer server (device);
    if (! server.Start (port))
    {
        std::fprintf (stderr, "fake-controller: cannot bind 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf ("fake-controller: listening on 127.0.0.1:%d for %d s\n", server.GetPort(), seconds);
    std::fflush (stdout);
    std::this_thread::sleep_for (std::chrono::seconds (seconds));
    server.Stop();
    std::printf ("fake-controller: %d requests, %d commands executed\n", device.GetRequestCount(), device.GetExecutedCount());
    return 0;
}
