#pragma once

#include "interpreter/run/LineParseTypes.h"
#include "interpreter/run/LineTextCls.h"
#include "interpreter/run/RunState.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/source/LineFlowCls.h"
#include "interpreter/source/LineReaderCls.h"
#include "interpreter/source/OWordBlockStack.h"
#include "interpreter/source/RunProgressCls.h"
#include "interpreter/run/SubsCls.h"

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

namespace Interpreter
{

class BuiltInScriptsCls;
class ModalStateCls;

/** The O-word flow and the call frames of one run: it reads an O-word line
    (labels, subs and returns, calls, conditionals and loops) and steps the
    run's stack of open O-word blocks; it enters and leaves calls of every kind
    (O-word call and exec, M98, G65, user M-codes, data calls and the calls
    the run queues for itself) on the run's call frames; and after the words
    of an ordinary line it runs the flow codes of the block (calls, returns,
    the modal-state store and the program end).

    The line parser owns it and drives it once per O-word, call or line. It
    works on the run's state (the block, the line text, the call frames, the
    open O-word blocks, the skip state, the data-call flag, the options, the
    progress, the working state and the sinks, and where a step stopped for a
    modal set) and reads values and names on the line with the run's line
    reader, both handed to it. Block execution it only asks for: a restore of modal
    states to be queued, a data call's block to be injected, and the modes of
    a stored state to be set at once (M72, the return of an M73 call), which
    the line parser does before the step goes on with ContinueAfterModalSet.
    Every step answers an int like the parser's: 0 success, 1 error after
    reporting, -1 the end of the program. */
class CallFlowCls
{
public:
    using Block = LineParseTypes::Block;
    using Options = LineParseTypes::Options;

    /** Most frames the call stack holds before a call is refused (main frame included). */
    static constexpr int maxCallFrames = 101;

    CallFlowCls (RunState& run, LineReaderCls& reader);

    CallFlowCls (const CallFlowCls&) = delete;
    CallFlowCls& operator= (const CallFlowCls&) = delete;

    /** No open blocks, no data call, no step waiting on a modal set: as a run begins. */
    void Reset();
    void SetBuiltInScripts (BuiltInScriptsCls* scripts) { Scripts = scripts; }

    //==============================================================================
    /** The O-word at the read position, which must be the first word of its line. */
    int ReadO();
    /** The name or number after an 'O' (a '<' name, a bracketed number or digits). */
    int ReadOWordName (std::string& name, int& number);
    /** A value at the read position written as a bracketed plain number ('[',
        blanks, at most one sign and a short decimal, blanks, ']'), as nearly
        every argument of a call and every bracketed O-word number is: read
        as the general value reader reads it, and the read position moved past
        the ']'. False, with nothing read, for any other text, which the
        general reader then reads. */
    static bool TakeBracketedNumber (LineTextCls& line, double& value);
    /** The bracketed arguments of an O-word call, up to 31. */
    int ReadArguments (std::vector<double>& arguments);
    /** Enters a call: finds the entry (unless given), pushes its block and
        frame and sets the frame's locals from the arguments. */
    int ExecCall (const std::string& key, const std::string& nameAsWritten, int number, int repetitions,
                  const std::vector<double>* arguments, bool letterNames, SubsCls::Data* entry, int dataParam);
    /** Leaves the current call (or starts its next repetition). */
    int ExecEnd_Exec (const std::string& name, bool bySubEnd);
    /** Runs the flow codes of a checked ordinary line. 0, 1 error, -1 the end of the program. */
    int ProcessLine();
    /** ExecEnd_Exec and ProcessLine stop where the modes of a stored state
        must be set at once, leaving the state's ModalSetRequest; the line
        parser sets them and hands the result here, and the step goes on as
        it would have: the restore records queued, then the rest of the
        return or of the line. Answers as the step does. */
    int ContinueAfterModalSet (int setResult);

    /** The current frame runs the entry before its next line. */
    void QueueCall (SubsCls::Data* entry);
    /** The current frame ends once this line is over, as M99 ends it. */
    void EndCallAsReturn();
    /** A sub of lines made from text (a built-in script, a generated program), replacing one of that name. */
    SubsCls::Data* CreateSubFromText (const std::string& name, const std::string& text);
    /** The built-in script of a numbered sub (below 1000) as a sub, or null. */
    SubsCls::Data* LoadBuiltInSub (int number);
    /** The value of the i-th macro argument letter (1..26), NaN when absent. */
    double GetArgumentWord (int i) const;

    /** The line is the sub line of key in the one form an O-word call enters
        without reading it: 'O' or 'o', a number of at most 9 plain digits,
        blanks or tabs, "sub" in any case, and nothing else (no blank before
        or after, no comment). */
    static bool IsBareSubLine (const char* text, int length, const std::string& key);

private:
    //==============================================================================
    /** The O-word of the line being read: what its steps share. */
    struct OWord
    {
        std::string name;                       ///< as the messages show it
        bool named = false;                     ///< a '<' name (else a number)
        int number = 0;                         ///< of a numbered O-word, 0 for a '<' name
        int code = OWordBlockStack::codeNone;
        std::string ownKey;                     ///< the key when it is not the name itself
        bool keyIsName = false;                 ///< a numbered word's name is its key
        ContextCls::Data* frame = nullptr;      ///< the current call frame
        bool skipping = false;                  ///< lines are being skipped
        bool skippingOther = false;             ///< ... for another block
        OWordBlockStack::Block* top = nullptr;  ///< the top block when the word was read
        bool topHasKey = false;

        /** The name matched against blocks and subs. */
        const std::string& Key() const { return keyIsName ? name : ownKey; }
    };

    // ReadO, one function per step and keyword.
    int readOKeyword (int& code);
    /** Sets the key of the word, whose name, code and frame are read. */
    void setOWordKey (OWord& o) const;
    int execOWord (OWord& o);
    static bool conditionTrue (double v) { return std::fabs (v) > 1e-6; }
    static void jumpBack (const OWord& o, const OWordBlockStack::Block& block);
    int evaluateCondition (double& value, bool strict);
    int readReturnValue (const OWord& o);
    int closeDoLoop (const OWord& o, OWordBlockStack::Block& block, double condition);
    int oLabel (OWord& o);
    int oSub (OWord& o);
    int oReturn (OWord& o);
    int oEndSub (OWord& o);
    int oCall (OWord& o);
    /** After an O-word call: enters the called sub as reading its sub line would. */
    bool enterBareSubLine (const std::string& key);
    int oIf (OWord& o);
    int oElse (OWord& o);
    int oDo (OWord& o);
    int oWhile (OWord& o);
    int oEndWhile (OWord& o);
    int oRepeat (OWord& o);
    int oEndRepeat (OWord& o);
    int oBreak (OWord& o);

    // Calls and the line flow.
    /** The runnable .gcode file of a call (numbered from 1000, by key, as written) or else the built-in sub. */
    SubsCls::Data* findGCodeSub (const std::string& key, const std::string& nameAsWritten, int number);
    int processUserMCodes (bool& queued);
    int processModalStore (int code);
    /** The rest of a return once the modal state is back: the entry's return
        settings, the frame and block popped, a temporary sub removed. */
    int endCall();
    /** The line has no code ProcessLine acts on before finishLine, and no call is queued. */
    bool hasNoFlowCode() const;
    /** The end of ProcessLine after the modal-state store: M2, M30 and the next line. */
    int finishLine();

    /** Reports a message under a tag (format null: only the tag) and gives 1. */
    int fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    int failChar (const char* tag);

    char peek() const { return Line.Peek(); }
    bool atEnd() const { return Line.AtEnd(); }
    void skipBlanks() { Line.SkipBlanks(); }
    void clearWord (LineParseTypes::Word w) { Blk.Words[w] = { false, 0.0 }; }

    //==============================================================================
    RunState& Run;
    LineReaderCls& Reader;
    Block& Blk;
    LineTextCls& Line;
    ContextCls& Calls;
    LineFlowCls& Flow;
    RunProgressCls& Progress;
    const Options& Opts;
    OWordBlockStack& BlockStack;
    SubsCls* Subs = nullptr;
    BuiltInScriptsCls* Scripts = nullptr;

    using AfterSet = RunState::FlowAfterSet;
    /** The storage of the last call's arguments, lent to the next call so that
        a call does not allocate its list again (a call made while reading
        them takes an empty one). */
    std::vector<double> spareArguments;
};

} // namespace Interpreter
