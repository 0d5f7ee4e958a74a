#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

/** The mailbox through which a software emergency stop reaches the controller
    while another thread holds the controller lock.

    A buffered command can keep the controller lock for a long time (a
    controller waits, holding it, until its device has buffer space). The
    emergency stop must not queue behind that, so the requesting thread posts
    its on or off here and returns to waiting on the mailbox, never on the
    controller lock. Whoever holds the controller lock delivers what is
    pending: the controller itself in every poll of a buffer wait
    (ControllerCls::ServiceEStopRequest), the machine state at every entry into
    the controller, or the requester once it gets the lock.

    Pending requests are kept as "switch on" followed optionally by "switch
    off": an on that has not been delivered is never swallowed by a later off,
    and repeated requests of the same kind collapse into one delivery. An off
    that an on overtakes before delivery is dropped (the stop stays on) and its
    requester is answered 0. Posting
    and taking hold the mailbox's own mutex for a few instructions only; the
    delivery itself runs outside it. */
class ControllerEStopRequest
{
public:
    ControllerEStopRequest() = default;
    ControllerEStopRequest (const ControllerEStopRequest&) = delete;
    ControllerEStopRequest& operator= (const ControllerEStopRequest&) = delete;

    /** Records a request and answers its ticket for WaitDelivered. */
    uint64_t Post (bool on);

    /** True while a posted request waits for delivery; lock-free, so the
        controller can test it on every poll at no cost. */
    bool IsPending() const noexcept { return pending.load (std::memory_order_acquire); }

    /** Takes everything pending and hands it to send (on first, then off),
        which answers the controller's result; the results are published to the
        waiting requesters. Answers true when an on was delivered. Called only
        by the holder of the controller lock. */
    bool Deliver (const std::function<int (bool on)>& send);

    /** Waits up to timeoutMs for the ticket's delivery; true and the
        controller's result for that request when it was delivered. */
    bool WaitDelivered (uint64_t ticket, int timeoutMs, int& result);

private:
    // A ticket is the request's sequence number times two, plus one for an on,
    // so that a waiting requester knows which answer is its own.
    static bool isOnTicket (uint64_t ticket) noexcept { return (ticket & 1u) != 0; }

    std::mutex mutex;
    std::condition_variable delivered;
    std::atomic<bool> pending { false };
    uint64_t sequence = 0;
    bool onPending = false;             ///< an on waits for delivery
    bool offPending = false;            ///< an off waits (after the on when both do)
    uint64_t newestTicket = 0;          ///< ticket of the newest request
    uint64_t pendingOffTicket = 0;      ///< ticket of the off that waits
    uint64_t deliveredTicket = 0;       ///< every ticket up to this one is settled
    uint64_t deliveredOffTicket = 0;    ///< newest off ticket that was sent
    int lastOnResult = 0;               ///< controller's answer to the newest on sent
    int lastOffResult = 0;              ///< controller's answer to the newest off sent
};
