/*
 * Asks the update server for its version text and turns the reply into a verdict and a message.
 * MakeRequest prepares address and headers, Start sends them on a worker thread, and Judge and
 * MessageText interpret what that worker posts back. The worker and the destructor meet in Shared:
 * the flag alive, and the stream pointer under a mutex.
 */
#include "handlers/help/UpdateCheck.h"

#include "controllers/MachineStateCls.h"
#include "core/AppServices.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

#include <cstring>

juce::String UpdateCheck::BuildVersion()
{
    return juce::String (MachineStateCls::swVersionYear) + "." + MachineStateCls::swVersionMonth + "."
         + MachineStateCls::swVersionDay;
}

juce::String UpdateCheck::ProductVersion() { return juce::String (productPrefix) + BuildVersion(); }

UpdateCheck::Request UpdateCheck::MakeRequest (const juce::String& address, const SettingsStruct& s)
{
    Request r;
    auto server = address.trim();
    // Plain HTTP to a named host only: anything else is not asked at all.
    const juce::URL base (server);
    // With an "https" scheme, say, the address stays empty; Start then opens no connection and
    // answers status 0, which Judge takes as failed.
    if (base.getScheme() == "http" && base.getDomain().isNotEmpty())
    {
        if (! server.endsWithChar ('/'))
            server << "/";
        r.address = juce::URL (server + "version.txt");
    }
    r.headers << "Kw-Ver: " << ProductVersion() << "\n"
              << "Kw-Ser: " << juce::String (s.serial) << "\n"
              << "Kw-Cnt: " << juce::String (s.cnt) << "\n"
              << "Kw-Tim: " << juce::String (s.tim) << "\n"
              << "Kw-Os: " << SettingsText::Get (s.os) << "\n"
              << "Kw-Mem: " << juce::String (s.mem) << "\n";
    return r;
}

// Compares text, not version order: a reply with the prefix that differs from ProductVersion
// counts as newer. The prefix already holds the century, so a reply ending in "2022.1.3" gives
// "22.1.3", and MessageText puts the "20" back.
UpdateCheck::Verdict UpdateCheck::Judge (int status, const juce::String& reply, juce::String& newer)
{
    newer.clear();
    if (status != 200 || ! reply.startsWith (productPrefix))
        return Verdict::failed;
    if (reply == ProductVersion())
        return Verdict::latest;
    newer = reply.substring ((int) std::strlen (productPrefix)).trim();
    return Verdict::newer;
}

juce::String UpdateCheck::MessageText (Verdict verdict, const juce::String& newer, int& icon)
{
    using Corvantix::Translate;
    const auto yours = Translate ("Your version is") + ": 20" + BuildVersion();
    switch (verdict)
    {
        case Verdict::latest:
            icon = 3;
            return Translate ("You are using latest version") + "\n\n" + yours;
        case Verdict::newer:
            icon = 3;
            return Translate ("Another version is available!") + "\n\n" + yours + "\n" + Translate ("Current version is")
                 + ": 20" + newer;
        case Verdict::failed:
            break;
    }
    icon = 2;
    return Translate ("Unable to check for updates!") + "\n\n" + yours;
}

//==============================================================================
UpdateCheck::~UpdateCheck()
{
    // Must come before the cancel: a worker that has not yet registered its stream then sees alive
    // false and does not connect, while one past that test has registered it and can be cancelled.
    shared->alive.store (false);
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        if (shared->stream != nullptr)
            shared->stream->cancel();
    }
    joinWorker();
}

void UpdateCheck::joinWorker()
{
    if (worker.joinable())
        worker.join();
}

bool UpdateCheck::Start (const Request& request, Answer answer)
{
    if (busy.exchange (true))
        return false;
    // busy was clear, so the former worker has at most its posting left. Assigning to a
    // std::thread that is still joinable would terminate the program.
    joinWorker();
    worker = std::thread ([this, request, answer = std::move (answer), shared = shared] {
        int status = 0;
        juce::String reply;
        if (! request.address.isEmpty())
        {
            juce::WebInputStream stream (request.address, true);
            stream.withExtraHeaders (request.headers)
                .withConnectionTimeout (connectionTimeoutMs)
                .withNumRedirectsToFollow (0);
            {
                const std::lock_guard<std::mutex> guard (shared->lock);
                shared->stream = &stream;
            }
            if (shared->alive.load() && stream.connect (nullptr))
            {
                status = stream.getStatusCode();
                juce::MemoryBlock block;
                char buffer[1024];
                // The size is tested before each read, so short reads can overshoot: 4000 bytes
                // plus 1024 make 5024, which is then cut to 4096.
                while (! stream.isExhausted() && (int) block.getSize() < replyLimitBytes)
                {
                    const int got = stream.read (buffer, (int) sizeof (buffer));
                    if (got <= 0)
                        break;
                    block.append (buffer, (size_t) got);
                }
                if ((int) block.getSize() > replyLimitBytes)
                    block.setSize ((size_t) replyLimitBytes);
                reply = block.toString();
            }
            // Cleared under the lock before the local stream is destroyed, so the destructor
            // cannot cancel a dead one.
            const std::lock_guard<std::mutex> guard (shared->lock);
            shared->stream = nullptr;
        }
        // Cleared before the post, so that the answer itself may call Start again.
        busy.store (false);
        // Holds shared and not this, because the message may be delivered after the check is
        // destroyed.
        juce::MessageManager::callAsync ([shared, answer, status, reply] {
            if (shared->alive.load() && answer)
                answer (status, reply);
        });
    });
    return true;
}
