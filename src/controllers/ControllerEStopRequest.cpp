/*
 * Passes emergency stop requests from the posting threads to the holder of the controller lock and
 * brings the results back. Post records a request under the mutex, Deliver takes all that is
 * pending and sends it with the mutex released, and WaitDelivered sleeps until the delivered
 * ticket reaches its own. Tickets only grow, so one comparison settles all older requests as well.
 */
#include "controllers/ControllerEStopRequest.h"

#include <algorithm>
#include <chrono>

uint64_t ControllerEStopRequest::Post (bool on)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // A first request for off gets ticket 2, and an on after it gets 5.
    const uint64_t ticket = (++sequence) * 2u + (on ? 1u : 0u);
    newestTicket = ticket;
    if (on)
    {
        onPending = true;
        offPending = false;     // an off still waiting is overtaken: the stop stays on
    }
    else
    {
        offPending = true;
        pendingOffTicket = ticket;
    }
    // Changed only under the mutex, so it agrees with the two flags whenever the mutex is free.
    pending.store (true, std::memory_order_release);
    return ticket;
}

bool ControllerEStopRequest::Deliver (const std::function<int (bool on)>& send)
{
    bool sendOn = false, sendOff = false;
    uint64_t upTo = 0, offTicket = 0;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (! onPending && ! offPending)
            return false;
        sendOn = onPending;
        sendOff = offPending;
        upTo = newestTicket;
        offTicket = pendingOffTicket;
        onPending = offPending = false;
        pending.store (false, std::memory_order_release);
    }

    // The controller is called outside the mailbox's mutex, so a new request
    // can be posted meanwhile; it stays pending for the next delivery.
    const int onResult = sendOn ? send (true) : 0;
    const int offResult = sendOff ? send (false) : 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (sendOn)
            lastOnResult = onResult;
        if (sendOff)
        {
            lastOffResult = offResult;
            deliveredOffTicket = std::max (deliveredOffTicket, offTicket);
        }
        deliveredTicket = std::max (deliveredTicket, upTo);
    }
    delivered.notify_all();
    return sendOn;
}

bool ControllerEStopRequest::WaitDelivered (uint64_t ticket, int timeoutMs, int& result)
{
    std::unique_lock<std::mutex> guard (mutex);
    const bool done = delivered.wait_for (guard, std::chrono::milliseconds (std::max (0, timeoutMs)),
                                          [&] { return deliveredTicket >= ticket; });
    if (! done)
        return false;

    // If off 2 is overtaken by on 5, the delivery settles ticket 5 but no off was sent, so the
    // waiter for 2 gets 0.
    if (isOnTicket (ticket))
        result = lastOnResult;
    else
        result = deliveredOffTicket >= ticket ? lastOffResult : 0;
    return true;
}
