// Randomly mutated replies through the whole reply path (the link's checks,
// the status blocks, the status processing with its parameters and events)
// while the controller runs commands: nothing may crash, read or write out
// of bounds (the sanitizer build watches), hang, or answer other than 0 or 1.

#include "CorvantixFixture.h"

#include <cstdio>
#include <random>

using namespace CorvantixTest;
using namespace LinkProtocol;

namespace
{
/** Mutates a reply the way a broken device or line might. */
class Mutator
{
public:
    explicit Mutator (unsigned seed) : random (seed) {}

    void operator() (std::vector<uint8_t>& r)
    {
        const int kind = pick (0, 9);
        switch (kind)
        {
            case 0: case 1: case 2:
                return;                                     // intact
            case 3:                                         // payload garbage, header still valid
                for (int n = pick (1, 12); n > 0; --n)
                    r[(size_t) pick (8, (int) r.size() - 1)] = (uint8_t) pick (0, 255);
                break;
            case 4:                                         // a second status of any shape
                r[5] = (uint8_t) pick (0, 1);
                if (pick (0, 1) == 0)
                {
                    PacketBytes::PutI32 (r.data(), 12, pick (-5, 1000010));
                    PacketBytes::PutU16 (r.data(), 16, (uint32_t) pick (0, 65535));
                    PacketBytes::PutU16 (r.data(), 18, (uint32_t) pick (0, 9));
                }
                break;
            case 5:                                         // a status code of any value
                r[0] = (uint8_t) pick (0, 255);
                break;
            case 6:                                         // any length
                r.resize ((size_t) pick (0, 700), (uint8_t) pick (0, 255));
                break;
            case 7:                                         // a stale or broken header
                r[6] = (uint8_t) (r[6] + pick (1, 255));
                break;
            case 8:                                         // noise
                for (auto& b : r)
                    b = (uint8_t) pick (0, 255);
                return;
            default:                                        // every status field at once
                for (size_t i = 8; i < std::min<size_t> (r.size(), 8 + 224); ++i)
                    r[i] = (uint8_t) pick (0, 255);
                break;
        }
        if (r.size() >= 8 && pick (0, 3) != 0)
            r[7] = PacketBytes::HeaderChecksum (r.data());
    }

    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }

private:
    std::mt19937 random;
};
} // namespace

TEST (ReplyFuzz, MutatedRepliesNeverBreakTheController)
{
    constexpr int operations = 12000;
    CorvantixRig rig;
    rig.settings.thcAxis = 0;
    Mutator mutate (2024);
    auto c = rig.Open();
    rig.usb.mutateReply = [&mutate] (std::vector<uint8_t>& r) { mutate (r); };
    c->CreateReplyEvent (10);

    Mutator ops (99);
    int reopened = 0;
    uint8_t raw[512] = { 0xBB, cmdMemoryCheck };
    const uint8_t data[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    int32_t target[9] = {};
    for (int i = 0; i < operations; ++i)
    {
        if (! c->IsReady())
        {
            ++reopened;
            // A device that answers nothing but garbage never opens; let the
            // open itself through now and then so the run goes on.
            if (reopened % 4 == 0)
                rig.usb.mutateReply = nullptr;
            c->Open();
            rig.usb.mutateReply = [&mutate] (std::vector<uint8_t>& r) { mutate (r); };
            continue;
        }
        rig.ms += 1;
        rig.seconds += 0.02;
        int r = 0;
        switch (ops.pick (0, 7))
        {
            case 0: r = c->Update (0); break;
            case 1:
                target[ops.pick (0, 8)] += ops.pick (-40000, 40000);
                r = c->Move (i / 5, i, target, 1.0f, 1.0f, nullptr, (uint8_t) ops.pick (0, 1) * 128);
                break;
            case 2: r = c->Synchronize (i, i); break;
            case 3: r = c->I2C (i, i, 0x20, data, 8, 100010, 4); break;
            case 4: r = c->Spindle (i, i, 1, 1000.0f, 0); break;
            case 5: r = c->Flush(); break;
            case 6: r = c->SendRawPacket (raw, raw); break;
            default: r = c->Delay (i, i, 0.01); break;
        }
        ASSERT_TRUE (r == 0 || r == 1) << "operation " << i;
    }
    EXPECT_GT (reopened, 0);
    std::printf ("fuzz: %d reopened, %d requests\n", reopened, rig.device->GetRequestCount());
}
