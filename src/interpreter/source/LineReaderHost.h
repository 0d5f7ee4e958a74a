#pragma once

#include "core/NameValueCls.h"
#include "interpreter/run/ContextCls.h"

#include <cstdarg>
#include <string>

namespace Interpreter
{

class ModalStateCls;

/** What the line reader needs of the run it reads for: the error record, the
    sinks' verdicts, the working state, the parameter stores of the call frame
    and of the state, and the application's expression evaluator.

    The run implements it by forwarding to the part that holds each thing, so
    the reader never sees how frames or sinks are kept. The calls come per word
    or value, never per character. */
class LineReaderHost
{
public:
    virtual ~LineReaderHost() = default;

    /** Reports a message under a tag (format null: only the tag) with the line
        and file being read; gives 1. */
    virtual int ReaderFailV (const char* tag, const char* format, va_list args) = 0;
    /** Records of this run go to a machine: parameter writes bind and text lookups are read. */
    virtual bool ReaderFeedsMachine() = 0;
    /** The run is past its run-up and feeds a machine. */
    virtual bool ReaderLiveOnMachine() = 0;
    /** The working modal state; null without one. */
    virtual ModalStateCls* ReaderState() = 0;
    /** The current call frame's locals (a frame is made when none exists). */
    virtual Corvantix::NameValueCls* ReaderLocalStore() = 0;
    /** The working state's parameters; null without a state. */
    virtual Corvantix::NameValueCls* ReaderGlobalStore() = 0;
    /** Numbered parameter n, 0 for an unset or non-finite value. */
    virtual double ReaderNumberedParameter (int n) = 0;
    virtual bool ReaderSetNumberedParameter (int n, double value) = 0;
    /** The current call frame, for its N labels and line (made when none exists). */
    virtual ContextCls::Data& ReaderFrame() = 0;
    /** Evaluates an EXPR text: 0 with value set, 1 with the evaluator's message,
        -1 when no evaluator is available. */
    virtual int ReaderEvaluate (const std::string& text, double& value, std::string& message) = 0;
};

} // namespace Interpreter
