// The "url" built-in against a small HTTP server of the test's own on
// 127.0.0.1: the body into the result text or into a profile file, the
// redirect, and the addresses and targets it refuses.
#include <juce_core/juce_core.h>

#include "../../support/ScopedAppServices.h"
#include "../../support/TempFolder.h"

#include "expression/Evaluator.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace
{
/** Answers GET requests on 127.0.0.1 from a fixed table of paths: 200 with
    the body, a 302 to another path, 404 for the rest. One connection at a
    time; stops when destroyed. */
class LoopbackServer
{
public:
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. The thread
    // starts only when the socket is bound, and the fixture checks the flag before using the
    // server.
    LoopbackServer()
    {
        listening = listener.createListener (0, "127.0.0.1");
        if (listening)
            worker = std::thread ([this] { serve(); });
    }

    ~LoopbackServer()
    {
        // The order matters: the flag is set first so the loop will not go round again, closing
        // the socket then ends the wait for a connection, and join waits for the thread.
        // Destroying a std::thread that is still joinable would end the process.
        stopping.store (true);
        listener.close();
        if (worker.joinable())
            worker.join();
    }

    std::string Address (const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string (listener.getBoundPort()) + path;
    }

    bool listening = false;
    // Both tables are read by the worker without a lock, so they must be filled before the first
    // request, as SetUp does.
    std::map<std::string, std::string> bodies;
    std::map<std::string, std::string> redirects;
    // Atomic because the worker counts while the test thread reads.
    std::atomic<int> requests { 0 };

private:
    void serve()
    {
        while (! stopping.load())
        {
            // The caller owns the returned socket. Null means that the listener was closed or
            // failed, and ends the thread.
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                return;
            answer (*client);
        }
    }

    void answer (juce::StreamingSocket& client)
    {
        std::string request;
        char buffer[1024];
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers, or until nothing has come for two seconds.
        while (request.find ("\r\n\r\n") == std::string::npos && client.waitUntilReady (true, 2000) == 1)
        {
            // The false asks for whatever is there; waiting for a full buffer would stall on a
            // request shorter than 1024 bytes.
            const int got = client.read (buffer, sizeof (buffer), false);
            if (got <= 0)
                break;
            request.append (buffer, size_t (got));
        }
        ++requests;
        // Takes the text between the first two spaces: "GET /body HTTP/1.1" gives start 4 and the
        // path "/body". An empty request gives an empty path and so a 404.
        const auto start = request.find (' ') + 1;
        const std::string path = request.substr (start, request.find (' ', start) - start);

        std::string response;
        if (bodies.count (path) != 0)
            response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string (bodies[path].size())
                       + "\r\nConnection: close\r\n\r\n" + bodies[path];
        else if (redirects.count (path) != 0)
            response = "HTTP/1.1 302 Found\r\nLocation: " + redirects[path]
                       + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        client.write (response.data(), int (response.size()));
        client.close();
    }

    juce::StreamingSocket listener;
    std::atomic<bool> stopping { false };
    std::thread worker;
};

// Each test gets its own server, an empty evaluator and a temporary profile folder. The profile is
// declared before the application services because they are built from its folder.
class UrlBuiltIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.listening);
        // The length is given because a plain literal would end at the zero byte: 5 + 1 + 5 = 11
        // bytes.
        server.bodies["/body"] = std::string ("hello\0world", 11);
        server.bodies["/big"] = std::string (40000, 'x');
        server.redirects["/moved"] = "/body";
    }

    // Uses Evaluate with a callback, since the result text arrives only through OnResult. The
    // value starts at -1 so that an untouched value is not taken for the 0 of a refused download.
    double Eval (const std::string& text, std::string& resultText)
    {
        struct Keep : Corvantix::ExpressionUtils::Callback
        {
            void OnError (const std::string&, const std::string& m) override { error = m; }
            void OnResult (const std::string&, const std::string& r, double) override { text = r; }
            std::string error, text;
        } keep;
        double value = -1;
        EXPECT_TRUE (evaluator.Evaluate (text, value, &keep)) << text << ": " << keep.error;
        resultText = keep.text;
        return value;
    }

    std::string Quoted (const std::string& path) { return "'" + server.Address (path) + "'"; }

    LoopbackServer server;
    CorvantixTest::TempFolder profile;
    CorvantixTest::ScopedAppServices app { profile.Folder() };
    Corvantix::ExpressionUtils::Evaluator evaluator;
};
}

TEST_F (UrlBuiltIn, BodyBecomesTheResultText)
{
    std::string text;
    EXPECT_EQ (Eval ("url(" + Quoted ("/body") + ")", text), 11);
    EXPECT_EQ (text, std::string ("hello\0world", 11)) << "every byte, a zero byte included";
    EXPECT_EQ (Eval ("url(" + Quoted ("/moved") + ")", text), 11) << "the redirect is followed";
    EXPECT_EQ (Eval ("url(" + Quoted ("/missing") + ")", text), 0);
    EXPECT_EQ (text, "");
}

TEST_F (UrlBuiltIn, BodyIsWrittenToAProfileFile)
{
    std::string text;
    // With a target file the value is still the number of bytes received.
    EXPECT_EQ (Eval ("url(" + Quoted ("/big") + ", 'out.bin')", text), 40000);
    EXPECT_EQ (text, "") << "the result text stays empty";
    EXPECT_EQ (profile.File ("out.bin").getSize(), 40000);

    // A second download replaces the file as a whole.
    EXPECT_EQ (Eval ("url(" + Quoted ("/body") + ", 'out.bin')", text), 11);
    // 11 and not 40000: nothing of the longer first download remains behind the new content.
    EXPECT_EQ (profile.File ("out.bin").getSize(), 11);

    ASSERT_TRUE (profile.File ("sub").createDirectory());
    EXPECT_EQ (Eval ("url(" + Quoted ("/body") + ", 'sub')", text), 0) << "a folder is never written";
    EXPECT_TRUE (profile.File ("sub").isDirectory());
}

TEST_F (UrlBuiltIn, RefusedAddressesAndTargetsGiveZero)
{
    // A sibling of the profile folder, so it lies outside the profile, both as a source and as a
    // target.
    const juce::File secret = profile.Folder().getSiblingFile (profile.Folder().getFileName() + "-outside.txt");
    ASSERT_TRUE (secret.replaceWithText ("secret"));
    const int before = server.requests.load();

    std::string text = "left over";
    // In turn: a file address that does exist, a relative target that climbs out of the profile,
    // an absolute target outside it, and a text that is no address.
    const std::string cases[] = {
        "url('file://" + secret.getFullPathName().toStdString() + "')",
        "url(" + Quoted ("/body") + ", '../outside.bin')",
        "url(" + Quoted ("/body") + ", '" + secret.getFullPathName().toStdString() + "')",
        "url('not an address')",
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Eval (c, text), 0) << c;
        EXPECT_EQ (text, "") << c;
    }
    EXPECT_EQ (secret.loadFileAsString(), "secret");
    EXPECT_FALSE (profile.Folder().getSiblingFile ("outside.bin").exists());
    // The refused targets come with an address the server would answer, so an unchanged count
    // shows that the target is checked before anything is fetched.
    EXPECT_EQ (server.requests.load(), before) << "nothing was requested for a refused target";
    secret.deleteFile();
}

TEST_F (UrlBuiltIn, AnAddressNobodyAnswersGivesZero)
{
    // A port of this machine that was just free: the connection is refused.
    int port = 0;
    {
        // The probe closes at the end of this block, which leaves its port with no listener.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        port = probe.getBoundPort();
    }
    std::string text = "x";
    EXPECT_EQ (Eval ("url('http://127.0.0.1:" + std::to_string (port) + "/')", text), 0);
    EXPECT_EQ (text, "");
}
