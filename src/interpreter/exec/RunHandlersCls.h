#pragma once

#include "interpreter/exec/BlockHandlersCls.h"

#include <memory>

namespace Interpreter
{

class CmdQueueCls;
class ContextCls;
class InterpreterCmdCls;
class InterpreterPosCls;
struct RunState;

/** The block handlers of one interpreter run: the links of BlockHandlersCls
    bound to the run's working modal state, its output stage, its sinks and
    its call frames.

    The run object owns one and hands it to block execution. The working state
    and the sinks change while the run goes on (run-up, live phase, end), so
    the links read the run's own pointers through the references given here
    instead of keeping copies; everything else of the run (current line, block
    words, parameters, options) is read from the run's state. */
class RunHandlersCls : public BlockHandlersCls
{
public:
    /** The run must outlive this object; its state and sinks may be null between runs. */
    explicit RunHandlersCls (RunState& run);

protected:
    ModalStateCls& HandlerState() override;
    void HandlerEmit (const MotionCmd::Data& record) override;
    std::unique_ptr<MotionCmd::Data> HandlerNewRecord() override;
    void HandlerEmitRecord (std::unique_ptr<MotionCmd::Data> record) override;
    bool HandlerHasCmdSink() override { return cmdSink != nullptr; }
    bool HandlerHasPosSink() override { return posSink != nullptr; }
    bool HandlerCollectStatistics() override;
    int HandlerLine() override;
    int HandlerOutermostLine() override;
    BlockErrorSite HandlerErrorSite() override;
    void HandlerAxisFlags (uint8_t flags[9]) override;
    int HandlerCallDepth() override;
    bool HandlerSubEntry (int& kind, int& source) override;
    double HandlerNumberedParameter (int n) override;
    void HandlerStartState() override;
    const RunSettings& HandlerSettings() override { return runSettings; }
    PreviewOptions HandlerPreviewOptions() override;
    bool HandlerSinkPoint (int line, const POSITION& position, int kind, int segment,
                           const uint8_t* axisFlags, int32_t colour) override;
    bool HandlerSinkPoints (int line, const POSITION* positions, int count, int kind, int segment,
                            const uint8_t* axisFlags, int32_t colour) override;
    bool HandlerSinkArc (int line, const POSITION& start, const POSITION& end, double sweep, double radius,
                         double tolerance, const double* centre, const double* axial, const double* normal,
                         int segment, const uint8_t* axisFlags, int32_t colour, bool& handled) override;
    void HandlerCompStart (double x, double y, int side, double diameter) override;
    bool HandlerCompStop (double& lastX, double& lastY, int& inserted) override;

private:
    RunState& run;
    CmdQueueCls& output;
    ContextCls& calls;
    const RunSettings& runSettings;
    ModalStateCls* const& state;
    InterpreterCmdCls* const& cmdSink;
    InterpreterPosCls* const& posSink;
};

} // namespace Interpreter
