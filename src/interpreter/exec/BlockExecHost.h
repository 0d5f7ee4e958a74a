#pragma once

#include "core/NameValueCls.h"
#include "interpreter/exec/BlockErrorSite.h"
#include "interpreter/source/SubsCls.h"

#include <string>

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

namespace Interpreter
{

class ModalStateCls;

/** What block execution needs of the run object beyond the parts it is given
    at construction: where failures are reported, the line being executed,
    whether a shape subroutine is being captured, the call-frame work of a
    restore, and what the program features ask of the run (the main state and
    file, the frame's locals, the evaluator, generated subroutines). Calls are
    made per block or per feature, never per character. The line parser
    implements it. */
class BlockExecHost
{
public:
    virtual ~BlockExecHost() = default;

    /** Where failures of the current line are reported. */
    virtual BlockErrorSite ExecErrorSite() = 0;
    /** The program line records carry (zero-based; 0 before the first line):
        the line of the block in the outermost frame. */
    virtual int ExecLine() = 0;
    /** The line being read in the current frame (zero-based), which tells the
        blocks of one call apart. */
    virtual int ExecFrameLine() { return ExecLine(); }
    /** The lines of a shape subroutine are being read: blocks are captured, not run. */
    virtual bool ExecInDataCall() = 0;
    /** A stored state is restored in the modal state without commands (the
        command part follows line by line). */
    virtual void ExecRestoreFromSaved (const ModalStateCls& saved) = 0;

    /** The main modal state (the working one when the run has no other). */
    virtual ModalStateCls& ExecMainState() = 0;
    /** The parameters of the current call frame. */
    virtual Corvantix::NameValueCls& ExecLocals() = 0;
    virtual Corvantix::ExpressionUtils::Evaluator* ExecEvaluator() = 0;
    /** The main program's file name (empty for text in memory). */
    virtual std::wstring ExecMainFileName() = 0;
    /** Registers text as a subroutine under name; null when it could not be registered. */
    virtual SubsCls::Data* ExecCreateSub (const std::string& name, const std::string& text) = 0;
};

} // namespace Interpreter
