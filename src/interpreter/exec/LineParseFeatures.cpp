// The line parser as the host of the program features: the link through which
// comment commands, shapes, splines and the canned cycles reach the run.

#include "interpreter/source/LineParseCls.h"

#include "interpreter/exec/FeatureHostCls.h"
#include "interpreter/state/ModalStateCls.h"

namespace Interpreter
{

/** This run as the features see it. Made for one call; it holds nothing of
    its own. */
class LineParseCls::FeatureLink : public FeatureHostCls
{
public:
    explicit FeatureLink (LineParseCls& parser) : p (parser) {}

    ModalStateCls& FeatureState() override { return *p.State; }
    ModalStateCls& FeatureMainState() override { return p.BaseState != nullptr ? *p.BaseState : *p.State; }
    Block& FeatureBlock() override { return p.Blk; }
    BlockErrorSite FeatureErrorSite() override { return p.MakeErrorSite(); }
    int FeatureLine() override { return p.HandlerLine(); }
    bool FeatureHasCmdSink() override { return p.CmdSink != nullptr; }
    bool FeatureHasPosSink() override { return p.PosSink != nullptr; }
    void FeatureEmit (const MotionCmd::Data& record) override { p.HandlerEmit (record); }
    void FeatureCountCommand() override { p.Output.CountCommand(); }
    int32_t& FeaturePreviewColour() override { return p.PreviewColour; }
    Corvantix::NameValueCls& FeatureLocals() override { return *p.GetLocalStore(); }
    int FeatureCallDepth() override { return p.Calls.GetCount(); }
    Corvantix::ExpressionUtils::Evaluator* FeatureEvaluator() override { return p.Evaluator; }
    bool FeatureDisplayUnitsInch() override { return p.Opts.Settings.displayUnitsInch; }

    std::wstring FeatureMainFileName() override
    {
        return p.MainLines != nullptr ? p.MainLines->GetFileName() : std::wstring();
    }

    int FeatureStraight (bool machineCoords, bool traverse, const POSITION& programEnd,
                         const POSITION& machineEnd) override
    {
        return p.Cmd_MotionStraight (machineCoords, traverse, programEnd, machineEnd);
    }

    int FeatureArc (bool machineCoords, int plane, int turns, const POSITION& start, const POSITION& end,
                    const VECTOR& centre, const POSITION& programEnd, const POSITION& machineEnd) override
    {
        return p.Cmd_MotionArc (machineCoords, plane, turns, start, end, centre, programEnd, machineEnd);
    }

    int FeatureQueueSubroutine (const std::string& name, const std::string& text) override
    {
        SubsCls::Data* entry = p.CreateSubFromText (name, text);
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
    LineParseCls& p;
};

//==============================================================================
int LineParseCls::execComments()
{
    FeatureLink host (*this);
    return Features.ExecComments (host);
}

int LineParseCls::execFeatureMotion (int code)
{
    FeatureLink host (*this);
    return Features.ExecMotion (host, code);
}

int LineParseCls::execRedirected()
{
    FeatureLink host (*this);
    return Features.RedirectCmds (host);
}

} // namespace Interpreter
