#pragma once

#include "core/Position.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace Interpreter
{

class LineListCls;
class ModalStateCls;

/** What the O-word flow and the call frames need of the run they belong to:
    the readers of values and names on the current line, the word count of the
    line, the error record, the working modal state and the sinks, and the
    entry points of block execution that a return or a modal-state restore
    uses.

    The line parser implements it by forwarding to the part that holds each
    thing. Calls come once per O-word, argument or call, never per character
    (the flow reads characters of the line text itself). Every call happens on
    the thread that runs the interpreter. */
class CallFlowHost
{
public:
    virtual ~CallFlowHost() = default;

    //==============================================================================
    // Reading the current line; each answers 0, or 1 after reporting.
    /** A number or a bracketed expression at the read position. */
    virtual int FlowReadNumberValue (double& value, bool strict, bool zeroInvalid) = 0;
    /** A plain integer at the read position. */
    virtual int FlowReadInteger (int& value) = 0;
    /** Text up to stop, with the characters the flags allow. */
    virtual int FlowReadString (std::string& text, char stop, bool allowLetters, bool allowDigits,
                                bool allowOther, bool substitute) = 0;
    /** A comment at the read position. */
    virtual int FlowReadComment (char substitute) = 0;
    /** Words read on the current line so far. */
    virtual int FlowWordCount() const = 0;
    virtual void FlowSetWordCount (int count) = 0;
    /** The text starts over: a leading '%' opens the program again. */
    virtual void FlowRestartText() = 0;

    /** Reports a message under a tag on the current line (format null: only
        the tag) and answers 1. */
    virtual int FlowFailV (const char* tag, const char* format, va_list args) = 0;

    //==============================================================================
    // The run.
    /** The working modal state, null before a run begins. */
    virtual ModalStateCls* FlowState() = 0;
    /** The caller's stored state that M70 to M73 also serve at the main level, or null. */
    virtual ModalStateCls* FlowRootSavedState() = 0;
    virtual bool FlowHasCmdSink() = 0;
    virtual bool FlowHasPosSink() = 0;
    /** The run-up to the start line is over. */
    virtual bool FlowIsLive() = 0;
    /** Non-finite values are errors on this run. */
    virtual bool FlowStrictValues() = 0;
    /** The outermost frame's line of the current block. */
    virtual int FlowLineOfBlock() = 0;
    /** The lines of the main program, or null. */
    virtual LineListCls* FlowMainLines() = 0;

    //==============================================================================
    // The block and block execution.
    /** The axis words of the block as written, defaultValue where absent. */
    virtual POSITION FlowAxisWords (double defaultValue) = 0;
    /** Drops the words of the letters from the block. */
    virtual int FlowClearWords (const char* letters) = 0;
    /** Sets the modes of a stored state at once; 0, or 1 after reporting. */
    virtual int FlowRestoreModalStateSet (const ModalStateCls& stored) = 0;
    /** Queues the command records that restore a stored state, delivered on the next steps. */
    virtual void FlowQueueModalRestore (const ModalStateCls& stored) = 0;
    /** The next step rebuilds a block of this motion from the data call's values. */
    virtual void FlowInjectDataBlock (int motion, const std::vector<double>& words) = 0;
};

} // namespace Interpreter
