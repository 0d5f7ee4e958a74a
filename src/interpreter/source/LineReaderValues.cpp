// The value language of program lines: numbers, bracketed expressions,
// functions and parameters, evaluated directly on the line text.

#include "interpreter/source/LineReaderCls.h"

#include "interpreter/run/LineParseFormat.h"
#include "interpreter/source/PlainDigits.h"
#include "core/Random.h"
#include "interpreter/state/ModalStateCls.h"

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace Interpreter
{

namespace
{
    constexpr double pi = 3.141592653589793;
    // Magnitudes below this count as zero: a value is then false, a divisor is refused, and FLOOR,
    // CEIL and ROUNDUP use it as slack against binary rounding error.
    constexpr double nearZero = 1e-13;
    // An absolute tolerance, not scaled to the operands. EQ, NE, GE and LE use it, and DEFNZ takes
    // anything smaller as zero.
    constexpr double equalThreshold = 1e-6;
    // Stands for a value that is unset or cannot be computed; DEF, DEFNZ, INC, DEC and EXISTS test
    // for it with isfinite.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // NaN is false here, because a comparison with NaN fails. By the same rule isEqual is false
    // when either side is NaN, so NE gives 1.
    bool isTrue (double x) { return std::fabs (x) >= nearZero; }
    bool isEqual (double a, double b) { return std::fabs (a - b) < equalThreshold; }
    // Infinity equals its own floor, so the finite test is what keeps it from passing as a whole
    // number.
    bool isWhole (double x) { return std::isfinite (x) && std::floor (x) == x; }

    // Folds the text to lower case but not the word, so table names must be written in lower case.
    // No word boundary is required after the match: "mod4" matches "mod" and leaves "4" to be
    // read.
    bool prefixNoCase (const char* text, int available, const char* word)
    {
        int i = 0;
        for (; word[i] != 0; ++i)
        {
            // The text ends by length, so a word longer than what is left on the line is no match.
            if (i >= available)
                return false;
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    }

    enum Function
    {
        fExpr, fExists, fNotExists, fActive, fDefNz, fDef, fAbs, fSqrt, fSqr, fSin, fAsin, fCos, fAcos, fTan,
        fAtan2, fAtan, fPi, fRad2Deg, fDeg2Rad, fPow, fExp10, fExp2, fExp, fLog10, fLog2, fLog, fE, fRand,
        fInc, fDec, fDateTime, fYear, fMonth, fDay, fHour, fMinute, fSecond, fMillisec, fMin3, fMax3, fMin,
        fMax, fRoundDec, fRoundUp, fRound, fFloor, fFix, fCeil, fFup, fTrunc, fNot, fAnd, fOr, fXor, fNand,
        fNor, fXnor, fShl, fShr, fLNot, fLAnd, fLOr, fLXor, fLNand, fLNor, fLXnor, fNop, fNan, fHex, fBin,
        fChr, fToMachine, fToWork, fMmToUnit, fUnitToMm, fU8, fS8, fU16, fS16, fU32, fS32, fToU16, fToS16,
        fToU32, fToS32, fFromU16, fFromS16, fFromU32, fFromS32
    };

    // Negative, so that it cannot be confused with a real argument count, for which 0 is valid.
    constexpr int ownBracket = -1; // reads its own bracket content

    // One entry of the name table. ReadFunctionOperator finds it by name, the code selects the
    // branch in the exec methods, and the argument count selects how readFunctionArguments reads
    // the bracket.
    struct FunctionName
    {
        const char* name;
        int code;
        int arguments;
    };

    // Prefix matching in this order: longer names before their prefixes (atan2
    // before atan, min3 before min, exp10 before exp).
    const FunctionName functionNames[] = {
        { "expr", fExpr, ownBracket }, { "exists", fExists, ownBracket }, { "notexists", fNotExists, ownBracket },
        { "active", fActive, 0 }, { "defnz", fDefNz, 2 }, { "def", fDef, 2 }, { "abs", fAbs, 1 },
        { "sqrt", fSqrt, 1 }, { "sqr", fSqr, 1 }, { "sin", fSin, 1 }, { "asin", fAsin, 1 }, { "cos", fCos, 1 },
        { "acos", fAcos, 1 }, { "tan", fTan, 1 }, { "atan2", fAtan2, 2 }, { "atan", fAtan, 1 }, { "pi", fPi, 0 },
        { "rad2deg", fRad2Deg, 1 }, { "deg2rad", fDeg2Rad, 1 }, { "pow", fPow, 2 }, { "exp10", fExp10, 1 },
        { "exp2", fExp2, 1 }, { "exp", fExp, 1 }, { "log10", fLog10, 1 }, { "log2", fLog2, 1 }, { "log", fLog, 1 },
        { "e", fE, 0 }, { "rand", fRand, 0 }, { "inc", fInc, 3 }, { "dec", fDec, 3 }, { "datetime", fDateTime, 0 },
        { "year", fYear, 1 }, { "month", fMonth, 1 }, { "day", fDay, 1 }, { "hour", fHour, 1 },
        { "minute", fMinute, 1 }, { "second", fSecond, 1 }, { "millisec", fMillisec, 1 }, { "min3", fMin3, 3 },
        { "max3", fMax3, 3 }, { "min", fMin, 2 }, { "max", fMax, 2 }, { "rounddec", fRoundDec, 2 },
        { "roundup", fRoundUp, 1 }, { "round", fRound, 1 }, { "floor", fFloor, 1 }, { "fix", fFix, 1 },
        { "ceil", fCeil, 1 }, { "fup", fFup, 1 }, { "trunc", fTrunc, 1 }, { "not", fNot, 1 }, { "and", fAnd, 2 },
        { "or", fOr, 2 }, { "xor", fXor, 2 }, { "nand", fNand, 2 }, { "nor", fNor, 2 }, { "xnor", fXnor, 2 },
        { "shl", fShl, 2 }, { "shr", fShr, 2 }, { "lnot", fLNot, 1 }, { "land", fLAnd, 2 }, { "lor", fLOr, 2 },
        { "lxor", fLXor, 2 }, { "lnand", fLNand, 2 }, { "lnor", fLNor, 2 }, { "lxnor", fLXnor, 2 },
        { "nop", fNop, 0 }, { "nan", fNan, 0 }, { "hex", fHex, ownBracket }, { "bin", fBin, ownBracket },
        { "chr", fChr, ownBracket }, { "tomachine", fToMachine, 2 }, { "towork", fToWork, 2 },
        { "mmtounit", fMmToUnit, 1 }, { "unittomm", fUnitToMm, 1 }, { "u8", fU8, 1 }, { "s8", fS8, 1 },
        { "u16", fU16, 1 }, { "s16", fS16, 1 }, { "u32", fU32, 1 }, { "s32", fS32, 1 }, { "tou16", fToU16, 2 },
        { "tos16", fToS16, 2 }, { "tou32", fToU32, 4 }, { "tos32", fToS32, 4 }, { "fromu16", fFromU16, 2 },
        { "froms16", fFromS16, 2 }, { "fromu32", fFromU32, 2 }, { "froms32", fFromS32, 2 },
    };

    // A word operator and its code. The codes share one numbering with the signs from
    // readSignOperator, and BinaryOperatorPrecedence and ExecBinary must both know any code added
    // here.
    struct OperatorName
    {
        const char* name;
        int code;
    };

    // No name here is a prefix of another, so the order is free, unlike in functionNames. A new
    // name that breaks this must stand before its own prefix.
    const OperatorName operatorNames[] = {
        { "mod", 5 }, { "div", 6 }, { "and", 14 }, { "or", 15 }, { "xor", 16 }, { "nand", 17 }, { "nor", 18 },
        { "xnor", 19 }, { "eq", 8 }, { "ne", 9 }, { "ge", 12 }, { "gt", 10 }, { "le", 13 }, { "lt", 11 },
    };

    // The closing bracket is treated as an operator of the lowest precedence, so meeting it makes
    // ReadExpression work off all that is still pending.
    constexpr int opEnd = 20;

    void brokenDownTime (double t, std::tm& out)
    {
        // Cut to whole milliseconds, then to whole seconds toward zero.
        const double ms = std::trunc (t * 1000.0);
        // For t = 1.9999 the milliseconds are 1999 and the seconds 1, so the value is never
        // rounded up into the next second.
        const std::time_t seconds = (std::time_t) SaturateInt64 (std::trunc (ms / 1000.0));
        // Cleared first so that the caller reads defined fields even if localtime_r fails on an
        // extreme time.
        std::memset (&out, 0, sizeof (out));
        // The fields are in the local time zone of the computer. The _r form fills the caller's
        // struct rather than a shared static one.
        localtime_r (&seconds, &out);
    }

    /** Digits and points from [text, end) by std::from_chars in fixed format:
        false when they make no number. */
    bool readFixed (const char* text, const char* end, double& value, int& used)
    {
        // The run is bounded here so that a letter after the number, such as the next word's
        // address, is never offered to the conversion.
        const char* stop = text;
        while (stop < end && (IsDigit (*stop) || *stop == '.'))
            ++stop;

        // from_chars ignores the locale, so the decimal sign is a point on any system. With
        // "1.2.3" it stops after "1.2" and the rest stays on the line.
        const auto result = std::from_chars (text, stop, value, std::chars_format::fixed);
        // A number too large for a double sets an error code and is refused here as well.
        if (result.ec != std::errc() || result.ptr == text)
            return false;
        used = (int) (result.ptr - text);
        return true;
    }
}

//==============================================================================
bool LineReaderCls::wholeOrHexText (double value, int format, std::string& text)
{
    // Large enough for both forms: a 32-bit integer needs at most 11 characters in decimal and 8
    // in hex.
    char buffer[32];
    if (format == 0)
        std::snprintf (buffer, sizeof (buffer), "%d", RoundInt32 (value));
    else if (format == LineParseTypes::formatHex)
        std::snprintf (buffer, sizeof (buffer), "%02X", (unsigned) RoundInt32 (value));
    else
        return false;
    // Reached for the two handled formats alone; for others the text is left untouched and the
    // caller formats the decimals.
    text = buffer;
    return true;
}

// Makes the text of a parameter value that is inserted into a name or an expression. A positive
// format is the number of decimals; without a format three are used.
std::string LineReaderCls::valueTextForName (double value, int format)
{
    std::string text;
    if (wholeOrHexText (value, format, text))
        return text;
    return FormatFixed (value, format > 0 ? format : 3);
}

//==============================================================================
inline bool LineReaderCls::readPlainOperand (double& value)
{
    // The text read directly: this runs for every operand of every bracket.
    const char* const text = Line.Buffer();
    const int length = Line.Length();
    const int start = Line.Pos();
    // A zero stands in for characters past the end, so the tests below fail there without further
    // bounds checks.
    const char c = start < length ? text[start] : 0;
    const char next = start + 1 < length ? text[start + 1] : 0;
    // A sign belongs to the number only when a digit or point follows. In "-[1+2]" or "-#5" it is
    // left for ReadNumberValue to apply.
    if (IsDigit (c) || c == '.' || ((c == '+' || c == '-') && (IsDigit (next) || next == '.')))
    {
        int end = 0;
        // The position has not been moved yet, so ReadNumberValue can try the same text by its
        // slower path.
        if (! shortNumberAt (text, length, start, value, end))
            return false;
        Line.SetPos (end);
        return true;
    }
    // Takes the form "#12" alone. Names "#<...>" and computed numbers such as "#[...]" or "##5" go
    // to ReadParameter.
    if (c != '#' || ! IsDigit (next))
        return false;

    Line.SetPos (start + 1);
    int n = 0;
    if (! TakePlainDigits (Line, n))
    {
        // Put back onto the '#', since ReadNumberValue goes on to test the character at this
        // position.
        Line.SetPos (start);
        return false;
    }
    value = Run.GetNumberedParameter (n);
    return true;
}

// The short way for operands inside brackets. What readPlainOperand does not take is left unread,
// and ReadNumberValue starts again from the same place.
inline int LineReaderCls::readOperand (double& value, bool strict, bool zeroInvalid)
{
    skipBlanks();
    return readPlainOperand (value) ? 0 : ReadNumberValue (value, strict, zeroInvalid);
}

// Reads one value: a number, a bracket, a parameter or a function, with any signs before it. With
// strict set, a non-finite result is an error where strictApplies holds; elsewhere zeroInvalid
// turns it into 0. Without strict it is passed on, which DEF and EXISTS rely on. It calls itself
// for signs and, through brackets and arguments, for nested values.
int LineReaderCls::ReadNumberValue (double& value, bool strict, bool zeroInvalid)
{
    skipBlanks();

    // Nearly every value: finite, so no strictness below refuses it.
    if (readPlainOperand (value))
        return 0;

    if (atEnd())
        return fail ("ReadNumberValue", "Unexpected end of line");

    const char c = peek();
    const char next = peek (1);
    // A sign in front of something other than a digit or point is applied to the value that
    // follows, so "--5" gives 5. A sign that ends the line is excluded and falls to ReadNumber,
    // which reports it.
    const bool signAlone = (c == '+' || c == '-') && ! IsDigit (next) && next != '.' && next != 0;
    int r = 0;

    if (signAlone && c == '+')
    {
        Line.Advance();
        r = ReadNumberValue (value, strict, zeroInvalid);
    }
    else if (signAlone)
    {
        Line.Advance();
        r = ReadNumberValue (value, strict, zeroInvalid);
        // The sign is applied to the operand before any operator sees it, so [-2**2] is 4, not -4.
        value = -value;
    }
    else if (c == '[')
    {
        r = ReadExpression (value, strict, zeroInvalid);
    }
    else if (c == '#')
    {
        int index = -1, format = LineParseTypes::formatNone;
        // Does not insist on existence: an unset name arrives as NaN, and the strictness test
        // below decides whether that is an error.
        r = ReadParameter (value, index, format, false);
    }
    else if (IsLetter (c))
    {
        r = ReadFunction (value);
    }
    else
    {
        // Also takes characters that start no value at all; ReadNumber then reports an invalid
        // number.
        r = ReadNumber (value);
    }

    // The message was given further down; a call with the tag alone passes the failure up under
    // this method's name.
    if (r != 0)
        return fail ("ReadNumberValue");

    if (strict && strictApplies())
    {
        if (std::isnan (value))
            return fail ("ReadNumberValue", "Invalid number %s", "'NAN'");
        if (std::isinf (value))
            return fail ("ReadNumberValue", "Invalid number %s", "'INF'");
    }
    else if (strict && zeroInvalid && ! std::isfinite (value))
    {
        value = 0.0;
    }

    return 0;
}

// Reads a literal number alone, with no parameters, brackets or functions. The short reader comes
// first, and from_chars takes what it refuses.
int LineReaderCls::ReadNumber (double& value)
{
    if (readShortNumber (value))
        return 0;

    // A sign, then a run of digits and points that is no short decimal (the
    // short reader took it otherwise), for from_chars; a second sign makes no
    // number.
    const char* const text = Line.Buffer();
    const int length = Line.Length();
    int p = Line.Pos();
    bool negative = false;
    if (p < length && (text[p] == '+' || text[p] == '-'))
    {
        negative = text[p] == '-';
        ++p;
        // ReadInteger comes here directly, without the sign handling of ReadNumberValue, so a
        // doubled sign has to be refused at this point.
        if (p < length && (text[p] == '+' || text[p] == '-'))
            return fail ("ReadNumber", "Invalid number %s", "");
    }

    // Read into a local, so that value is not set from a failed conversion.
    double v = 0.0;
    int stop = 0;
    if (! readFixed (text + p, text + length, v, stop))
        return fail ("ReadNumber", "Invalid number %s", "");

    value = negative ? -v : v;
    // The count from readFixed starts after the sign, hence p and not the old position.
    Line.SetPos (p + stop);
    return 0;
}

// For places where the line must hold a literal, such as the decimals in a parameter name.
// ReadIntegerValue is the form that also accepts computed values.
int LineReaderCls::ReadInteger (int& value)
{
    double x = 0;
    if (ReadNumber (x) != 0)
        return fail ("ReadInteger");

    if (! WholeValue (x, value))
        return fail ("ReadInteger", "Invalid number %s", "");
    return 0;
}

int LineReaderCls::ReadIntegerValue (int& value)
{
    double x = 0;
    if (ReadNumberValue (x, true, false) != 0)
        return fail ("ReadIntegerValue");

    // Tested before the whole number conversion, which NaN has no answer for. The -1 is then
    // refused by the callers that need a parameter number, as they reject n below 0.
    if (Opts.AllowNonFinite && ! std::isfinite (x))
    {
        value = -1;
        return 0;
    }

    if (! WholeValue (x, value))
        return fail ("ReadIntegerValue", "Invalid number %s", "");
    return 0;
}

//==============================================================================
int LineReaderCls::ReadExpression (double& value, bool strict, bool zeroInvalid)
{
    if (peek() != '[')
        return failChar ("ReadExpression");
    Line.Advance();

    // Operator precedence with two stacks; precedences 2 to 7 bound the depth.
    constexpr int maxDepth = 10;
    // v[i] is an operand and o[i] the operator read after it. Below the top, the pending operators
    // rise strictly in precedence.
    double v[maxDepth];
    int o[maxDepth];

    if (readOperand (v[0], strict, zeroInvalid) != 0 || readOperator (o[0]) != 0)
        return fail ("ReadExpression");

    // A single value such as [5] needs no stack work; the ']' has already been consumed as the
    // operator.
    if (o[0] == opEnd)
    {
        value = v[0];
        return 0;
    }

    int k = 1;
    // For [1+2*3]: 1 and + are stored, then 2 and *. As * binds tighter, k becomes 2 and 3 is read
    // with the ']'. The step below makes v[1] = 6, the inner loop makes v[0] = 7, and o[0] becomes
    // opEnd, which ends the loop.
    while (o[0] != opEnd)
    {
        if (readOperand (v[k], strict, zeroInvalid) != 0 || readOperator (o[k]) != 0)
            return fail ("ReadExpression");

        // Strictly greater, so operators of equal precedence are worked off from the left:
        // [10-4-3] is 3 and [2**3**2] is 64.
        if (BinaryOperatorPrecedence (o[k]) > BinaryOperatorPrecedence (o[k - 1]) && k + 1 < maxDepth)
        {
            ++k;
            continue;
        }

        if (ExecBinary (v[k - 1], o[k - 1], v[k]) != 0)
            return fail ("ReadExpression");
        // The operator that followed the right operand now follows the result, which takes the
        // place of the left operand.
        o[k - 1] = o[k];

        // A result may allow the operators before it to run too. In [1+2*3-4] the '-' first
        // releases the product and then the sum, leaving 7 and '-' at the bottom. In [1 or 2*3+4]
        // the '+' stops short of the 'or'.
        while (k > 1 && BinaryOperatorPrecedence (o[k - 1]) <= BinaryOperatorPrecedence (o[k - 2]))
        {
            --k;
            if (ExecBinary (v[k - 1], o[k - 1], v[k]) != 0)
                return fail ("ReadExpression");
            o[k - 1] = o[k];
        }
    }

    value = v[0];
    return 0;
}

// Recognizes the operators written as signs, with the closing bracket among them. On false the
// position is unchanged, so the word operators can be tried at the same place.
inline bool LineReaderCls::readSignOperator (int& op)
{
    const char* const text = Line.Buffer();
    const int length = Line.Length();
    const int p = Line.Pos();
    int code = 0;
    int used = 1;
    switch (p < length ? text[p] : 0)
    {
        case '+': code = 1; break;
        case '-': code = 2; break;
        case ']': code = opEnd; break;
        case '/': code = 4; break;
        case '*':
            // The second star is looked at first, or "**" would be read as a product with a
            // missing operand.
            code = p + 1 < length && text[p + 1] == '*' ? 7 : 3;
            used = code == 7 ? 2 : 1;
            break;
        default: return false;
    }
    Line.SetPos (p + used);
    op = code;
    return true;
}

// The short way for signs; ReadBinaryOperator handles the words and the errors.
inline int LineReaderCls::readOperator (int& op)
{
    skipBlanks();
    return readSignOperator (op) ? 0 : ReadBinaryOperator (op);
}

int LineReaderCls::ReadBinaryOperator (int& op)
{
    skipBlanks();

    // An expression ends by its ']' operator, so running out of line here means the bracket was
    // never closed.
    if (atEnd())
        return fail ("ReadBinaryOperator", "Missing right expression bracket");

    if (readSignOperator (op))
        return 0;

    for (const auto& candidate : operatorNames)
    {
        if (prefixNoCase (Line.Buffer() + Line.Pos(), Line.Length() - Line.Pos(), candidate.name))
        {
            op = candidate.code;
            Line.Advance ((int) std::strlen (candidate.name));
            return 0;
        }
    }

    // The unknown text is read for the message alone.
    std::string text;
    if (ReadString (text, ' ', true, false, false, false) != 0)
        return 1;
    return fail ("ReadBinaryOperator", "Unknown operator '%s'", text.c_str());
}

// A higher number binds tighter. AND, OR and their relatives share one level and run from left to
// right, so [1 or 0 and 0] is 0. Relations bind tighter than EQ and NE, and arithmetic tighter
// than both.
int LineReaderCls::BinaryOperatorPrecedence (int op)
{
    switch (op)
    {
        case 20: return 1;
        case 14: case 15: case 16: case 17: case 18: case 19: return 2;
        case 8: case 9: return 3;
        case 10: case 11: case 12: case 13: return 4;
        case 1: case 2: return 5;
        case 3: case 4: case 5: case 6: return 6;
        case 7: return 7;
        default:
            // Not reached with codes from the operator readers, as all of those are listed above.
            fail ("BinaryOperatorPrecedence", "Unexpected");
            return 0;
    }
}

// Applies one operator; a is both the left operand and the result. On failure a keeps its old
// value.
int LineReaderCls::ExecBinary (double& a, int op, double b)
{
    switch (op)
    {
        case 1: a = a + b; break;
        case 2: a = a - b; break;
        case 3: a = a * b; break;
        case 4:
            if (std::fabs (b) < nearZero)
                return fail ("ExecBinary", "Invalid argument for '%s'", "/");
            a = a / b;
            break;
        case 5:
        {
            double r = std::fmod (a, b);
            // fmod takes the sign of a, so a negative remainder is moved up by the size of b: -7
            // mod 3 gives -1 and then 2. The result is not negative for a negative divisor either.
            if (r < 0)
                r += std::fabs (b);
            a = r;
            break;
        }
        case 6:
            if (std::fabs (b) < nearZero)
                return fail ("ExecBinary", "Invalid argument for '%s'", "/");
            // Cuts toward zero, so -7 div 2 is -3. It therefore does not pair with MOD for
            // negative operands, where the remainder is 2 or 1 rather than negative.
            a = std::trunc (a / b);
            break;
        case 7:
            // A negative base has a real power only for a whole exponent: -2**3 is -8, while
            // -2**0.5 is refused.
            if (a < 0 && ! isWhole (b))
                return fail ("ExecBinary", "Invalid argument for '%s'", "**");
            a = std::pow (a, b);
            break;
        case 8: a = isEqual (a, b) ? 1 : 0; break;
        case 9: a = isEqual (a, b) ? 0 : 1; break;
        // GT and LT compare exactly, without the tolerance of EQ. Values 5e-7 apart are therefore
        // equal and still ordered.
        case 10: a = a > b ? 1 : 0; break;
        case 11: a = a < b ? 1 : 0; break;
        case 12: a = (isEqual (a, b) || a > b) ? 1 : 0; break;
        case 13: a = (isEqual (a, b) || a < b) ? 1 : 0; break;
        case 14: a = (isTrue (a) && isTrue (b)) ? 1 : 0; break;
        case 15: a = (isTrue (a) || isTrue (b)) ? 1 : 0; break;
        case 16: a = (isTrue (a) != isTrue (b)) ? 1 : 0; break;
        case 17: a = (isTrue (a) && isTrue (b)) ? 0 : 1; break;
        case 18: a = (isTrue (a) || isTrue (b)) ? 0 : 1; break;
        case 19: a = (isTrue (a) == isTrue (b)) ? 1 : 0; break;
        default: return fail ("ExecBinary", "Unexpected");
    }
    return 0;
}

//==============================================================================
int LineReaderCls::ReadFunctionOperator (int& function, int& argumentCount)
{
    skipBlanks();

    if (atEnd())
        return fail ("ReadFunctionOperator", "Unexpected end of line");

    // The first entry that matches wins, so the table order decides between names that begin
    // alike.
    for (const auto& candidate : functionNames)
    {
        if (prefixNoCase (Line.Buffer() + Line.Pos(), Line.Length() - Line.Pos(), candidate.name))
        {
            function = candidate.code;
            argumentCount = candidate.arguments;
            Line.Advance ((int) std::strlen (candidate.name));
            return 0;
        }
    }

    std::string text;
    if (ReadString (text, ' ', true, false, false, false) != 0)
        return 1;
    return fail ("ReadFunctionOperator", "Unknown function '%s'", text.c_str());
}

// Reads the name, the bracket and the result. The inner methods share one contract: ExecFuction
// starts on the '[' and leaves the position at the ']', with blanks allowed before it, and this
// method alone consumes that bracket.
int LineReaderCls::ReadFunction (double& value)
{
    int function = 0, arguments = 0;
    if (ReadFunctionOperator (function, arguments) != 0)
        return fail ("ReadFunction");

    skipBlanks();
    // The bracket is required even for functions without arguments, as in pi[].
    if (peek() != '[')
        return fail ("ReadFunction", "Missing left expression bracket");

    if (ExecFuction (function, arguments, value) != 0)
        return fail ("ReadFunction");

    skipBlanks();
    if (peek() != ']')
        return fail ("ReadFunction", "Missing right expression bracket");
    Line.Advance();
    return 0;
}

// Reads one argument of a list, after a ',' or ';' for all but the first. The tag is that of
// ExecFuction, which reports nothing more itself.
int LineReaderCls::readArgument (double& value, bool first)
{
    skipBlanks();
    if (! first)
    {
        if (peek() != ',' && peek() != ';')
            return failChar ("ExecFuction");
        Line.Advance();
        skipBlanks();
    }
    // Not strict, so that an unset parameter can reach DEF or INC as NaN, where it selects the
    // default.
    if (ReadNumberValue (value, false, false) != 0)
        return fail ("ExecFuction");
    return 0;
}

int LineReaderCls::ExecFuction (int function, int argumentCount, double& value)
{
    if (peek() != '[')
        return failChar ("ExecFuction");

    if (argumentCount == ownBracket)
        return execOwnBracket (function, value);

    // Zeroed, since the families read a[0] and a[1] even for functions that have fewer arguments.
    double a[4] = { 0, 0, 0, 0 };
    if (readFunctionArguments (argumentCount, a) != 0)
        return 1;

    int result = 0;
    // The chain stops at the family that knows the function. An error also counts as known, with
    // result 1, so it is not followed by the message below.
    if (execArithmetic (function, a, value, result) || execCountersAndTime (function, a, value, result)
        || execRounding (function, a, value, result) || execLogic (function, a, value, result)
        || execMachine (function, a, value, result) || execBytes (function, a, value, result))
        return result;
    return fail ("ExecFuction", "Unexpected");
}

// Handles functions whose bracket is not a plain list of values: text for EXPR, a parameter
// reference for EXISTS, digits for HEX and BIN, characters for CHR.
int LineReaderCls::execOwnBracket (int function, double& value)
{
    Line.Advance();
    skipBlanks();

    switch (function)
    {
        case fExpr:
            if (ReadExpr (value) != 0)
                return fail ("ExecFuction");
            // ReadExpr consumed the closing bracket; leave it for the caller.
            Line.Advance (-1);
            return 0;
        case fExists:
        case fNotExists:
        {
            int index = -1, format = LineParseTypes::formatNone;
            double v = 0;
            if (peek() != '#')
                return failChar ("ReadParameter");
            // Existence is not required here: a missing parameter has to come back as NaN to be
            // tested, not as an error.
            if (ReadParameter (v, index, format, false) != 0)
                return fail ("ExecFuction");
            skipBlanks();
            const bool exists = std::isfinite (v);
            // Compares the wanted answer with the found one: for NOTEXISTS the left side is false,
            // so a missing parameter gives 1.
            value = (function == fExists) == exists ? 1.0 : 0.0;
            return 0;
        }
        case fHex:
        case fBin:
        {
            uint32_t u = 0;
            if ((function == fHex ? ReadHex (u) : ReadBin (u)) != 0)
                return fail ("ExecFuction");
            value = (double) u;
            return 0;
        }
        case fChr:
        {
            uint32_t u = 0;
            // Has no failing input, so its result is not looked at.
            readChr (u);
            value = (double) u;
            return 0;
        }
        default:
            return fail ("ExecFuction", "Unexpected");
    }
}

// Fills a[] and leaves the position at the closing bracket. One argument may be a whole
// expression, as in sin[10+20]; in a list an argument is a single value.
int LineReaderCls::readFunctionArguments (int argumentCount, double (&a)[4])
{
    if (argumentCount == 1)
    {
        // The one argument is the bracket itself, read as an expression; step
        // back onto its ']' so that the caller finds it.
        if (ReadNumberValue (a[0], false, false) != 0)
            return fail ("ExecFuction");
        Line.Advance (-1);
    }
    else if (argumentCount == 0)
    {
        Line.Advance();
        skipBlanks();
    }
    else
    {
        Line.Advance();
        // An argument with operators needs its own brackets, as in max[[1+2],2]; in max[1+2,2] the
        // '+' stands where a separator is expected and is reported.
        for (int i = 0; i < argumentCount; ++i)
            if (readArgument (a[i], i == 0) != 0)
                return 1;
    }
    return 0;
}

// The common answer to an argument outside a function's domain. Where non-finite values are
// allowed the result is NaN and the line goes on; otherwise, or with alwaysReported, it is an
// error.
int LineReaderCls::invalidArgument (const char* name, double& value, bool alwaysReported)
{
    if (Opts.AllowNonFinite && ! alwaysReported)
    {
        value = nan;
        return 0;
    }
    return fail ("ExecFuction", "Invalid argument for '%s'", name);
}

// Each family answers false for a function that is not its own; else it sets
// result (0, or 1 after reporting) and answers true.

bool LineReaderCls::execArithmetic (int function, const double (&a)[4], double& value, int& result)
{
    const double x = a[0];
    const double b = a[1];
    result = 0;

    switch (function)
    {
        case fNop: value = 0; break;
        case fNan: value = nan; break;
        case fDef: value = std::isfinite (x) ? x : b; break;
        // Like DEF, but a first value closer to zero than 1e-6 is replaced too.
        case fDefNz: value = (std::isfinite (x) && std::fabs (x) >= equalThreshold) ? x : b; break;
        case fAbs: value = std::fabs (x); break;
        case fSqr: value = x * x; break;
        case fSqrt:
            // NaN is not below zero, so it passes this test and comes out as NaN; the power and
            // logarithm tests let it through in the same way.
            if (x < 0)
                result = invalidArgument ("SQRT", value);
            else
                value = std::sqrt (x);
            break;
        // Angles are in degrees throughout, so sin[30] is 0.5 and the inverse functions convert
        // back.
        case fSin: value = std::sin (x * pi / 180.0); break;
        case fCos: value = std::cos (x * pi / 180.0); break;
        case fTan: value = std::tan (x * pi / 180.0); break;
        case fAsin: value = std::asin (x) * 180.0 / pi; break;
        case fAcos: value = std::acos (x) * 180.0 / pi; break;
        case fAtan: value = std::atan (x) * 180.0 / pi; break;
        case fAtan2:
            // The angle of a zero vector is undefined. Otherwise the first argument is the y part:
            // atan2[1,0] is 90.
            if (std::fabs (x) < nearZero && std::fabs (b) < nearZero)
                result = invalidArgument ("ATAN2", value);
            else
                value = std::atan2 (x, b) * 180.0 / pi;
            break;
        case fPi: value = pi; break;
        case fE: value = 2.718281828459045; break;
        case fRad2Deg: value = x * 180.0 / pi; break;
        case fDeg2Rad: value = x * pi / 180.0; break;
        case fPow:
            // The same rule as for the '**' operator in ExecBinary; the two should be kept alike.
            if (x < 0 && ! isWhole (b))
                result = invalidArgument ("POW", value);
            else
                value = std::pow (x, b);
            break;
        case fExp10: value = std::pow (10.0, x); break;
        case fExp2: value = std::exp2 (x); break;
        case fExp: value = std::exp (x); break;
        case fLog10:
            if (x <= 0)
                result = invalidArgument ("LOG10", value);
            else
                value = std::log10 (x);
            break;
        case fLog2:
            if (x <= 0)
                result = invalidArgument ("LOG2", value);
            else
                value = std::log2 (x);
            break;
        case fLog:
            if (x <= 0)
                result = invalidArgument ("LOG", value);
            else
                value = std::log (x);
            break;
        case fRand: value = Corvantix::RandomDouble01(); break;
        // With NaN the comparison inside fails and the first argument is kept, so the order of
        // arguments matters for unset values.
        case fMin: value = std::min (x, b); break;
        case fMax: value = std::max (x, b); break;
        case fMin3: value = std::min (std::min (x, b), a[2]); break;
        case fMax3: value = std::max (std::max (x, b), a[2]); break;
        default: return false;
    }
    return true;
}

bool LineReaderCls::execCountersAndTime (int function, const double (&a)[4], double& value, int& result)
{
    const double x = a[0];
    const double b = a[1];
    result = 0;

    switch (function)
    {
        case fInc:
        {
            // The arguments are the value, the limit and the start. An unset value counts from the
            // start, so with limit 5 and start 1 it gives 2; 4 gives 5, and 5 wraps to 1.
            const double v = std::isfinite (x) ? x : a[2];
            value = v + 1 > b ? a[2] : v + 1;
            break;
        }
        case fDec:
        {
            // The mirror of INC: with limit 1 and start 5, the value 3 gives 2, and 1 wraps to 5.
            const double v = std::isfinite (x) ? x : a[2];
            value = v - 1 < b ? a[2] : v - 1;
            break;
        }
        // Seconds since 1970 with the milliseconds as fraction, the form that YEAR to MILLISEC
        // take as their argument.
        case fDateTime: value = (double) juce::Time::currentTimeMillis() / 1000.0; break;
        case fYear: case fMonth: case fDay: case fHour: case fMinute: case fSecond:
        {
            std::tm t;
            brokenDownTime (x, t);
            // The struct counts years from 1900 and months from 0, hence the two offsets.
            value = function == fYear ? t.tm_year + 1900 : function == fMonth ? t.tm_mon + 1
                  : function == fDay ? t.tm_mday : function == fHour ? t.tm_hour
                  : function == fMinute ? t.tm_min : t.tm_sec;
            break;
        }
        // Rounded, as a fraction such as .345 has no exact binary form and cutting it could lose a
        // millisecond.
        case fMillisec: value = std::round ((x - std::trunc (x)) * 1000.0); break;
        default: return false;
    }
    return true;
}

bool LineReaderCls::execRounding (int function, const double (&a)[4], double& value, int& result)
{
    const double x = a[0];
    const double b = a[1];
    result = 0;

    switch (function)
    {
        case fRound: value = RoundInt32 (x); break;
        case fRoundDec:
        {
            // rounddec[3.14159,2] scales by 100, rounds 314.159 to 314 and gives 3.14. Negative
            // decimals round to tens and hundreds: 1234 with -2 gives 1200.
            const double scale = std::pow (10.0, RoundInt32 (b));
            value = std::round (x * scale) / scale;
            break;
        }
        // Rounds away from zero: 2.1 gives 3 and -2.1 gives -3. The slack keeps 3.00000000000001
        // at 3 instead of 4.
        case fRoundUp: value = x < 0 ? SaturateInt32 (std::floor (x + nearZero)) : SaturateInt32 (std::ceil (x - nearZero)); break;
        // Both names round down, so -2.5 gives -3. The slack lifts 2.99999999999999 to 3. TRUNC
        // differs in both points: it cuts toward zero and has no slack.
        case fFloor: case fFix: value = SaturateInt32 (std::floor (x + nearZero)); break;
        case fCeil: case fFup: value = SaturateInt32 (std::ceil (x - nearZero)); break;
        case fTrunc: value = SaturateInt32 (std::trunc (x)); break;
        default: return false;
    }
    return true;
}

bool LineReaderCls::execLogic (int function, const double (&a)[4], double& value, int& result)
{
    const double x = a[0];
    const double b = a[1];
    // Converts from unsigned, so bitwise results are never negative: NOT of 0 is 4294967295.
    auto bitwise = [] (uint32_t u) { return (double) u; };
    result = 0;

    switch (function)
    {
        case fNot: value = bitwise (~RoundUInt32 (x)); break;
        case fAnd: value = bitwise (RoundUInt32 (x) & RoundUInt32 (b)); break;
        case fOr: value = bitwise (RoundUInt32 (x) | RoundUInt32 (b)); break;
        case fXor: value = bitwise (RoundUInt32 (x) ^ RoundUInt32 (b)); break;
        case fNand: value = bitwise (~(RoundUInt32 (x) & RoundUInt32 (b))); break;
        case fNor: value = bitwise (~(RoundUInt32 (x) | RoundUInt32 (b))); break;
        case fXnor: value = bitwise (~(RoundUInt32 (x) ^ RoundUInt32 (b))); break;
        case fShl: case fShr:
        {
            const uint32_t n = RoundUInt32 (b);
            const uint32_t u = RoundUInt32 (x);
            // Shifting a 32-bit value by 32 or more is undefined in C++, so that case gives 0
            // explicitly. Bits moved past the top are lost.
            value = n >= 32 ? 0.0 : bitwise (function == fShl ? (uint32_t) (u << n) : (u >> n));
            break;
        }
        // The functions from here on work on truth values and give 0 or 1, while those above work
        // on bits: and[6,3] is 2, land[6,3] is 1.
        case fLNot: value = isTrue (x) ? 0 : 1; break;
        case fLAnd: value = (isTrue (x) && isTrue (b)) ? 1 : 0; break;
        case fLOr: value = (isTrue (x) || isTrue (b)) ? 1 : 0; break;
        case fLXor: value = (isTrue (x) != isTrue (b)) ? 1 : 0; break;
        case fLNand: value = (isTrue (x) && isTrue (b)) ? 0 : 1; break;
        case fLNor: value = (isTrue (x) || isTrue (b)) ? 0 : 1; break;
        case fLXnor: value = (isTrue (x) == isTrue (b)) ? 1 : 0; break;
        default: return false;
    }
    return true;
}

bool LineReaderCls::execMachine (int function, const double (&a)[4], double& value, int& result)
{
    const double x = a[0];
    const double b = a[1];
    const ModalStateCls* state = Run.State;
    result = 0;

    switch (function)
    {
        case fActive: value = Run.LiveOnMachine() ? 1 : 0; break;
        case fToMachine:
        case fToWork:
        {
            const int axis = RoundInt32 (b);
            // Checked before the axis is used as an index and the state is read. This error is
            // reported even where non-finite values are allowed.
            if (axis < 0 || axis > 8 || state == nullptr)
            {
                result = invalidArgument (function == fToMachine ? "ToMachine" : "ToWork", value, true);
                break;
            }
            // The current position with that axis replaced, converted either way.
            POSITION p = function == fToMachine ? state->programPos : state->machinePos;
            p[axis] = x;
            // The conversion takes a full position, so the result for one axis may depend on where
            // the others stand.
            value = (function == fToMachine ? state->ToMachine (p) : state->ToWork (p))[axis];
            break;
        }
        // Millimetres are the base: with inch units 50.8 becomes 2. In other units, or without a
        // state, the value passes unchanged.
        case fMmToUnit: value = (state != nullptr && state->units == unitsInches) ? x / 25.4 : x; break;
        case fUnitToMm: value = (state != nullptr && state->units == unitsInches) ? x * 25.4 : x; break;
        default: return false;
    }
    return true;
}

bool LineReaderCls::execBytes (int function, const double (&a)[4], double& value, int& result)
{
    const double x = a[0];
    const double b = a[1];
    result = 0;

    switch (function)
    {
        // The casts keep the low bits instead of limiting the value: 300 gives 44 and -1 gives
        // 255.
        case fU8: value = (uint8_t) SaturateInt64 (std::round (x)); break;
        // Goes through the unsigned type first, then takes the same bits as signed: 200 gives -56.
        case fS8: value = (int8_t) (uint8_t) SaturateInt64 (std::round (x)); break;
        case fU16: value = (uint16_t) SaturateInt64 (std::round (x)); break;
        case fS16: value = (int16_t) (uint16_t) SaturateInt64 (std::round (x)); break;
        case fU32: value = (uint32_t) SaturateInt64 (std::round (x)); break;
        case fS32: value = (int32_t) (uint32_t) SaturateInt64 (std::round (x)); break;
        case fToU16: case fToS16:
        {
            // The first argument is the high byte: 1 and 2 give 258. Bits above the low eight of
            // an argument are dropped.
            const uint16_t u = (uint16_t) (((RoundUInt32 (x) & 0xFF) << 8) | (RoundUInt32 (b) & 0xFF));
            value = function == fToU16 ? (double) u : (double) (int16_t) u;
            break;
        }
        case fToU32: case fToS32:
        {
            // Four bytes, highest first: 0, 0, 1, 2 give 258.
            const uint32_t u = ((RoundUInt32 (a[0]) & 0xFF) << 24) | ((RoundUInt32 (a[1]) & 0xFF) << 16)
                             | ((RoundUInt32 (a[2]) & 0xFF) << 8) | (RoundUInt32 (a[3]) & 0xFF);
            value = function == fToU32 ? (double) u : (double) (int32_t) u;
            break;
        }
        case fFromU16: case fFromS16: case fFromU32: case fFromS32:
        {
            const int n = RoundInt32 (x);
            const uint32_t u = RoundUInt32 (b);
            const int bytes = (function == fFromU16 || function == fFromS16) ? 2 : 4;
            // The upper limit leaves room for the bytes, so that n + i below cannot overflow.
            if (n < 0 || n > std::numeric_limits<int>::max() - bytes)
            {
                result = fail ("ExecFuction", "Parameter is out of range '%s'", ("#" + std::to_string (n)).c_str());
                break;
            }
            for (int i = 0; i < bytes; ++i)
                Run.SetNumberedParameter (n + i, (double) ((u >> (8 * (bytes - 1 - i))) & 0xFF));
            // The result is the second argument as given, not its rounded form.
            value = b;
            break;
        }
        default: return false;
    }
    return true;
}

int LineReaderCls::ReadHex (uint32_t& value)
{
    uint32_t accumulator = 0;
    int digits = 0;

    for (;; Line.Advance(), ++digits)
    {
        const char c = peek();
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0)
            break;
        // Beyond eight digits the first ones are shifted out and the last eight remain.
        accumulator = (accumulator << 4) | (uint32_t) d;
    }

    if (digits == 0)
        return fail ("ReadHex", "Invalid number %s", "");

    value = accumulator;
    skipBlanks();
    return 0;
}

int LineReaderCls::ReadBin (uint32_t& value)
{
    uint32_t accumulator = 0;
    int digits = 0;

    // bin[101] gives 5. Beyond 32 digits the last 32 remain.
    for (; peek() == '0' || peek() == '1'; Line.Advance(), ++digits)
        accumulator = (accumulator << 1) | (uint32_t) (peek() - '0');

    if (digits == 0)
        return fail ("ReadBin", "Invalid number %s", "");

    value = accumulator;
    skipBlanks();
    return 0;
}

// Packs characters into a number, eight bits for a character with the first one highest: 'AB'
// gives 65 * 256 + 66 = 16706. Beyond four characters the last four remain.
int LineReaderCls::readChr (uint32_t& value)
{
    uint32_t accumulator = 0;
    const char quote = peek();

    if (quote == '\'' || quote == '"')
    {
        Line.Advance();
        // Within quotes a ']' is an ordinary character. Without a closing quote this runs to the
        // end of the line, and ReadFunction then misses its bracket.
        while (! atEnd() && peek() != quote)
            accumulator = (accumulator << 8) + (unsigned char) Line.Take();
        if (peek() == quote)
            Line.Advance();
    }
    else
    {
        while (! atEnd() && peek() != ']')
            accumulator = (accumulator << 8) + (unsigned char) Line.Take();
    }

    value = accumulator;
    return 0;
}

// Builds the text for the expression evaluator, with parameters replaced by their values, and
// takes the evaluator's result. Unlike the other own-bracket readers it consumes the closing
// bracket.
int LineReaderCls::ReadExpr (double& value)
{
    // Collect up to the bracket that closes EXPR[, substituting parameters.
    constexpr size_t maxText = lineBufferSize - 1;
    std::string text;
    // Starts at 1 because execOwnBracket has already passed the opening bracket.
    int level = 1;

    for (;;)
    {
        if (atEnd())
            return fail ("ReadExpr", "Unclosed expression '%s'", "");

        const char c = peek();

        if (c == '#')
        {
            double v = 0;
            int index = -1, format = LineParseTypes::formatNone;
            if (ReadParameter (v, index, format, false) != 0)
                return fail ("ReadExpr");

            // Infinity is written as NAN too, so the evaluator sees a single word for values that
            // cannot be used.
            if (! std::isfinite (v))
                text += "NAN";
            else if (format == LineParseTypes::formatNone)
                text += FormatFullPrecision (v); // the full value, never cut to a few decimals
            else
                text += valueTextForName (v, format);
        }
        else
        {
            Line.Advance();
            if (c == '[')
                ++level;
            else if (c == ']' && --level == 0)
                break;
            text += c;
        }

        // Tested after a parameter or character has been added, as one substitution can lengthen
        // the text by many characters. The message quotes the first 40.
        if (text.size() > maxText)
            return fail ("ReadExpr", "Expression too long '%s'", text.substr (0, 40).c_str());
    }

    // The evaluator reports the statement's outcome to the run (OnResult, OnError).
    std::string message;
    const int evaluated = Run.Evaluate (text, value, message);
    if (evaluated < 0)
        return fail ("ReadExpr", "Expression evaluator not available '%s'", text.c_str());
    if (evaluated != 0)
    {
        // The evaluator's own words are the message, so the operator sees why.
        return fail ("ReadExpr", "%s", message.empty() ? "Expression error" : message.c_str());
    }

    // Counts as a word of the line, as an assignment does in ReadParameterSet.
    ++WordCount;
    return 0;
}

//==============================================================================
int LineReaderCls::ReadParameter (double& value, int& index, int& format, bool mustExist)
{
    if (peek() != '#')
        return failChar ("ReadParameter");
    Line.Advance();
    skipBlanks();

    // Set before anything is read, as ReadParameterName changes these two only when the name
    // carries an index or a format.
    index = -1;
    format = LineParseTypes::formatNone;

    if (peek() == '<')
    {
        std::string name;
        if (ReadParameterName (name, index, format) != 0)
            return fail ("ReadParameter");
        if (name.empty())
            return fail ("ReadParameter", "Invalid parameter name");

        Corvantix::NameValueCls* store = nullptr;
        storeForName (name, store);
        // Without a store for the name the result is NaN, the same as for a missing parameter, so
        // mustExist covers both cases.
        value = store != nullptr ? store->GetValue (name, namedIsMetric(), true, index) : nan;

        if (mustExist && ! std::isfinite (value))
            return fail ("ReadParameter", "Parameter does not exist '%s'", name.c_str());
        return 0;
    }

    int n = 0;
    // The number may itself be a value: with #5 holding 12, ##5 reads #12, and #[10+2] reads it as
    // well.
    if (! TakePlainDigits (Line, n) && ReadIntegerValue (n) != 0)
        return fail ("ReadParameter");
    if (n < 0)
        return fail ("ReadParameter", "Parameter is out of range '%s'", ("#" + std::to_string (n)).c_str());

    value = Run.GetNumberedParameter (n);
    return 0;
}

// Reads <name|index,format>, with index and format optional, and consumes the closing '>'.
// Parameters inside the name are replaced by their values, and nested angle brackets stay part of
// it.
int LineReaderCls::ReadParameterName (std::string& name, int& index, int& format)
{
    if (peek() != '<')
        return failChar ("ReadParameterName");
    Line.Advance();
    skipBlanks();

    constexpr size_t maxName = lineBufferSize - 1;
    int level = 1;
    // True until an index has been read; after that a format or the closing bracket must follow.
    bool namePart = true;
    name.clear();

    for (;;)
    {
        if (atEnd() || name.size() > maxName)
            return fail ("ReadParameterName", "Unclosed parameter '%s'", name.substr (0, maxName).c_str());

        const char c = peek();

        if (c == '<' || c == '#')
        {
            if (! namePart)
                return fail ("ReadParameterName", "Invalid parameter name");

            if (c == '<')
            {
                ++level;
                name += c;
                Line.Advance();
                continue;
            }

            double v = 0;
            int innerIndex = -1, innerFormat = LineParseTypes::formatNone;
            // Must exist here, since an unset value would silently build the name of another
            // parameter.
            if (ReadParameter (v, innerIndex, innerFormat, true) != 0)
                return fail ("ReadParameterName");
            // With n holding 3, #<tool#<n,0>> names tool3. Without the ",0" the value goes in with
            // three decimals.
            name += valueTextForName (v, innerFormat);
            continue;
        }

        if (c == '>')
        {
            Line.Advance();
            if (--level == 0)
                return 0;
            name += c;
            continue;
        }

        if (c == '|' && namePart)
        {
            Line.Advance();
            skipBlanks();
            double v = 0;
            if (ReadNumberValue (v, true, false) != 0)
                return fail ("ReadParameterName");
            // The strict reading above reports this only where strictApplies holds, and NaN has no
            // rounded index.
            if (! std::isfinite (v))
                return fail ("ReadParameterName", "Invalid number %s", "");
            index = RoundInt32 (v);
            skipBlanks();
            namePart = false;
            if (peek() != ',' && peek() != '>')
                return fail ("ReadParameterName", "Invalid parameter name");
            continue;
        }

        // A comma ends the name, so a name cannot contain one. The format is X for hex or a number
        // of decimals, limited to 0 to 60, and must be followed directly by the outermost '>'.
        if (c == ',')
        {
            Line.Advance();
            skipBlanks();
            if (peek() == 'X' || peek() == 'x')
            {
                format = LineParseTypes::formatHex;
                Line.Advance();
            }
            else
            {
                int decimals = 0;
                if (ReadInteger (decimals) != 0)
                    return fail ("ReadParameterName");
                format = std::max (0, std::min (decimals, 60));
            }
            skipBlanks();
            if (peek() != '>' || level != 1)
                return fail ("ReadParameterName", "Unclosed parameter '%s'", name.c_str());
            Line.Advance();
            return 0;
        }

        if (! namePart)
            return fail ("ReadParameterName", "Invalid parameter name");

        name += c;
        Line.Advance();
    }
}

// Reads the target, the '=' and the value, and writes last, so an error in the value leaves the
// parameter as it was.
int LineReaderCls::ReadParameterSet()
{
    if (peek() != '#')
        return failChar ("ReadParameterSet");
    Line.Advance();
    skipBlanks();

    // Passed on to the named store with the write; numbered parameters are set without it.
    const bool binding = Run.FeedsMachine();

    if (peek() == '<')
    {
        std::string name;
        int index = -1, format = LineParseTypes::formatNone;
        if (ReadParameterName (name, index, format) != 0)
            return fail ("ReadParameterSet");
        if (name.empty())
            return fail ("ReadParameterSet", "Invalid parameter name");

        skipBlanks();
        if (peek() != '=')
            return fail ("ReadParameterSet", "Equal sign missing '%s'", name.c_str());
        Line.Advance();

        double value = 0;
        // Not strict, so a named parameter can be given NaN; a numbered one below is read
        // strictly.
        if (ReadNumberValue (value, false, false) != 0)
            return fail ("ReadParameterSet");

        Corvantix::NameValueCls* store = nullptr;
        const bool global = storeForName (name, store) == 1;
        if (store == nullptr)
            return fail ("ReadParameterSet", "Parameter is read only '%s'", name.c_str());

        const bool written = store->SetValue (name, namedIsMetric(), true, value, index, binding ? 1 : 0, 0, 0) != 0;
        // A refused write is an error for the global store alone; for a local one the result is
        // not reported.
        if (global && ! written)
            return fail ("ReadParameterSet", "Parameter is read only '%s'", name.c_str());

        ++WordCount;
        return 0;
    }

    int n = 0;
    if (! TakePlainDigits (Line, n) && ReadIntegerValue (n) != 0)
        return fail ("ReadParameterSet");
    const std::string shown = "#" + std::to_string (n);
    // Also catches the -1 that ReadIntegerValue gives for a non-finite number.
    if (n < 0)
        return fail ("ReadParameterSet", "Parameter is out of range '%s'", shown.c_str());

    skipBlanks();
    if (peek() != '=')
        return fail ("ReadParameterSet", "Equal sign missing '%s'", shown.c_str());
    Line.Advance();

    double value = 0;
    if (ReadNumberValue (value, true, false) != 0)
        return fail ("ReadParameterSet");

    // Numbers from 1000 up need the global store, so without one they are refused before the
    // write. Lower numbers can be set without it.
    if (n >= 1000 && Run.GetGlobalStore() == nullptr)
        return fail ("ReadParameterSet", "Parameter is read only '%s'", shown.c_str());

    Run.SetNumberedParameter (n, value);
    ++WordCount;
    return 0;
}

} // namespace Interpreter
