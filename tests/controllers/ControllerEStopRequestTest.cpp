/*
 * Exercises the mailbox that carries emergency-stop requests from the threads that post them to
 * whichever thread delivers them. Each test posts on or off requests, gives Deliver a function in
 * place of a controller, and then checks what went out or reads the answer through the ticket that
 * Post returned.
 */
#include "controllers/ControllerEStopRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
/** Delivers into a list of "on"/"off" texts, answering a fixed result. */
struct Sink
{
    std::vector<std::string> sent;
    int answer = 1;

    std::function<int (bool)> Fn()
    {
        // The function captures this, so the Sink has to outlive its use.
        return [this] (bool on) { sent.push_back (on ? "on" : "off"); return answer; };
    }
};
} // namespace

TEST (ControllerEStopRequest, PendingRequestsCollapseWithoutLosingAnOn)
{
    struct Case
    {
        std::vector<bool> posts;
        std::vector<std::string> delivered;
    };
    const Case cases[] = {
        { { true }, { "on" } },
        { { false }, { "off" } },
        { { true, true, true }, { "on" } },
        { { true, false }, { "on", "off" } },           // the on still reaches the controller
        { { true, false, false }, { "on", "off" } },
        { { false, true }, { "on" } },                  // the off is overtaken; the stop stays on
        { { true, false, true }, { "on" } },
    };

    for (const auto& c : cases)
    {
        ControllerEStopRequest box;
        for (bool on : c.posts)
            box.Post (on);
        EXPECT_TRUE (box.IsPending());

        Sink sink;
        // Deliver's result tells whether an on went out, not whether the call succeeded: { false }
        // expects false although the sink answers 1.
        EXPECT_EQ (box.Deliver (sink.Fn()), c.delivered.front() == "on");
        EXPECT_EQ (sink.sent, c.delivered);
        EXPECT_FALSE (box.IsPending());
        EXPECT_FALSE (box.Deliver (sink.Fn()));     // nothing twice
        EXPECT_EQ (sink.sent.size(), c.delivered.size());
    }
}

TEST (ControllerEStopRequest, EachRequesterGetsTheAnswerToItsOwnKind)
{
    ControllerEStopRequest box;
    const uint64_t on = box.Post (true);
    const uint64_t off = box.Post (false);

    int result = -1;
    // With a limit of 0 this only looks; the return value, not result, tells whether the ticket
    // has been answered.
    EXPECT_FALSE (box.WaitDelivered (on, 0, result));   // not delivered yet

    box.Deliver ([] (bool isOn) { return isOn ? 1 : 0; });
    ASSERT_TRUE (box.WaitDelivered (on, 0, result));
    EXPECT_EQ (result, 1);
    ASSERT_TRUE (box.WaitDelivered (off, 0, result));
    EXPECT_EQ (result, 0);

    // An off overtaken by an on before delivery was not carried out: its
    // requester is answered 0 even though the delivery succeeded.
    const uint64_t overtakenOff = box.Post (false);
    const uint64_t laterOn = box.Post (true);
    box.Deliver ([] (bool) { return 1; });
    ASSERT_TRUE (box.WaitDelivered (overtakenOff, 0, result));
    EXPECT_EQ (result, 0);
    ASSERT_TRUE (box.WaitDelivered (laterOn, 0, result));
    EXPECT_EQ (result, 1);
}

TEST (ControllerEStopRequest, AWaitingRequesterWakesOnDeliveryFromAnotherThread)
{
    ControllerEStopRequest box;
    const uint64_t ticket = box.Post (true);

    std::thread deliverer ([&]
    {
        // The request was posted before this thread started, so the loop ends at once. The sleep
        // then gives the main thread time to enter its wait, so that the delivery has to wake it.
        while (! box.IsPending())
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        box.Deliver ([] (bool) { return 7; });
    });

    int result = 0;
    EXPECT_TRUE (box.WaitDelivered (ticket, 10000, result));
    EXPECT_EQ (result, 7);
    deliverer.join();
}
