// The update check against an HTTP server on 127.0.0.1 that the test runs:
// what is sent (method, path, exactly the listed headers) and how each reply
// is read. Nothing leaves the loopback interface.
#include "handlers/help/UpdateCheck.h"

#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <thread>

namespace
{
/** One request's worth of HTTP server on 127.0.0.1: answers with status and body, keeps the request. */
class LoopbackServer
{
public:
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The thread starts
    // in the constructor body, after the listener is bound and when the members it uses exist,
    // request included although it is declared after the thread.
    LoopbackServer (int status, juce::String body) : status (status), body (std::move (body))
    {
        EXPECT_TRUE (listener.createListener (0, "127.0.0.1"));
        thread = std::thread ([this] { serve(); });
    }
    // The close has to come before the join: it releases a thread still waiting for a connection,
    // which then ends on the null client. Joining first would hang in a test whose client never
    // connects.
    ~LoopbackServer()
    {
        listener.close();
        thread.join();
    }

    int Port() const { return listener.getBoundPort(); }
    // Read this only after the answer has arrived: serve() stores the request before it writes the
    // reply, and there is no lock.
    juce::String Request() const { return request; }

private:
    void serve()
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            return;
        juce::MemoryBlock received;
        char buffer[1024];
        // Reads until the empty line that ends the HTTP headers. Five seconds without data or a
        // closed connection end the loop too, and whatever came so far is kept. A request body is
        // not waited for.
        while (! received.toString().contains ("\r\n\r\n") && client->waitUntilReady (true, 5000) == 1)
        {
            const int got = client->read (buffer, (int) sizeof (buffer), false);
            if (got <= 0)
                break;
            received.append (buffer, (size_t) got);
        }
        request = received.toString();
        // Content-Length is counted in UTF-8 bytes, the form in which the body is written, not in
        // characters.
        const auto reply = "HTTP/1.1 " + juce::String (status) + " X\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8())
                         + "\r\nConnection: close\r\n\r\n" + body;
        client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        client->close();
    }

    int status;
    juce::String body;
    juce::StreamingSocket listener;
    std::thread thread;
    juce::String request;
};

/** Runs the message loop until the answer has come (at most 15 s). */
struct Answered
{
    bool done = false;
    // -1 means that no answer has come, which keeps it apart from the status 0 of a request that
    // could not be made.
    int status = -1;
    juce::String reply;

    bool Wait()
    {
        // The loop runs in slices of 50 ms so that done is looked at between them; 300 slices give
        // the limit. The answer arrives through the message loop, so a plain sleep here would
        // never see it.
        for (int i = 0; i < 300 && ! done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return done;
    }
};

// The fixed values come back in the expected headers, for example serial 4711 as "Kw-Ser: 4711". A
// change here needs the same change in the posting test.
UpdateCheck::Request requestTo (const juce::String& server)
{
    auto s = std::make_unique<SettingsStruct>();
    s->serial = 4711;
    s->cnt = 12;
    s->tim = 345;
    SettingsText::Set (s->os, "Linux");
    s->mem = 2048;
    return UpdateCheck::MakeRequest (server, *s);
}
} // namespace

TEST (UpdateCheck, PostsOnlyTheListedHeadersToTheConfiguredServer)
{
    // The first call creates the message manager and makes the calling thread the message thread,
    // which is the thread the answer is checked against below.
    juce::MessageManager::getInstance();
    LoopbackServer server (200, UpdateCheck::ProductVersion());
    const auto request = requestTo ("http://127.0.0.1:" + juce::String (server.Port()) + "/updates");
    // The configured address is a folder: MakeRequest appends version.txt to its path.
    EXPECT_EQ (request.address.toString (false), "http://127.0.0.1:" + juce::String (server.Port()) + "/updates/version.txt");

    UpdateCheck check;
    Answered answer;
    const auto caller = std::this_thread::get_id();
    bool onCaller = false;
    ASSERT_TRUE (check.Start (request, [&] (int status, const juce::String& reply) {
        // The thread is compared inside the callback, since outside it the id would be that of the
        // test anyway.
        onCaller = std::this_thread::get_id() == caller;
        answer = { true, status, reply };
    }));
    ASSERT_TRUE (answer.Wait());
    EXPECT_TRUE (onCaller) << "the answer comes back on the message thread";
    EXPECT_EQ (answer.status, 200);
    EXPECT_EQ (answer.reply, "Corvantix Vexo 2021.11.15");

    const auto sent = juce::StringArray::fromLines (server.Request());
    EXPECT_EQ (sent[0], "POST /updates/version.txt HTTP/1.1");
    // Headers added by the HTTP library are left out by the prefix. Joining the rest into one text
    // checks content, order and number together, so an additional Kw- header fails the test.
    juce::StringArray ours;
    for (const auto& line : sent)
        if (line.startsWith ("Kw-"))
            ours.add (line);
    EXPECT_EQ (ours.joinIntoString ("|"),
               "Kw-Ver: Corvantix Vexo 2021.11.15|Kw-Ser: 4711|Kw-Cnt: 12|Kw-Tim: 345|Kw-Os: Linux|Kw-Mem: 2048");
    for (const auto& line : sent)
        EXPECT_FALSE (line.startsWithIgnoreCase ("Cookie") || line.startsWithIgnoreCase ("Authorization")) << line;
}

TEST (UpdateCheck, AServerThatDoesNotAnswerEndsAsAFailure)
{
    juce::MessageManager::getInstance();
    // A port that was bound and closed again: nobody listens.
    int port = 0;
    {
        // The inner block closes the probe socket before the request is made, while the port
        // number outlives it.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        port = probe.getBoundPort();
    }
    UpdateCheck check;
    Answered answer;
    ASSERT_TRUE (check.Start (requestTo ("http://127.0.0.1:" + juce::String (port)),
                              [&] (int status, const juce::String& reply) { answer = { true, status, reply }; }));
    ASSERT_TRUE (answer.Wait());
    juce::String newer;
    // Only the verdict is fixed here, not the status number that a refused connection yields.
    EXPECT_EQ (UpdateCheck::Judge (answer.status, answer.reply, newer), UpdateCheck::Verdict::failed);
}

TEST (UpdateCheck, AnAddressThatIsNoPlainHttpIsNeverAsked)
{
    // Other schemes, an empty text and a bare host without a scheme are turned down alike, with an
    // empty address as the sign.
    for (const char* server : { "https://127.0.0.1/", "ftp://127.0.0.1/", "file:///etc/", "", "127.0.0.1" })
        EXPECT_TRUE (requestTo (server).address.isEmpty()) << server;

    juce::MessageManager::getInstance();
    UpdateCheck check;
    Answered answer;
    // Start still returns true for an empty address and reports through the callback with status
    // 0, so a caller has a single path for failures.
    ASSERT_TRUE (check.Start (requestTo ("file:///etc/"),
                              [&] (int status, const juce::String& reply) { answer = { true, status, reply }; }));
    ASSERT_TRUE (answer.Wait());
    EXPECT_EQ (answer.status, 0);
}

TEST (UpdateCheck, RepliesAndTheirMessages)
{
    struct Case
    {
        int status;
        juce::String reply;
        UpdateCheck::Verdict verdict;
        const char* newer;
        int icon;
        const char* text;
    };
    using V = UpdateCheck::Verdict;
    // The match with the own version is exact: a trailing line feed alone turns the second reply
    // into "newer". Judge hands back the version without its century, "22.03.01", and MessageText
    // shows it as 2022.03.01. A 404 fails even with a well-formed version as its body, so the
    // status counts before the text.
    const Case cases[] = {
        { 200, "Corvantix Vexo 2021.11.15", V::latest, "", 3, "You are using latest version\n\nYour version is: 2021.11.15" },
        { 200, "Corvantix Vexo 2021.11.15\n", V::newer, "21.11.15", 3,
          "Another version is available!\n\nYour version is: 2021.11.15\nCurrent version is: 2021.11.15" },
        { 200, "Corvantix Vexo 2022.03.01", V::newer, "22.03.01", 3,
          "Another version is available!\n\nYour version is: 2021.11.15\nCurrent version is: 2022.03.01" },
        { 200, "<html>error</html>", V::failed, "", 2, "Unable to check for updates!\n\nYour version is: 2021.11.15" },
        { 404, "Corvantix Vexo 2022.03.01", V::failed, "", 2, "Unable to check for updates!\n\nYour version is: 2021.11.15" },
        { 0, "", V::failed, "", 2, "Unable to check for updates!\n\nYour version is: 2021.11.15" },
    };
    for (const auto& c : cases)
    {
        juce::String newer;
        // Judge must run first, because the version it leaves in newer is the input of
        // MessageText.
        EXPECT_EQ (UpdateCheck::Judge (c.status, c.reply, newer), c.verdict) << c.reply;
        EXPECT_EQ (newer, c.newer) << c.reply;
        int icon = 0;
        EXPECT_EQ (UpdateCheck::MessageText (c.verdict, newer, icon), c.text) << c.reply;
        EXPECT_EQ (icon, c.icon) << c.reply;
    }
}
