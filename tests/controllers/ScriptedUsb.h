#pragma once

#include "controllers/link/LinkProtocol.h"
#include "controllers/link/PacketBytes.h"
#include "controllers/link/UsbBackend.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace CorvantixTest
{

/** A USB seam with one device whose reads follow a script: each read takes
    the next scripted step (a reply, a time-out or an error); an empty script
    times out. Writes are kept. For tests of the exchange rules, where the
    replies must be wrong in exact ways. */
class ScriptedUsb : public UsbBackend
{
public:
    struct Step
    {
        UsbResult result = UsbResult::timeout;
        std::vector<uint8_t> bytes;
    };

    std::deque<Step> reads;
    std::vector<std::vector<uint8_t>> writes;
    int failWrites = 0;                     ///< the first writes that fail

    /** A reply to the request with the sequence number seq. */
    static std::vector<uint8_t> Reply (uint8_t seq, uint8_t status = LinkProtocol::replyAck, int length = 512)
    {
        std::vector<uint8_t> r ((size_t) length, 0);
        r[0] = status;
        r[6] = seq;
        r[7] = PacketBytes::HeaderChecksum (r.data());
        return r;
    }
    void Answer (uint8_t seq, uint8_t status = LinkProtocol::replyAck, int length = 512)
    {
        reads.push_back ({ UsbResult::ok, Reply (seq, status, length) });
    }
    void TimeOut() { reads.push_back ({ UsbResult::timeout, {} }); }
    void Fail() { reads.push_back ({ UsbResult::error, {} }); }

    std::vector<UsbDeviceDescription> ListDevices() override
    {
        UsbDeviceDescription d;
        d.vendorId = LinkProtocol::usbVendorId;
        d.productId = LinkProtocol::usbProductId;
        d.vendorInterface = true;
        return { d };
    }

    std::unique_ptr<UsbDeviceHandle> Open (int) override { return std::make_unique<Handle> (*this); }

private:
    class Handle : public UsbDeviceHandle
    {
    public:
        explicit Handle (ScriptedUsb& o) : owner (o) {}
        int ReadSerialNumber (char* text, int size) override
        {
            std::strncpy (text, "0003009.00001234", (size_t) size - 1);
            text[size - 1] = 0;
            return (int) std::strlen (text);
        }
        int ReadConfigurationString (uint8_t, uint8_t*, int) override { return 0; }
        UsbResult ClaimInterface (int) override { return UsbResult::ok; }
        UsbResult BulkTransfer (uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned) override
        {
            transferred = 0;
            if (endpoint == LinkProtocol::usbEndpointOut)
            {
                owner.writes.emplace_back (data, data + length);
                if (owner.failWrites > 0)
                {
                    --owner.failWrites;
                    return UsbResult::error;
                }
                transferred = length;
                return UsbResult::ok;
            }
            if (owner.reads.empty())
                return UsbResult::timeout;
            Step s = owner.reads.front();
            owner.reads.pop_front();
            const int n = std::min<int> ((int) s.bytes.size(), length);
            if (n > 0)
                std::memcpy (data, s.bytes.data(), (size_t) n);
            transferred = n;
            return s.result;
        }

    private:
        ScriptedUsb& owner;
    };
};

} // namespace CorvantixTest
