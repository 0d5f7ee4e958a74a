#include "interpreter/source/LineReaderCls.h"

#include "interpreter/run/LineParseFormat.h"
#include "interpreter/state/ModalStateCls.h"

#include <cstdarg>

namespace Interpreter
{

LineReaderCls::LineReaderCls (RunState& run)
    : Run (run), Blk (run.Blk), Opts (run.Opts), Flow (run.Flow), Progress (run.Progress), Line (run.Line)
{
}

int LineReaderCls::fail (const char* tag, const char* format, ...)
{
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
    const ModalStateCls* state = Run.State;
    return state == nullptr || state->units != unitsInches;
}

int LineReaderCls::storeForName (const std::string& name, Corvantix::NameValueCls*& store)
{
    bool global = ! name.empty() && name[0] == '_';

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
    // One table for the signs and the letters: every word of every line comes here.
    using P = LineParseTypes;
    lineEnded = false;
    switch (ToUpper (c))
    {
        case '!':
        {
            lineEnded = true;
            const int r = ReadScriptBlock();
            return r == 0 ? ReadScriptLine() : r;
        }
        case '#': return ReadParameterSet();
        case '$': return ReadLookupValue();
        case '(':
        case ';': return ReadComment (0);
        case '/': return ReadOptional();
        case '@': return ReadLetter ('@', P::wPolarDist, "ReadPolarDist", false);
        case '^': return ReadLetter ('^', P::wPolarAngle, "ReadPolarAngle", false);
        case '[': return readExpressionStatement();
        case 'G': return ReadG();
        case 'M': return ReadM();
        case 'X': return ReadLetter ('X', P::wX, "ReadX", true);
        case 'Y': return ReadLetter ('Y', P::wY, "ReadY", true);
        case 'Z': return ReadLetter ('Z', P::wZ, "ReadZ", true);
        case 'A': return ReadLetter ('A', P::wA, "ReadA", true);
        case 'B': return ReadLetter ('B', P::wB, "ReadB", true);
        case 'C': return ReadLetter ('C', P::wC, "ReadC", true);
        case 'U': return ReadLetter ('U', P::wU, "ReadU", true);
        case 'V': return ReadLetter ('V', P::wV, "ReadV", true);
        case 'W': return ReadLetter ('W', P::wW, "ReadW", true);
        case 'I': return ReadI();
        case 'J': return ReadLetter ('J', P::wJ, "ReadJ", false);
        case 'K': return ReadLetter ('K', P::wK, "ReadK", false);
        case 'P': return ReadLetter ('P', P::wP, "ReadP", false);
        case 'Q': return ReadLetter ('Q', P::wQ, "ReadQ", false);
        case 'R': return ReadLetter ('R', P::wR, "ReadR", false);
        case 'F': return ReadLetter ('F', P::wF, "ReadF", false);
        case 'S': return ReadLetter ('S', P::wS, "ReadS", false);
        case 'T': return ReadT();
        case 'D': return ReadD();
        case 'E': return ReadLetter ('E', P::wE, "ReadE", false);
        case 'H': return ReadLetter ('H', P::wH, "ReadH", false);
        case 'L': return ReadLetter ('L', P::wL, "ReadL", false);
        default: return unknownLetter;
    }
}

int LineReaderCls::readExpressionStatement()
{
    double value = 0;
    Corvantix::NameValueCls* global = Run.GetGlobalStore();
    if (ReadExpression (value, false, false) != 0)
    {
        if (global != nullptr)
            global->RemoveByKey ("_expr");
        return 1;
    }
    if (global != nullptr)
        global->SetValue ("_expr", namedIsMetric(), true, value, -1, Run.FeedsMachine() ? 1 : 0, 0, 0);
    ++WordCount;
    return 0;
}

} // namespace Interpreter
