// Block execution as the host of the program features: the link through
// which comment commands, shapes, splines and the canned cycles reach the run.

#include "interpreter/exec/BlockExecCls.h"

#include "interpreter/run/RunState.h"
#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/CmdQueueCls.h"
#include "interpreter/exec/FeatureHostCls.h"
#include "interpreter/exec/RunHandlersCls.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/state/ModalStateCls.h"

namespace Interpreter
{

/** This run as the features see it. Made for one call; it holds nothing of
    its own. */
class BlockExecCls::FeatureLink : public FeatureHostCls
{
public:
    explicit FeatureLink (BlockExecCls& exec) : p (exec) {}

    ModalStateCls& FeatureState() override { return *p.State; }
    ModalStateCls& FeatureMainState() override { return p.run.MainState(); }
    Block& FeatureBlock() override { return p.Blk; }
    BlockErrorSite FeatureErrorSite() override { return p.run.MakeErrorSite(); }
    int FeatureLine() override { return p.run.RecordLine(); }
    int FeatureFrameLine() override { return p.run.FrameLine(); }
    bool FeatureHasCmdSink() override { return p.CmdSink != nullptr; }
    bool FeatureHasPosSink() override { return p.PosSink != nullptr; }
    void FeatureEmit (const MotionCmd::Data& record) override { p.Output.Emit (record); }
    void FeatureCountCommand() override { p.Output.CountCommand(); }
    int32_t& FeaturePreviewColour() override { return p.Handlers.PreviewColour; }
    Corvantix::NameValueCls& FeatureLocals() override { return *p.run.GetLocalStore(); }
    int FeatureCallDepth() override { return p.Calls.GetCount(); }
    Corvantix::ExpressionUtils::Evaluator* FeatureEvaluator() override { return p.run.Evaluator; }
    bool FeatureDisplayUnitsInch() override { return p.Opts.Settings.displayUnitsInch; }
    std::wstring FeatureMainFileName() override { return p.run.MainFileName(); }

    int FeatureStraight (bool machineCoords, bool traverse, const POSITION& programEnd,
                         const POSITION& machineEnd) override
    {
        return p.Handlers.Cmd_MotionStraight (machineCoords, traverse, programEnd, machineEnd);
    }

    int FeatureArc (bool machineCoords, int plane, int turns, const POSITION& start, const POSITION& end,
                    const VECTOR& centre, const POSITION& programEnd, const POSITION& machineEnd) override
    {
        return p.Handlers.Cmd_MotionArc (machineCoords, plane, turns, start, end, centre, programEnd, machineEnd);
    }

    int FeatureQueueSubroutine (const std::string& name, const std::string& text) override
    {
        SubsCls::Data* entry = p.Subs != nullptr ? p.Subs->AddText (name, text) : nullptr;
        ContextCls::Data* frame = p.Calls.GetCurrent();
        if (entry == nullptr || frame == nullptr)
            return p.fail ("FeatureQueueSubroutine", "Unexpected");

        // A queued generated call without arguments. It goes once it has
        // returned, so a program with thousands of holes keeps no cycle programs.
        entry->CallMode = SubsCls::callGenerated;
        entry->Temporary = true;
        entry->PositionalDefaults.clear();
        entry->NamedDefaults.clear();

        // The return advances the frame's line: step back so that reading goes
        // on with the line after the block that queued the call.
        --frame->Line;
        frame->PendingCalls.push_back (entry);
        return 0;
    }

private:
    BlockExecCls& p;
};

//==============================================================================
int BlockExecCls::execComments()
{
    // Most blocks have no comment: the features would copy an empty list.
    if (Blk.Comments.GetCount() == 0)
        return 0;
    FeatureLink link (*this);
    return Features.ExecComments (link);
}

int BlockExecCls::execFeatureMotion (int code)
{
    FeatureLink link (*this);
    return Features.ExecMotion (link, code);
}

int BlockExecCls::execRedirected()
{
    FeatureLink link (*this);
    return Features.RedirectCmds (link);
}

} // namespace Interpreter
