/*
 * Turns one character at the read position into a call of the reader that handles it, and holds
 * the shared pieces those readers need: the letter table, error reporting and the choice of
 * parameter store. ReadWord looks the character up in the table first and falls back to a switch
 * for signs and for letters with their own readers. Words and parameter values land in state
 * borrowed from the run, so the order of reads on a line matters.
 */
#include "interpreter/source/LineReaderCls.h"

#include "interpreter/run/LineParseFormat.h"
#include "interpreter/state/ModalStateCls.h"

#include <cstdarg>

namespace Interpreter
{

//==============================================================================
namespace
{
    using P = LineParseTypes;

    constexpr LineReaderCls::LetterWord letterWords[] = {
        { '@', P::wPolarDist, "ReadPolarDist", false }, { '^', P::wPolarAngle, "ReadPolarAngle", false },
        { 'X', P::wX, "ReadX", true }, { 'Y', P::wY, "ReadY", true }, { 'Z', P::wZ, "ReadZ", true },
        { 'A', P::wA, "ReadA", true }, { 'B', P::wB, "ReadB", true }, { 'C', P::wC, "ReadC", true },
        { 'U', P::wU, "ReadU", true }, { 'V', P::wV, "ReadV", true }, { 'W', P::wW, "ReadW", true },
        { 'J', P::wJ, "ReadJ", false }, { 'K', P::wK, "ReadK", false }, { 'P', P::wP, "ReadP", false },
        { 'Q', P::wQ, "ReadQ", false }, { 'R', P::wR, "ReadR", false }, { 'F', P::wF, "ReadF", false },
        { 'S', P::wS, "ReadS", false }, { 'E', P::wE, "ReadE", false }, { 'H', P::wH, "ReadH", false },
        { 'L', P::wL, "ReadL", false },
    };

    /** For each character, the row of its letter word in letterWords, or
        with slots its Word; -1 for none. */
    constexpr std::array<int8_t, 128> makeOfChar (bool slots)
    {
        std::array<int8_t, 128> rows {};
        // Row 0 is a real entry ('@'), so zero-filled slots would make unlisted characters look
        // like polar words.
        for (auto& r : rows)
            r = -1;
        for (int r = 0; r < (int) (sizeof (letterWords) / sizeof (letterWords[0])); ++r)
        {
            const char c = letterWords[r].letter;
            const int8_t entry = (int8_t) (slots ? (int) letterWords[r].word : r);
            rows[(size_t) c] = entry;
            // Letters are entered in both cases: 'X' is row 2, so 'X' and 'x' both give 2, while
            // '@' and '^' get a single slot.
            if (c >= 'A' && c <= 'Z')
                rows[(size_t) (c - 'A' + 'a')] = entry;
        }
        return rows;
    }
}

const LineReaderCls::LetterWord* const LineReaderCls::letterWordRows = letterWords;
const std::array<int8_t, 128> LineReaderCls::letterWordRowOfChar = makeOfChar (false);
const std::array<int8_t, 128> LineReaderCls::letterWordOfChar = makeOfChar (true);

// Binds references into the run without copying, so the run must outlive the reader.
LineReaderCls::LineReaderCls (RunState& run)
    : Run (run), Blk (run.Blk), Opts (run.Opts), Flow (run.Flow), Progress (run.Progress), Line (run.Line)
{
}

int LineReaderCls::fail (const char* tag, const char* format, ...)
{
    // The caller still gets 1 and backs out; only the message is dropped.
    if (quiet)
        return 1;

    va_list args;
    va_start (args, format);
    const int result = Run.FailV (tag, format, args);
    va_end (args);
    return result;
}

int LineReaderCls::failChar (const char* tag)
{
    const char c[2] = { peek(), 0 };
    return fail (tag, "Unexpected character '%s'", c);
}

//==============================================================================
// Parameter names: names beginning with '_' and names of three or more digits
// live in the working modal state, all others in the current call frame.

bool LineReaderCls::namedIsMetric()
{
    // Without a working state, values count as metric.
    const ModalStateCls* state = Run.State;
    return state == nullptr || state->units != unitsInches;
}

int LineReaderCls::storeForName (const std::string& name, Corvantix::NameValueCls*& store)
{
    bool global = ! name.empty() && name[0] == '_';

    // The test is on length and digits, not on the number: "007" is global, "12" and "10a" are
    // local. An empty name is local too.
    if (! global && name.size() >= 3)
    {
        global = true;
        for (char c : name)
            if (c < '0' || c > '9')
                global = false;
    }

    store = global ? Run.GetGlobalStore() : Run.GetLocalStore();
    return global ? 1 : 0;
}

//==============================================================================
int LineReaderCls::ReadWord (char c, bool& lineEnded)
{
    // The letter words from their table, the other signs and letters by their
    // own readers: every word of every line comes here.
    lineEnded = false;
    if (const LetterWord* w = FindLetterWord (c))
        return ReadLetterWord (*w);
    switch (ToUpper (c))
    {
        case '!':
        {
            // Set before reading, so it holds even when the script readers report an error.
            lineEnded = true;
            const int r = ReadScriptBlock();
            return r == 0 ? ReadScriptLine() : r;
        }
        case '#': return ReadParameterSet();
        case '$': return ReadLookupValue();
        case '(':
        case ';': return ReadComment (0);
        case '/': return ReadOptional();
        case '[': return readExpressionStatement();
        case 'G': return ReadG();
        case 'M': return ReadM();
        case 'I': return ReadI();
        case 'T': return ReadT();
        case 'D': return ReadD();
        // N and O also end here, since neither the table nor the switch has them.
        default: return unknownLetter;
    }
}

int LineReaderCls::readExpressionStatement()
{
    double value = 0;
    Corvantix::NameValueCls* global = Run.GetGlobalStore();
    if (ReadExpression (value, false, false) != 0)
    {
        // Drops the result of an earlier expression, so a later read of "_expr" cannot pick up a
        // stale value.
        if (global != nullptr)
            global->RemoveByKey ("_expr");
        return 1;
    }
    if (global != nullptr)
        global->SetValue ("_expr", namedIsMetric(), true, value, -1, Run.FeedsMachine() ? 1 : 0, 0, 0);
    // Counts the statement even when there is no store to keep its value; a failed one is not
    // counted.
    ++WordCount;
    return 0;
}

} // namespace Interpreter
