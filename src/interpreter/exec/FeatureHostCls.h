#pragma once

#include "core/NameValueCls.h"
#include "core/Position.h"
#include "core/Vector.h"
#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/run/LineParseTypes.h"

#include <cstdint>
#include <string>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

namespace MotionCmd
{
class Data;
}

namespace Interpreter
{

class ModalStateCls;

/** What the program features of block execution (comment commands, script
    dialogs, shapes, splines, canned cycles and the threading cycle) need of
    the interpreter that runs them: the block being executed, the modal state,
    the output queue and the sinks, the call frames, the move handlers and the
    subroutine queue.

    Block execution implements it for its run; a test implements it with a
    recording fake. Every call happens on the thread that runs the interpreter. */
class FeatureHostCls
{
public:
    virtual ~FeatureHostCls() = default;

    /** The modal state of the run. */
    virtual ModalStateCls& FeatureState() = 0;
    /** The main modal state, against which texts for the operator are expanded. */
    virtual ModalStateCls& FeatureMainState() { return FeatureState(); }
    /** The parsed block being executed; features consume its words and codes. */
    virtual LineParseTypes::Block& FeatureBlock() = 0;
    /** Where failures of this block are reported. */
    virtual BlockErrorSite FeatureErrorSite() = 0;
    /** The program line that records carry (zero-based): the line of the
        block in the outermost frame. */
    virtual int FeatureLine() = 0;
    /** The line being read in the current frame (zero-based), which tells the
        blocks of one call apart. */
    virtual int FeatureFrameLine() { return FeatureLine(); }

    /** A command sink (the motion engine) is attached: queued records are wanted. */
    virtual bool FeatureHasCmdSink() = 0;
    /** A position sink (preview) is attached. */
    virtual bool FeatureHasPosSink() = 0;
    /** Hands a record to the output queue (copied there). */
    virtual void FeatureEmit (const MotionCmd::Data& record) = 0;
    /** Adds one to the command counter that decides when a pause is served. */
    virtual void FeatureCountCommand() = 0;
    /** The preview colour handed with every drawn segment (ARGB, 0 default). */
    virtual int32_t& FeaturePreviewColour() = 0;

    /** The parameters of the current call frame (#1 to #999 and local names). */
    virtual Corvantix::NameValueCls& FeatureLocals() = 0;
    /** Number of call frames, 1 at the main level. */
    virtual int FeatureCallDepth() = 0;

    /** The operator's units are inches (texts for the operator are shown in them). */
    virtual bool FeatureDisplayUnitsInch() { return false; }

    /** The main program's file name (empty for text in memory). */
    virtual std::wstring FeatureMainFileName() { return {}; }
    /** The application's expression evaluator, or null. */
    virtual Corvantix::ExpressionUtils::Evaluator* FeatureEvaluator() { return nullptr; }

    /** The move handlers: a straight move (traverse or feed) and an arc, both
        with the end in program and machine coordinates; 0, or 1 after the
        handler reported its failure. */
    virtual int FeatureStraight (bool machineCoords, bool traverse, const POSITION& programEnd,
                                 const POSITION& machineEnd) = 0;
    virtual int FeatureArc (bool machineCoords, int plane, int turns, const POSITION& start, const POSITION& end,
                            const VECTOR& centre, const POSITION& programEnd, const POSITION& machineEnd) = 0;

    /** Registers text as a generated subroutine under name and queues a call of
        it without arguments on the current call frame, to run before the
        frame's next line. 0, or 1 after reporting. */
    virtual int FeatureQueueSubroutine (const std::string& name, const std::string& text) = 0;
};

} // namespace Interpreter
