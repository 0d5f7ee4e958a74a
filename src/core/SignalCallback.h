#pragma once

namespace Corvantix
{

/** How a worker reports its end: Signal is called once, from the worker's
    thread, with the end code (0 success; the code's meaning belongs to the
    receiver). The receiver posts to the message thread when it must. */
class SignalCallback
{
public:
    virtual ~SignalCallback() = default;
    virtual void Signal (int code) = 0;
};

} // namespace Corvantix
