#pragma once

#include <string>
#include <utility>

namespace Interpreter
{

/** What the O-word flow of a run carries from one line to the next besides the
    block stack and the call frames: the label lines are being skipped to (a
    block's key, or "~n" and the number of a GOTO label), the GOTO target line
    label, the IF flag of ELSE IF chains, whether GOTO was used and labels were
    defined twice (either one forbids the other), and an end of call that waits
    for the current line to finish.

    The parser reads and changes it while it runs the flow keywords; it is a
    plain value without a lock, like the parser that owns it. */
class LineFlowCls
{
public:
    /** No skipping, no GOTO, no pending end of call: as a run begins. */
    void Reset();

    bool IsSkipping() const noexcept { return ! skipTarget.empty(); }
    const std::string& GetSkipTarget() const noexcept { return skipTarget; }
    /** Skips lines until the block or label of key is reached. */
    void SkipTo (std::string key) { skipTarget = std::move (key); }
    void StopSkipping() noexcept { skipTarget.clear(); }

    /** The number of the GOTO label being skipped to, 0 when none. */
    int GetGotoTarget() const noexcept { return gotoTarget; }
    void SetGotoTarget (int label) noexcept { gotoTarget = label; }
    bool GetIfFlag() const noexcept { return ifFlag; }
    void SetIfFlag (bool on) noexcept { ifFlag = on; }
    bool IsGotoUsed() const noexcept { return gotoUsed; }
    void SetGotoUsed() noexcept { gotoUsed = true; }
    bool HasDuplicateLabels() const noexcept { return duplicateLabels; }
    void SetDuplicateLabels() noexcept { duplicateLabels = true; }

    /** An end of call (of the sub named name, by its ENDSUB or a return) runs
        once the current line is over; an empty name ends the current frame. */
    void QueueEndCall (std::string name, bool bySubEnd)
    {
        endCallPending = true;
        endCallName = std::move (name);
        endCallBySubEnd = bySubEnd;
    }
    bool IsEndCallPending() const noexcept { return endCallPending; }
    /** Takes the pending end of call out; false when none waits. */
    bool TakeEndCall (std::string& name, bool& bySubEnd);
    void ClearEndCall() noexcept;

private:
    std::string skipTarget;
    int gotoTarget = 0;
    bool ifFlag = false;
    bool gotoUsed = false;
    bool duplicateLabels = false;
    bool endCallPending = false;
    std::string endCallName;
    bool endCallBySubEnd = false;
};

} // namespace Interpreter
