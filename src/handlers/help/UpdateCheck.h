#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct SettingsStruct;

/** The question to the maker's update server whether a newer version
    exists: an HTTP POST without body to the path "version.txt" of the
    configured server address (HelpCommands::updateServer), whose reply is
    the current product version text.

    The request carries exactly the headers "Kw-Ver", "Kw-Ser", "Kw-Cnt",
    "Kw-Tim", "Kw-Os" and "Kw-Mem" and goes to that address only: plain
    HTTP, no redirect followed, a time limit on the connection and a cap on
    the reply. It runs on a thread of its own, never the message thread; the
    answer is handed to the message thread. The thread is joined, never
    detached: by the next Start and by the destructor, which cancels a
    request still waiting.

    MakeRequest, Judge and the texts are pure; Start runs on the message thread. */
class UpdateCheck
{
public:
    static constexpr const char* productPrefix = "Corvantix Vexo 20";
    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int replyLimitBytes = 4096;
    /** The maker's update server and download page. */
    static constexpr const char* defaultServer = "http://update.corvantix.com/";
    static constexpr const char* defaultDownloadPage = "http://www.corvantix.com/download/";

    /** The build version "21.11.15" and the product version text. */
    static juce::String BuildVersion();
    static juce::String ProductVersion();

    struct Request
    {
        juce::URL address;          ///< the server's "version.txt"; empty when the setting is no HTTP address
        juce::String headers;       ///< the header lines, each ended by "\n"
    };
    /** The request to server with the values of settings ("serial", "cnt", "tim", "os", "mem"). */
    static Request MakeRequest (const juce::String& server, const SettingsStruct& settings);

    enum class Verdict { latest, newer, failed };
    /** What a reply means; newer receives the other version's text (after the prefix, trimmed). */
    static Verdict Judge (int status, const juce::String& reply, juce::String& newer);
    /** The message box's text for a verdict (translated piece by piece); icon 3 or 2. */
    static juce::String MessageText (Verdict verdict, const juce::String& newer, int& icon);

    /** The answer of one request: the status code (0 without a connection) and the reply. */
    using Answer = std::function<void (int status, const juce::String& reply)>;

    UpdateCheck() = default;
    ~UpdateCheck();

    UpdateCheck (const UpdateCheck&) = delete;
    UpdateCheck& operator= (const UpdateCheck&) = delete;

    /** Sends request on the worker; answer runs on the message thread. False
        while a request is still out. */
    bool Start (const Request& request, Answer answer);
    bool IsBusy() const noexcept { return busy.load(); }

private:
    /** What the worker and the posted answer share; the answer is dropped once the check is gone. */
    struct Shared
    {
        std::atomic<bool> alive { true };
        std::mutex lock;
        juce::WebInputStream* stream = nullptr;     ///< the open request, to cancel
    };

    void joinWorker();

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::atomic<bool> busy { false };
    std::thread worker;
};
