/*
 * Reads a G-code program one line per call and turns each line into a block record. BeginWithState
 * resets the parser, pushes the main call frame and fills its locals; ParseLine then fetches the
 * line of the current frame, hands each item to a reader chosen by its first character, and has
 * ProcessLine check the words and step to the next line. ParseLine gives 0 to go on, 1 after an
 * error and -1 at the end. The line position lives in the call frames. The sinks are set only in
 * the live phase, and null sinks keep the other lines quiet.
 */
#include "interpreter/source/LineParseCls.h"

#include "globals/MyGlobalsCls.h"
#include "interpreter/source/GMCodeTables.h"
#include "interpreter/source/LineParseFormat.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Interpreter
{

// Errors may be null, and fail then just returns its code. The full Reset leaves an empty line and
// no call frame.
LineParseCls::LineParseCls (ErrorInfoCls* errors)
    : Errors (errors),
      random (std::random_device{}())
{
    LineText[0] = 0;
    Reset (true);
}

LineParseCls::~LineParseCls()
{
    Reset (true);
}

void LineParseCls::OnResult (const std::string& statement, const std::string&, double value)
{
    // Without a command sink, as in the run-up to the first requested line, results are not
    // logged.
    if (CmdSink == nullptr)
        return;

    MyGlobals.LogAppend ("Expression:", true);
    MyGlobals.LogAppendString ("  " + statement + " = " + FormatFixedTrimmed (value, 8), true);
}

void LineParseCls::OnError (const std::string& statement, const std::string& message)
{
    if (CmdSink == nullptr)
        return;

    MyGlobals.LogAppend ("|!|b|iExpression Error:", true);
    MyGlobals.LogAppendString ("  " + statement + ": " + message, true);
}

// Must be called before a run begins: BeginWithState reads the values, and Reset leaves them
// alone. The lines are zero-based indexes into the main program; a first line of 0 starts live at
// once, and a last line of 0 sets no end. ParseLine clears both when another pass starts, so the
// range holds for the first pass only and has to be set again for the next run.
void LineParseCls::SetRequestedRange (int passes, int firstLine, int lastLine)
{
    RequestedPasses = passes;
    FirstLine = firstLine;
    LastLine = lastLine;
}

std::string LineParseCls::GetCurrentFileName()
{
    // A frame without its own text runs in the main program, so the name falls back to that. With
    // neither, the name is empty.
    LineListCls* lines = Calls.GetCount() > 0 && Calls.GetCurrent().Lines != nullptr ? Calls.GetCurrent().Lines : MainLines;
    return lines != nullptr ? lines->GetFileNameUtf8() : std::string();
}

//==============================================================================
int LineParseCls::fail (const char* tag, const char* format, ...)
{
    // The answer is 1 in all cases, so callers can report and return in one statement.
    if (Errors == nullptr)
        return 1;

    const std::string file = GetCurrentFileName();

    if (format == nullptr)
    {
        // A call without a format passes no message, just the tag of the calling method. Callers
        // use it on the way out, after the method below them has reported the cause.
        Errors->SetError (tag, LineText, LineIndex, file.c_str(), nullptr);
        return 1;
    }

    char message[ErrorInfoCls::messageBufferSize];
    va_list args;
    va_start (args, format);
    // A message longer than the buffer is cut and still ends with a NUL.
    std::vsnprintf (message, sizeof (message), format, args);
    va_end (args);

    // The finished message goes through "%s", because it may hold program text whose percent signs
    // would otherwise be read as format codes.
    Errors->SetError (tag, LineText, LineIndex, file.c_str(), "%s", message);
    return 1;
}

int LineParseCls::failChar (const char* tag)
{
    // ReadPos must still stand on the offending character. At the end of the line peek gives 0 and
    // the message shows an empty pair of quotes.
    const char c[2] = { peek(), 0 };
    return fail (tag, "Unexpected character '%s'", c);
}

// Gives 0 for a position before or after the line, so readers can look ahead without testing the
// length first.
char LineParseCls::peek (int offset) const
{
    const int p = ReadPos + offset;
    return p >= 0 && p < LineLength ? LineText[p] : 0;
}

bool LineParseCls::atEnd() const
{
    return ReadPos >= LineLength || LineText[ReadPos] == 0;
}

void LineParseCls::skipBlanks()
{
    while (ReadPos < LineLength && IsBlank (LineText[ReadPos]))
        ++ReadPos;
}

bool LineParseCls::strictApplies() const
{
    // All three are needed: a run started by Begin is live too, but has no command sink.
    return Live && CmdSink != nullptr && ! Opts.AllowNonFinite;
}

// Splits text at line feeds and appends the pieces that are not empty. Tabs and line ends are
// trimmed from both sides, but spaces stay. "a\r\n\tb\n" adds "a" and "b"; the empty piece after
// the last line feed is dropped.
void LineParseCls::addText (std::vector<std::string>& list, const std::string& text)
{
    size_t start = 0;
    // The comparison includes the size so that a last piece without a line feed is handled; the
    // step past the end then makes start larger than the size and ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();

        size_t a = start, b = end;
        auto trimmed = [] (char c) { return c == '\r' || c == '\n' || c == '\t'; };
        while (a < b && trimmed (text[a]))
            ++a;
        while (b > a && trimmed (text[b - 1]))
            --b;
        if (b > a)
            list.emplace_back (text, a, b - a);

        start = end + 1;
    }
}

// Loads a line given by the caller and resets the reading state, but not the block record. Text
// that does not fit is cut to the buffer size less one for the NUL and is still loaded; false
// tells the caller about the cut.
bool LineParseCls::SetLineText (const std::string& text, int lineIndex)
{
    const bool fits = text.size() < (size_t) lineBufferSize;
    const size_t n = fits ? text.size() : (size_t) lineBufferSize - 1;
    std::memcpy (LineText, text.data(), n);
    LineText[n] = 0;
    LineLength = (int) n;
    LineIndex = lineIndex;
    ReadPos = 0;
    WordCount = 0;
    IfFlag = false;
    lookupsThisLine = 0;
    return fits;
}

void LineParseCls::ClearBlock()
{
    // Empty groups hold -1, because 0 is a real code.
    for (auto& g : Blk.G)
        g = -1;
    for (auto& m : Blk.M)
        m = -1;
    Blk.MCount = 0;
    Blk.NPresent = false;
    Blk.N = 0;
    for (auto& w : Blk.Words)
        w = { false, 0.0 };

    Blk.BlockLine = -1;
    // The lines of a script that is still open must survive, since the script spans several lines
    // and this runs before each. A finished script is dropped here, so its lines can be read until
    // the next line is parsed.
    if (Blk.ScriptComplete)
    {
        Blk.ScriptLines.clear();
        Blk.ScriptComplete = false;
    }
    // -1 means no pause; 0 is a request.
    Blk.PauseRequest = -1;
    Blk.EndRequested = false;
    Blk.LineComments.clear();
    Blk.Comments.clear();
    Blk.CallKind = 0;
}

//==============================================================================
// Parameter stores: #0 to #999 and local names live in the current call
// frame; #1000 and up, names beginning with '_' and names of three or more
// digits live in the working modal state.

ParameterTableIf* LineParseCls::GetLocalStore()
{
    // A frame is pushed when there is none, so the result is not null. It belongs to the current
    // frame and must be fetched again after a call or return.
    if (Calls.GetCount() == 0)
        Calls.Push();
    return &Calls.GetCurrent().Locals;
}

ParameterTableIf* LineParseCls::GetGlobalStore()
{
    // Null when the run has no state, so callers must test it.
    return State != nullptr ? &State->GetParameters() : nullptr;
}

bool LineParseCls::namedIsMetric()
{
    // Without a state, values count as metric.
    return State == nullptr || State->GetUnits() != 1;
}

double LineParseCls::GetNumberedParameter (int n)
{
    // The number picks the store: 999 is looked up in the current frame, 1000 in the modal state.
    // A negative number, a missing store or a value that is not finite reads as 0, so the caller
    // cannot tell these from a stored 0.
    ParameterTableIf* store = n < 1000 ? GetLocalStore() : GetGlobalStore();
    if (store == nullptr || n < 0)
        return 0.0;

    const double v = store->GetValue (std::to_string (n), true, true, -1);
    return std::isfinite (v) ? v : 0.0;
}

bool LineParseCls::SetNumberedParameter (int n, double value)
{
    // Follows the same split as the reading side. False means that nothing was stored, for
    // instance for #1000 in a run without state.
    ParameterTableIf* store = n < 1000 ? GetLocalStore() : GetGlobalStore();
    if (store == nullptr || n < 0)
        return false;

    return store->SetValue (std::to_string (n), true, true, value, -1, CmdSink != nullptr);
}

int LineParseCls::storeForName (const std::string& name, ParameterTableIf*& store)
{
    // Gives 1 for the global store and 0 for the local one. "_x" and "123" are global, "12" and
    // "abc" are local. The global store can come back as null, so callers must test it as well as
    // the answer.
    bool global = ! name.empty() && name[0] == '_';

    if (! global && name.size() >= 3)
    {
        global = true;
        for (char c : name)
            if (c < '0' || c > '9')
                global = false;
    }

    store = global ? GetGlobalStore() : GetLocalStore();
    return global ? 1 : 0;
}

//==============================================================================
void LineParseCls::Reset (bool full)
{
    // Brings the parser back to the state before a run. The modal state, the main program and the
    // requested range are not touched. A partial reset keeps the counters below, so they can still
    // be read after Finish.
    CmdSink = nullptr;
    PosSink = nullptr;
    GivenCmdSink = nullptr;
    GivenPosSink = nullptr;
    Live = false;

    // ClearBlock keeps the lines of an open script, so the script is marked as complete first.
    Blk.ScriptComplete = true;
    ClearBlock();
    Blk.ScriptLines.clear();
    Blk.ScriptComplete = false;

    TextState = 0;
    SkipTarget.clear();
    GotoTarget = 0;
    GotoUsed = false;
    DuplicateLabels = false;
    IfFlag = false;
    Calls.Clear();
    LineText[0] = 0;
    LineLength = 0;
    LineIndex = -1;
    ReadPos = 0;
    WordCount = 0;
    RestartPending = false;
    EndPending = false;
    LineOfBlock = 0;
    PreviousLineOfBlock = 0;
    PauseNextLine = false;
    EndScriptPending = true;
    lookupsThisLine = 0;

    // Only the constructor, the destructor and the start of a run clear these.
    if (full)
    {
        StartTime = 0;
        Passes = 1;
        Pass = 1;
        HighestLine = 0;
        LinesExecuted = 0;
        GotoCount = 0;
        LimitCutoffs = 0;
        StoppedAtLine = 0;
        FirstLineText.clear();
    }
}

int LineParseCls::Begin()
{
    // Without state and sinks there are no global parameters, nothing is sent or logged, and
    // CheckLine takes G0 as the modal motion.
    return BeginWithState (nullptr, nullptr, nullptr);
}

int LineParseCls::BeginWithState (ParserStateIf* state, InterpreterCmdCls* cmdSink, InterpreterPosCls* posSink)
{
    // Must come first: Reset clears the given sinks and the call frames that are set up below.
    Reset (true);
    StartTime = juce::Time::currentTimeMillis();
    GivenCmdSink = cmdSink;
    GivenPosSink = posSink;
    State = state;
    // Zero or a negative number of passes counts as one.
    Passes = std::max (1, RequestedPasses);
    Pass = 1;
    EndScriptPending = true;

    Calls.Clear();
    ContextCls::Data& main = Calls.Push();

    if (ParameterTableIf* global = GetGlobalStore())
    {
        // A number that is not finite marks "no value", so a result left by an earlier run does
        // not carry over.
        global->SetValue ("_return", true, true, std::nan (""), -1, false);

        // The finite values of #0 to #30 of the run's state start as locals of the main frame.
        for (int n = 0; n <= 30; ++n)
        {
            const std::string name = std::to_string (n);
            const double v = global->GetValue (name, true, true, -1);
            // Values that are not finite are left out, so those locals start unset.
            if (std::isfinite (v))
                main.Locals.SetValue (name, true, true, v, -1, false);
        }
    }

    // With a later first line the run starts quietly, and ParseLine switches it to live when the
    // main program reaches that line.
    if (FirstLine == 0)
        startLivePhase();

    return 0;
}

// Makes the given sinks the active ones. Calling it again while live changes nothing.
void LineParseCls::startLivePhase()
{
    if (Live)
        return;

    CmdSink = GivenCmdSink;
    PosSink = GivenPosSink;
    Live = true;
}

// Parsing can go on after this, but with null sinks. The given sinks are kept.
void LineParseCls::endLivePhase()
{
    if (! Live)
        return;

    CmdSink = nullptr;
    PosSink = nullptr;
    Live = false;
}

// The argument is not used. The partial reset keeps the line and pass counters for the caller.
void LineParseCls::Finish (int)
{
    CmdSink = nullptr;
    PosSink = nullptr;
    Reset (false);
}

void LineParseCls::advanceLine()
{
    // Moves the current frame only. It is called after a line has been dealt with, so after an
    // error the frame still stands on the failed line.
    if (Calls.GetCount() > 0)
        ++Calls.GetCurrent().Line;
}

//==============================================================================
int LineParseCls::endOfProgram()
{
    // With two passes, the first end gives a block and 0, and the next ParseLine call rewinds and
    // sets Pass to 2. At the second end 2 < 2 is false and the program finishes with -1.
    if (Pass < Passes)
    {
        // The added code counts as an item of the block.
        ++WordCount;
        Blk.G[0] = 90; // an exact stop between passes
        Blk.BlockLine = LineOfBlock;
        RestartPending = true;
        return 0;
    }

    return finishProgram();
}

int LineParseCls::finishProgram()
{
    // Ends the run whatever number of passes is left; endOfProgram is the way that looks at the
    // passes.
    EndScriptPending = false;
    return -1;
}

int LineParseCls::ParseLine()
{
    // A new line: an empty record, a cleared per-line value, a fresh item count.
    ClearBlock();
    if (State != nullptr)
        State->ResetLineValue();
    ReadPos = 0;
    WordCount = 0;
    IfFlag = false;
    lookupsThisLine = 0;

    // Must follow ClearBlock, which sets the request to -1. The flag works for one line.
    if (PauseNextLine)
    {
        Blk.PauseRequest = 0;
        PauseNextLine = false;
    }

    // Taken before the items are read, so the tests below can tell a skip that was already running
    // from one that has ended or begun on this line.
    const bool wasSkipping = ! SkipTarget.empty();

    if (Calls.GetCount() == 0)
        Calls.Push();

    if (EndPending)
    {
        EndPending = false;
        return finishProgram();
    }

    if (RestartPending)
    {
        RestartPending = false;
        TextState = 0;
        Calls.GetFirst().Line = 0;
        HighestLine = 0;
        FirstLine = 0;
        LastLine = 0;
        ++Pass;
    }

    // The requested range and the normal end of the text count in the main frame only, not within
    // a called one.
    const bool outermost = Calls.GetCount() == 1;

    if (! Live && FirstLine > 0 && outermost && Calls.GetFirst().Line >= FirstLine)
    {
        startLivePhase();
        FirstLine = 0;
        return 0;
    }

    // The last line itself is still live, because the phase ends only when the frame has moved
    // past it. Code called from that line also stays live, since it runs in an inner frame.
    if (Live && LastLine > 0 && outermost && Calls.GetFirst().Line > LastLine)
    {
        endLivePhase();
        FirstLine = 0;
        LastLine = 0;
    }

    ContextCls::Data& frame = Calls.GetCurrent();
    LineListCls* lines = frame.Lines != nullptr ? frame.Lines : MainLines;

    if (lines == nullptr)
    {
        LineText[0] = 0;
        LineLength = 0;
        return fail ("ParseLine", "Unexpected");
    }

    // A limit of 0 or less is off. The clock runs in milliseconds and the limit in whole seconds.
    // Both values run on through all passes, and reaching a limit ends the whole run and not just
    // the pass.
    if ((Opts.LineLimit > 0 && LinesExecuted > Opts.LineLimit)
        || (Opts.TimeLimit > 0 && (juce::Time::currentTimeMillis() - StartTime) / 1000 > Opts.TimeLimit))
    {
        // This is the number of lines executed, not a line index.
        StoppedAtLine = LinesExecuted;
        return finishProgram();
    }

    LineIndex = frame.Line;
    LineLength = lines->GetLineText (LineIndex, LineText, lineBufferSize);

    // The length is -1 both for a line that is too long and for a line past the end, so the line
    // count has to tell them apart.
    if (LineLength < 0)
    {
        LineLength = 0;

        if (LineIndex >= 0 && LineIndex < lines->GetLineCount())
        {
            // The line exists but does not fit the 511 characters a line may have.
            const std::string head = lines->GetLine (LineIndex).substr (0, 80);
            // The first 80 characters are put into the buffer just so that the error report can
            // show them; the length stays 0.
            std::memcpy (LineText, head.data(), head.size());
            LineText[head.size()] = 0;
            return fail ("ParseLine", "line too long");
        }

        // Text that ends within a called frame has not returned to its caller, so that is an
        // error. In the main frame it ends the program as a closing '%' does.
        if (! outermost)
            return fail ("ParseLine", "Unclosed subprocedure '%s'", frame.Name.c_str());

        return endOfProgram();
    }

    PreviousLineOfBlock = LineOfBlock;
    // Blocks carry the line of the main program even when the text comes from a called frame.
    // LineIndex is the line within the current text and is used for errors.
    LineOfBlock = Calls.GetFirst().Line;
    Blk.BlockLine = LineOfBlock;
    HighestLine = std::max (HighestLine, LineOfBlock);
    ++LinesExecuted;

    bool lineEnded = false;

    while (! lineEnded && ReadPos < LineLength && LineText[ReadPos] != 0)
    {
        const char c = LineText[ReadPos];

        if (IsBlank (c))
        {
            ++ReadPos;
            continue;
        }

        // Tested where an item starts. The limit of 125 refuses '~', which is 126, and the bytes
        // of multi-byte characters.
        if ((unsigned char) c < 32 || (unsigned char) c > 125)
            return fail ("ParseLine", "Invalid character");

        // A "#!" line at the very start would otherwise be read as a parameter. TextState stays 0,
        // so a '%' on a later line still opens the program.
        if (ReadPos == 0 && TextState == 0 && c == '#' && peek (1) == '!')
        {
            FirstLineText.assign (LineText, (size_t) LineLength);
            break;
        }

        // TextState is 0 before the program has begun, 1 within it and 2 inside a script block,
        // where lines belong to the script until "!}" closes it.
        if (TextState == 2)
        {
            if (c == '!')
            {
                if (peek (1) != '}')
                    return failChar ("ParseLine");
                Blk.ScriptComplete = true;
                TextState = 1;
                ReadPos += 2;
                continue;
            }

            if (ReadScriptLine() != 0)
                return fail ("ParseLine");
            break;
        }

        if (TextState > 2)
            return fail ("ParseLine", "Unexpected");

        // The first '%' opens the program if nothing came before it. Once a word has been read the
        // state is 1, so a '%' then ends the program even if none opened it.
        if (c == '%' && WordCount == 0)
        {
            if (TextState == 0)
            {
                TextState = 1;
                frame.Started = true;
                break;
            }

            // The end was reached while a jump was still looking for its label.
            if (GotoTarget > 0 && ! SkipTarget.empty())
                return fail ("ParseLine", "Can not jump outside subprocedure");

            return endOfProgram();
        }

        TextState = 1;
        frame.Started = true;

        if (c == 'M' || c == 'm')
        {
            // M2 and M99 end the labels of their frame, even on a skipped line.
            int p = ReadPos + 1;
            while (p < LineLength && IsBlank (LineText[p]))
                ++p;
            auto digit = [this] (int i) { return i < LineLength && LineText[i] >= '0' && LineText[i] <= '9'; };
            // Works on the raw text, because a skipped line never gets to ReadM, and leaves
            // ReadPos alone. M2 and M02 match, with blanks allowed after the M; M20 and M021 do
            // not.
            const bool m2 = (digit (p) && LineText[p] == '2' && ! digit (p + 1))
                            || (digit (p) && LineText[p] == '0' && digit (p + 1) && LineText[p + 1] == '2' && ! digit (p + 2));
            const bool m99 = digit (p) && LineText[p] == '9' && digit (p + 1) && LineText[p + 1] == '9' && ! digit (p + 2);

            if (m2 || m99)
            {
                frame.Labels.clear();
                if (GotoTarget > 0 && ! SkipTarget.empty())
                    return fail ("ParseLine", "Can not jump outside subprocedure");
            }
        }

        // Stands before the skip test, so N words are read on skipped lines too.
        if (c == 'N' || c == 'n')
        {
            if (ReadN() != 0)
                return fail ("ParseLine");
            continue;
        }

        if (c == 'O' || c == 'o')
        {
            if (ReadO() != 0)
                return fail ("ParseLine");
            if (! (wasSkipping && ! SkipTarget.empty()) && ReadEOL (true) != 0)
                return fail ("ParseLine");
            break;
        }

        // While a target is being sought, the rest of the line is left unread. The tests for '%',
        // M, N and O must stay above this point.
        if (! SkipTarget.empty())
            break;

        int r = 0;
        switch (c)
        {
            case '!':
                r = ReadScriptBlock();
                if (r == 0)
                    r = ReadScriptLine();
                // The script takes the rest of the line. A break here leaves only the switch, so a
                // flag has to end the loop.
                lineEnded = true;
                break;
            case '#': r = ReadParameterSet(); break;
            case '$': r = ReadLookupValue(); break;
            case '(':
            case ';': r = ReadComment (0); break;
            case '/': r = ReadOptional(); break;
            case '@': r = ReadLetter ('@', wPolarDist, "ReadPolarDist", false); break;
            case '^': r = ReadLetter ('^', wPolarAngle, "ReadPolarAngle", false); break;
            case '[':
            {
                double value = 0;
                ParameterTableIf* global = GetGlobalStore();
                if (ReadExpression (value, false, false) != 0)
                {
                    // The old result is removed, so a failed expression does not leave an earlier
                    // value to be read as its own.
                    if (global != nullptr)
                        global->RemoveByKey ("_expr");
                    return fail ("ParseLine");
                }
                if (global != nullptr)
                    global->SetValue ("_expr", namedIsMetric(), true, value, -1, CmdSink != nullptr);
                ++WordCount;
                break;
            }
            default:
            {
                // Only the choice of reader ignores case; the error text shows the character as
                // written.
                const char u = (char) (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
                switch (u)
                {
                    case 'G': r = ReadG(); break;
                    case 'M': r = ReadM(); break;
                    case 'X': r = ReadLetter ('X', wX, "ReadX", true); break;
                    case 'Y': r = ReadLetter ('Y', wY, "ReadY", true); break;
                    case 'Z': r = ReadLetter ('Z', wZ, "ReadZ", true); break;
                    case 'A': r = ReadLetter ('A', wA, "ReadA", true); break;
                    case 'B': r = ReadLetter ('B', wB, "ReadB", true); break;
                    case 'C': r = ReadLetter ('C', wC, "ReadC", true); break;
                    case 'U': r = ReadLetter ('U', wU, "ReadU", true); break;
                    case 'V': r = ReadLetter ('V', wV, "ReadV", true); break;
                    case 'W': r = ReadLetter ('W', wW, "ReadW", true); break;
                    case 'I': r = ReadI(); break;
                    case 'J': r = ReadLetter ('J', wJ, "ReadJ", false); break;
                    case 'K': r = ReadLetter ('K', wK, "ReadK", false); break;
                    case 'P': r = ReadLetter ('P', wP, "ReadP", false); break;
                    case 'Q': r = ReadLetter ('Q', wQ, "ReadQ", false); break;
                    case 'R': r = ReadLetter ('R', wR, "ReadR", false); break;
                    case 'F': r = ReadLetter ('F', wF, "ReadF", false); break;
                    case 'S': r = ReadLetter ('S', wS, "ReadS", false); break;
                    case 'T': r = ReadT(); break;
                    case 'D': r = ReadD(); break;
                    case 'E': r = ReadLetter ('E', wE, "ReadE", false); break;
                    case 'H': r = ReadLetter ('H', wH, "ReadH", false); break;
                    case 'L': r = ReadLetter ('L', wL, "ReadL", false); break;
                    default:
                    {
                        const char text[2] = { c, 0 };
                        return fail ("ParseLine", "Unknown character '%s'", text);
                    }
                }
            }
        }

        if (r == 1)
            return fail ("ParseLine");
    }

    // After the words.
    if (wasSkipping && ! SkipTarget.empty())
    {
        // A skipped line is not checked and sends nothing; the frame just moves on.
        advanceLine();
        return 0;
    }

    if (! SkipTarget.empty())
    {
        advanceLine();
        return 0;
    }

    const int processed = ProcessLine();
    // An end code goes the same way as the end of the text, so passes that remain are still run.
    if (processed == -1)
        return endOfProgram();
    if (processed == 1)
        return fail ("ParseLine");

    // Pauses only after a line with items in the main frame. A second block from the same main
    // line does not pause again, and a blank line has a WordCount of 0.
    if (Opts.SingleStep && WordCount > 0 && Calls.GetCount() == 1 && LineOfBlock != PreviousLineOfBlock)
        Blk.PauseRequest = 0;

    return 0;
}

// Checks the finished record and moves the frame on. Gives 0 to go on, 1 after an error and -1
// when the program is to end.
int LineParseCls::ProcessLine()
{
    if (CheckLine() != 0)
        return fail ("ProcessLine");

    // M2 and M30 end the program once the run is live; the run-up passes over them.
    if (Blk.M[10] == 2 || Blk.M[10] == 30)
    {
        if (Live)
        {
            Blk.EndRequested = true;
            // Steps past the end code before leaving, so the frame does not stay on it.
            advanceLine();
            return -1;
        }
        // The code is taken out of the record and the count is lowered with it, so whoever reads
        // the block sees no end code.
        Blk.M[10] = -1;
        --Blk.MCount;
    }

    advanceLine();
    return 0;
}

int LineParseCls::ReadO()
{
    // O-word control flow belongs to the flow code; until it is present an O
    // word is refused rather than misread.
    return failChar ("ReadO");
}

} // namespace Interpreter
