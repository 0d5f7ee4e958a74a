#pragma once

#include "core/SignalCallback.h"

#include <memory>

/** An end signal whose work belongs on the message thread. Signal runs the
    work at once on the message thread; from any other thread it posts a call
    holding the code and returns without waiting for it. A call still queued
    when the object is destroyed (on the message thread) does nothing, so a
    late worker end never reaches a dead owner. When there is no message
    loop to post to, the end is dropped rather than run on the worker. */
class MessageThreadSignal : public Corvantix::SignalCallback
{
public:
    MessageThreadSignal();
    ~MessageThreadSignal() override;

    MessageThreadSignal (const MessageThreadSignal&) = delete;
    MessageThreadSignal& operator= (const MessageThreadSignal&) = delete;

    void Signal (int code) final;

protected:
    /** The work of one end; message thread. */
    virtual void OnMessageThread (int code) = 0;

private:
    // Lives as long as the object; posted calls hold it weakly.
    std::shared_ptr<MessageThreadSignal*> self;
};
