#pragma once

#include "interpreter/exec/ErrorInfoCls.h"
#include "interpreter/source/ContextCls.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/source/ParserStateIf.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Interpreter
{

class InterpreterCmdCls;
class InterpreterPosCls;

/** The line parser of the interpreter: one object holds what one run of a
    G-code program needs to read it, from the text of the current line to the
    call frames, and reads each line into a block of G, M and letter words.

    The runner drives it: Begin or BeginWithState once, then per step ParseLine
    followed by block execution, and Finish at the end. ParseLine copies the
    current line into a fixed 512-byte buffer and walks it, handing each item to
    its reader: letter words, parameter assignments, bracketed expressions,
    comments, script lines, text lookups and N labels. Program-line values are
    a language of their own, evaluated here on the text (degrees in
    trigonometry, a 1e-6 equality threshold, no exponents); only EXPR[...] text
    goes to the application's expression evaluator. After the words, the line
    is checked against the G- and M-code tables (CheckLine).

    Every step answers an int: 0 success, 1 error (reported once through the
    error record with the failing function's name as tag; callers add only
    their tags). One thread uses a parser at a time; it takes no lock. */
class LineParseCls
{
public:
    //==============================================================================
    /** A letter word of the block: present flag and value as read (no unit
        conversion, no distance-mode resolution). */
    struct WordValue
    {
        bool present;
        double value;
    };

    /** Slots of the letter words in the block, in record order. */
    enum Word : int
    {
        wF, wS, wT, wX, wY, wZ, wA, wB, wC, wU, wV, wW, wI, wJ, wK, wP, wQ, wR, wD, wE, wH, wL,
        wPolarDist, wPolarAngle, wM, wordCount
    };

    static constexpr int gGroupCount = 21;
    static constexpr int mGroupCount = 11;
    static constexpr int lineBufferSize = 512;
    /** The G value that asks block execution for a G0 move beside G43/G44. */
    static constexpr int motionForToolOffset = 99430;

    /** The record of the current line. */
    struct Block
    {
        int G[gGroupCount];       ///< G value per modal group, -1 none
        int MCount;               ///< M codes stored on this line
        int M[mGroupCount];       ///< M number per M group, -1 none
        bool NPresent;
        int32_t N;
        WordValue Words[wordCount];

        int BlockLine = -1;       ///< outermost frame's line of this block
        std::vector<std::string> ScriptLines;
        bool ScriptComplete = false;
        int PauseRequest = -1;    ///< -1 none, 0 pause, 1 optional pause
        bool EndRequested = false;
        std::vector<std::string> LineComments; ///< ';' and '/' comments
        std::vector<std::string> Comments;     ///< '(' and '[' comments, substituted
        int CallKind = 0;

        bool Has (Word w) const { return Words[w].present; }
        double Value (Word w) const { return Words[w].value; }
    };

    /** How a run reads its program; the runner picks one of three records. */
    struct Options
    {
        bool ComputeExtents = false;
        bool BlockDeleteEnabled = false; ///< '/' at a line start runs the line
        bool AllowNonFinite = true;
        int32_t ModalG80AsG1 = 1;
        bool UseEWord = false;
        int32_t LineLimit = 0;           ///< lines read before the run stops, 0 none
        int32_t TimeLimit = 0;           ///< seconds, 0 none
        int32_t LoopLimit = 0;           ///< GOTO jumps and loop passes, 0 none
        double TimeWeight = 1.0;
        double TimeFactor = 0.5;
        bool ExecutorFlag = true;
        bool EventScripts = true;
        bool NoStartCheckA = false;
        bool NoStartCheckB = false;
        bool SingleStep = false;         ///< "Machine/Override/Single Step"
    };

    /** Tally of the claims the codes of one line make on each letter. */
    struct WordTally
    {
        int32_t counts[28];
    };

    /** Parameter reference formats besides a count of decimals. */
    static constexpr int formatNone = -1;
    static constexpr int formatHex = -2;

    //==============================================================================
    explicit LineParseCls (ErrorInfoCls* errors);
    virtual ~LineParseCls();

    LineParseCls (const LineParseCls&) = delete;
    LineParseCls& operator= (const LineParseCls&) = delete;

    // Expression evaluator callbacks: log results and errors while a machine run is live.
    virtual void OnResult (const std::string& statement, const std::string& resultText, double value);
    virtual void OnError (const std::string& statement, const std::string& message);

    void SetLineList (LineListCls* lines) { MainLines = lines; }
    LineListCls* GetLineList() const { return MainLines; }
    void SetOptions (const Options& options) { Opts = options; }
    Options& GetOptions() { return Opts; }
    void SetExpressionEvaluator (LineExpressionEvaluatorIf* evaluator) { Evaluator = evaluator; }
    void SetRequestedRange (int passes, int firstLine, int lastLine);

    /** UTF-8 name of the file being read (current frame's lines, else the program's). */
    std::string GetCurrentFileName();

    void Reset (bool full);
    /** Starts a pre-scan run with no state and no sinks. */
    int Begin();
    /** Starts a run on a state; sinks attach at once unless a first line is set. */
    int BeginWithState (ParserStateIf* state, InterpreterCmdCls* cmdSink, InterpreterPosCls* posSink);
    void Finish (int result);

    /** 0 a block is ready, 1 error, 2 start aborted, -1 end of the program. */
    int ParseLine();

    //==============================================================================
    // Line check against the code tables.
    int CheckLine();
    int CheckG (int code, WordTally& tally, bool shareH);
    int CheckM (int code, WordTally& tally);
    int ReplaceEWord();
    char ClaimWords (const char* letters, WordTally& tally);
    char FindMissingWord (const char* letters) const;
    char FindUnclaimedWord (const WordTally& tally) const;
    int ClearWords (const char* letters);
    static bool IsGWordAllowed (int code, char letter);
    static bool IsMWordAllowed (int code, char letter);

    //==============================================================================
    // Word readers (0 stored, 1 error; ReadG also -1 for a GOTO cut off by the loop limit).
    int ReadG();
    int ReadM();
    int ReadN();
    int ReadLetter (char letter, Word word, const char* tag, bool zeroInvalid);
    int ReadI();
    int ReadT();
    int ReadD();

    // Values.
    int ReadNumberValue (double& value, bool strict, bool zeroInvalid);
    int ReadNumber (double& value);
    int ReadInteger (int& value);
    int ReadIntegerValue (int& value);
    int ReadExpression (double& value, bool strict, bool zeroInvalid);
    int ReadBinaryOperator (int& op);
    int BinaryOperatorPrecedence (int op);
    int ExecBinary (double& left, int op, double right);
    int ReadFunction (double& value);
    int ReadFunctionOperator (int& function, int& argumentCount);
    int ExecFuction (int function, int argumentCount, double& value);
    int ReadExpr (double& value);
    int ReadHex (uint32_t& value);
    int ReadBin (uint32_t& value);

    // Parameters.
    int ReadParameter (double& value, int& index, int& format, bool mustExist);
    int ReadParameterName (std::string& name, int& index, int& format);
    int ReadParameterSet();

    // Comments, strings, scripts, lookups.
    int ReadComment (char substitute);
    int ReadOptional();
    int ReadEOL (bool onlyComments);
    int ReadString (std::string& text, char stop, bool allowLetters, bool allowDigits, bool allowOther,
                    bool substitute);
    int ReadScriptBlock();
    int ReadScriptLine();
    int ReadLookupValue();
    /** O-word control flow; the flow code supplies it (until then an O word is refused). */
    int ReadO();
    /** After the words: checks the line and advances; the call code extends it. */
    int ProcessLine();

    /** Sets the current line directly (tests and tools): the text is bounded to 511 characters. */
    bool SetLineText (const std::string& text, int lineIndex);
    /** Clears the record as a new line does. */
    void ClearBlock();

    //==============================================================================
    // Parameter stores.
    ParameterTableIf* GetLocalStore();
    ParameterTableIf* GetGlobalStore();
    /** Reads numbered parameter n (0 for an unset or non-finite value). */
    double GetNumberedParameter (int n);
    bool SetNumberedParameter (int n, double value);

    //==============================================================================
    Block Blk;
    ErrorInfoCls* Errors = nullptr;
    LineListCls* MainLines = nullptr;
    Options Opts;
    InterpreterCmdCls* CmdSink = nullptr;
    InterpreterPosCls* PosSink = nullptr;
    ParserStateIf* State = nullptr;
    bool Live = false;
    InterpreterCmdCls* GivenCmdSink = nullptr;
    InterpreterPosCls* GivenPosSink = nullptr;
    LineExpressionEvaluatorIf* Evaluator = nullptr;

    int TextState = 0;
    int64_t StartTime = 0;
    bool RestartPending = false;
    bool EndPending = false;
    bool EndScriptPending = true;
    int Passes = 1;
    int Pass = 1;
    int RequestedPasses = 1;
    int FirstLine = 0;
    int LastLine = 0;
    int LineOfBlock = 0;
    int PreviousLineOfBlock = 0;
    int HighestLine = 0;
    int LinesExecuted = 0;
    int GotoCount = 0;
    int LimitCutoffs = 0;
    int StoppedAtLine = 0;
    std::string FirstLineText;
    bool GotoUsed = false;
    bool DuplicateLabels = false;
    std::string SkipTarget;
    int GotoTarget = 0;
    bool IfFlag = false;
    ContextCls Calls;

    char LineText[lineBufferSize];
    int LineLength = 0;
    int LineIndex = -1;
    int ReadPos = 0;
    int WordCount = 0;
    bool PauseNextLine = false;

private:
    /** Reports a message under a tag (format null: only the tag) and gives 1. */
    int fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    int failChar (const char* tag);

    char peek (int offset = 0) const;
    bool atEnd() const;
    void skipBlanks();
    bool strictApplies() const;
    bool namedIsMetric();
    int storeForName (const std::string& name, ParameterTableIf*& store);
    int endOfProgram();
    int finishProgram();
    void startLivePhase();
    void endLivePhase();
    void advanceLine();
    int readLineEnd (int start) const;
    static void addText (std::vector<std::string>& list, const std::string& text);
    int ReadCommentBracket (char substitute);
    int codesClash (const std::string& stored, const std::string& added, const char* tag);
    int readGoto();
    int readChr (uint32_t& value);
    int readArgument (double& value, bool first);

    std::mt19937_64 random;
    int lookupsThisLine = 0;
};

} // namespace Interpreter
