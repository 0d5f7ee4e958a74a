#include "controllers/hid/HidBackend.h"

#include "core/TextEncoding.h"

#include <hidapi.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace
{
/** A text of the HID library (wide, one code point per character) as UTF-8; empty for null. */
std::string toUtf8 (const wchar_t* text)
{
    return text != nullptr ? Corvantix::WideToUtf8 (text) : std::string();
}

// hid_init and hid_exit are process-wide: count the backends that use them.
std::mutex libraryLock;
int libraryUsers = 0;

class HidApiHandle final : public HidHandle
{
public:
    explicit HidApiHandle (hid_device* d) : device (d) {}
    ~HidApiHandle() override { hid_close (device); }

    int Read (uint8_t* data, int size) override { return hid_read (device, data, (size_t) size); }
    int ReadTimeout (uint8_t* data, int size, int timeoutMs) override
    {
        return hid_read_timeout (device, data, (size_t) size, timeoutMs);
    }
    int Write (const uint8_t* data, int size) override { return hid_write (device, data, (size_t) size); }
    int SendFeatureReport (const uint8_t* data, int size) override
    {
        return hid_send_feature_report (device, data, (size_t) size);
    }
    int GetFeatureReport (uint8_t* data, int size) override
    {
        return hid_get_feature_report (device, data, (size_t) size);
    }
    bool SetNonBlocking (bool nonBlocking) override { return hid_set_nonblocking (device, nonBlocking ? 1 : 0) == 0; }

private:
    hid_device* device;
};

class HidApiBackend final : public HidBackend
{
public:
    HidApiBackend()
    {
        {
            std::lock_guard<std::mutex> hold (libraryLock);
            if (libraryUsers++ == 0)
                hid_init();
        }
        // Made at once, so that an interrupt asked for before the first wait counts.
        interruptFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    }

    ~HidApiBackend() override
    {
        if (watchFd >= 0)
            ::close (watchFd);
        if (interruptFd >= 0)
            ::close (interruptFd);
        std::lock_guard<std::mutex> hold (libraryLock);
        if (--libraryUsers == 0)
            hid_exit();
    }

    /*  The library reads the system's hidraw nodes, which the device manager
        makes in /dev when an interface arrives (and then gives their owner and
        mode): a watch on /dev for new or changed "hidraw" entries wakes the
        wait, which costs nothing meanwhile. Without the watch the base's plain
        wait stands in. */
    bool WaitForArrival (int timeoutMs) override
    {
        if (! openWatch())
            return HidBackend::WaitForArrival (timeoutMs);
        pollfd fds[2] = { { watchFd, POLLIN, 0 }, { interruptFd, POLLIN, 0 } };
        if (::poll (fds, 2, timeoutMs) <= 0)
            return false;
        if ((fds[1].revents & POLLIN) != 0)
        {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read (interruptFd, &count, sizeof (count));
        }
        bool arrived = false;
        if ((fds[0].revents & POLLIN) != 0)
        {
            alignas (inotify_event) char buffer[4096];
            const ssize_t n = ::read (watchFd, buffer, sizeof (buffer));
            for (ssize_t at = 0; n > 0 && at + (ssize_t) sizeof (inotify_event) <= n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*> (buffer + at);
                if (e->len > 0 && std::strncmp (e->name, "hidraw", 6) == 0)
                    arrived = true;
                at += (ssize_t) sizeof (inotify_event) + (ssize_t) e->len;
            }
        }
        return arrived;
    }

    void InterruptArrivalWait() override
    {
        HidBackend::InterruptArrivalWait();
        if (interruptFd >= 0)
        {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write (interruptFd, &one, sizeof (one));
        }
    }

    std::vector<HidInterfaceInfo> Enumerate (uint16_t vendorId, uint16_t productId) override
    {
        std::vector<HidInterfaceInfo> found;
        hid_device_info* list = hid_enumerate (vendorId, productId);
        for (const hid_device_info* d = list; d != nullptr; d = d->next)
        {
            HidInterfaceInfo info;
            info.path = d->path != nullptr ? d->path : "";
            info.usagePage = d->usage_page;
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.manufacturer = toUtf8 (d->manufacturer_string);
            info.product = toUtf8 (d->product_string);
            info.serial = toUtf8 (d->serial_number);
            found.push_back (std::move (info));
        }
        hid_free_enumeration (list);
        return found;
    }

    std::unique_ptr<HidHandle> Open (const std::string& path) override
    {
        hid_device* d = hid_open_path (path.c_str());
        if (d == nullptr)
            return nullptr;
        return std::make_unique<HidApiHandle> (d);
    }

private:
    /** The watch and the interrupt, made by the first wait (HID thread). */
    bool openWatch()
    {
        if (watchFd >= 0)
            return true;
        if (watchTried)
            return false;
        watchTried = true;
        if (interruptFd < 0)
            return false;
        const int fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return false;
        if (::inotify_add_watch (fd, "/dev", IN_CREATE | IN_ATTRIB) < 0)
        {
            ::close (fd);
            return false;
        }
        watchFd = fd;
        return true;
    }

    int watchFd = -1;
    int interruptFd = -1;
    bool watchTried = false;
};
}

std::unique_ptr<HidBackend> MakeHidApiBackend()
{
    return std::make_unique<HidApiBackend>();
}
