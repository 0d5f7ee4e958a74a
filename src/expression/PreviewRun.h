#pragma once

namespace Corvantix::ExpressionUtils
{
/** Marks the evaluations of the calling thread as those of a run that drives
    no machine: the load's preview, a check, an export, the run-up before a
    ranged start (where ACTIVE[] is 0).

    Such a run is a simulation that the operator may cancel at any moment and
    that a Close on the message thread waits for. So while the mark stands,
    the built-ins that would act on the machine (start, out, usb, jog), run
    commands or programs (cmd, mdi, startfn, startcode), wait for the operator
    or the message thread (msg), reach the network (url) or wait (sleep)
    answer as an evaluator without machine services does and return at once.
    Stop and pause keep acting: a stop is never held back.

    The mark is per thread and nests: the previous state comes back when it
    goes out of scope. */
class PreviewRunMark
{
public:
    explicit PreviewRunMark (bool preview) noexcept;
    ~PreviewRunMark();

    PreviewRunMark (const PreviewRunMark&) = delete;
    PreviewRunMark& operator= (const PreviewRunMark&) = delete;

    /** True while a mark with preview set is the innermost on this thread. */
    static bool InPreview() noexcept;

private:
    bool previous;
};
}
