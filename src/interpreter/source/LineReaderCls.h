#pragma once

#include "interpreter/run/LineParseTypes.h"
#include "interpreter/run/LineTextCls.h"
#include "interpreter/run/RunState.h"
#include "interpreter/source/LineFlowCls.h"
#include "interpreter/source/RunProgressCls.h"
#include "interpreter/source/ShortDecimal.h"

#include <array>
#include <cstdint>
#include <string>

namespace Interpreter
{

/** Reads the text of a program line into the block record of its run: G and
    M codes with their clash rules, letter words, N labels, the keywords GOTO,
    IF, THEN and DPRNT, parameter reads and writes, comments, script lines and
    text lookups, and the value language of program lines (numbers, bracketed
    expressions with their precedences, functions, EXPR[...] for the
    application's evaluator).

    It owns what only reading needs (the words read on this line, where the
    text stands between the start mark, program text and script blocks, the
    lookups replaced on this line); everything else (the block, the line
    buffer, the options, the line flow, the progress, the parameter stores,
    the working state, the sinks, the error record and the evaluator) is the
    run's state, which it is handed and reads directly. Every reader answers
    0 when it stored its word or value and 1 after reporting an error with
    its own name as tag. One thread at a time, like the run that owns it. */
class LineReaderCls
{
public:
    using Block = LineParseTypes::Block;
    using Word = LineParseTypes::Word;
    using Options = LineParseTypes::Options;

    /** ReadWord's answer for a character that is no word letter. */
    static constexpr int unknownLetter = 99;

    /** Where the text stands: before its opening '%', in program text, inside a '!{' script block. */
    static constexpr int textBeforeStart = 0;
    static constexpr int textProgram = 1;
    static constexpr int textScript = 2;

    explicit LineReaderCls (RunState& run);

    LineReaderCls (const LineReaderCls&) = delete;
    LineReaderCls& operator= (const LineReaderCls&) = delete;

    /** The line being read: text, length, line index and read position. */
    LineTextCls& GetLine() noexcept { return Line; }
    const LineTextCls& GetLine() const noexcept { return Line; }

    /** A new line: no words read, no lookups replaced. */
    void StartLine() noexcept
    {
        WordCount = 0;
        lookupsThisLine = 0;
    }
    /** Words, comments and statements read on this line so far. */
    int GetWordCount() const noexcept { return WordCount; }
    void SetWordCount (int count) noexcept { WordCount = count; }
    void CountWord() noexcept { ++WordCount; }
    int GetTextState() const noexcept { return TextState; }
    void SetTextState (int state) noexcept { TextState = state; }

    /** The word starting with c at the read position ('!', '#', '$', comments,
        '/', '@', '^', '[' or a letter): 0, 1 error, -1 a GOTO cut off by the
        loop limit, unknownLetter for no word letter. lineEnded is set when the
        rest of the line was taken with it (a script line). */
    int ReadWord (char c, bool& lineEnded);

    /** A word of one letter and one value with no keyword of its own: the
        axes, J, K, P, Q, R, F, S, E, H, L and the polar '@' and '^'. */
    struct LetterWord
    {
        char letter;      ///< upper case
        Word word;
        const char* tag;  ///< the reader's name in messages
        bool zeroInvalid; ///< a non-finite value reads as 0 where non-finite values are allowed
    };

    /** The letter word of a character in either case, or null (G, M, N, O,
        I, T and D have readers of their own; signs and brackets are no letter
        words). Inline: the parser asks for every word. */
    static const LetterWord* FindLetterWord (char c) noexcept
    {
        const unsigned char u = (unsigned char) c;
        const int row = u < 128 ? letterWordRowOfChar[u] : -1;
        return row >= 0 ? &letterWordRows[row] : nullptr;
    }
    /** Reads the letter word at the read position, whose letter is w's, and
        the plain letter words that follow it (readPlainWords). A word whose
        letter neither a number nor a parameter follows (a bracket, a
        function) goes to ReadLetter at once. */
    int ReadLetterWord (const LetterWord& w)
    {
        const char next = Line.Peek (1);
        if ((IsDigit (next) || next == '.' || next == '-' || next == '+' || next == '#') && readPlainWords() > 0)
            return 0;
        return ReadLetter (w.letter, w.word, w.tag, w.zeroInvalid);
    }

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

    // Comments, strings, scripts, lookups. commandText: the comment's text is
    // a comment command whatever it reads (the bracket behind DPRNT).
    int ReadComment (char substitute, bool commandText = false);
    int ReadOptional();
    int ReadEOL (bool onlyComments);
    int ReadString (std::string& text, char stop, bool allowLetters, bool allowDigits, bool allowOther,
                    bool substitute);
    int ReadScriptBlock();
    int ReadScriptLine();
    int ReadLookupValue();

private:
    static constexpr int lineBufferSize = LineTextCls::bufferSize;
    static const LetterWord* const letterWordRows;
    /** The row in letterWordRows of each character, -1 for none. */
    static const std::array<int8_t, 128> letterWordRowOfChar;
    /** The Word of each character's letter word, -1 for none. */
    static const std::array<int8_t, 128> letterWordOfChar;

    RunState& Run;
    Block& Blk;
    const Options& Opts;
    LineFlowCls& Flow;
    RunProgressCls& Progress;

    LineTextCls& Line;
    int WordCount = 0;
    int TextState = textBeforeStart;
    int lookupsThisLine = 0;
    /** Set while a '#' in a plain comment is tried as a parameter reference:
        a failure is no error there, so fail() reports nothing. */
    bool quiet = false;

    /** Reports a message under a tag (format null: only the tag) and gives 1. */
    int fail (const char* tag, const char* format = nullptr, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    int failChar (const char* tag);

    /** A number at the read position written as at most one sign and a short
        decimal (ReadShortDecimal), as nearly every number of a program is:
        read, and the read position moved past it. False, with nothing read,
        for any other text. ReadNumber tries it first; the word readers call
        it inline before they hand the text to ReadNumber, whose answer for
        such a number it is. */
    bool readShortNumber (double& value) noexcept
    {
        int end = 0;
        if (! shortNumberAt (Line.Buffer(), Line.Length(), Line.Pos(), value, end))
            return false;
        Line.SetPos (end);
        return true;
    }
    /** readShortNumber for the number at p of a text of length characters:
        end receives where it stops. */
    static bool shortNumberAt (const char* text, int length, int p, double& value, int& end) noexcept
    {
        const bool negative = p < length && text[p] == '-';
        if (p < length && (text[p] == '+' || negative))
            ++p;

        double v = 0.0;
        int used = 0;
        if (! ReadShortDecimal (text + p, text + length, v, used))
            return false;
        value = negative ? -v : v;
        end = p + used;
        return true;
    }
    /** A value at the read position that needs no general reading: a short
        number (readShortNumber) or a numbered parameter in plain digits
        ('#' and TakePlainDigits), read as ReadNumberValue reads it. False,
        with nothing read, for any other text. */
    bool readPlainOperand (double& value);
    /** An operand of a bracketed expression: blanks, then readPlainOperand
        or else ReadNumberValue. */
    int readOperand (double& value, bool strict, bool zeroInvalid);
    /** An operator written as a sign at the read position ('+', '-', '*',
        '/', "**" and the closing ']'): its code, the read position moved past
        it. False, with nothing read, for any other text. */
    bool readSignOperator (int& op);
    /** An operator of a bracketed expression: blanks, then readSignOperator
        or else ReadBinaryOperator. */
    int readOperator (int& op);
    /** Reads the plain letter words from the read position on, with the
        blanks after each: letter words (and an I after the line's first
        word, which can be no IF) not yet on the line with a short number or
        a numbered parameter in plain digits after the letter, as nearly
        every word of a program is. It stores
        each as ReadLetter would and stops at the first item that is none,
        for the line's reader to read as any other: the words a line holds
        are read in one pass over its text, not item by item. Answers the
        count of words read. */
    int readPlainWords();

    char peek (int offset = 0) const { return Line.Peek (offset); }
    bool atEnd() const { return Line.AtEnd(); }
    void skipBlanks() { Line.SkipBlanks(); }
    /** Non-finite values are refused: a live machine run whose options forbid them. */
    bool strictApplies() const { return Run.StrictApplies(); }
    bool namedIsMetric();
    /** The store a parameter name lives in; 1 for the working state's, 0 for the frame's. */
    int storeForName (const std::string& name, Corvantix::NameValueCls*& store);

    int readExpressionStatement();
    int readGoto();
    /** The number of the G word at the read position as a code (ten times
        the number): 0, or 1 after reporting why it is none. */
    int readGCodeNumber (int& code);
    int codesClash (const std::string& stored, const std::string& added, const char* tag);
    /** The letter and the text read since from, blanks trimmed: a code number as written. */
    std::string writtenCode (char letter, int from) const;
    int readLineEnd (int start) const;
    /** A parameter value as a whole number (format 0) or in hex (formatHex);
        false, with text untouched, for a count of decimals. */
    static bool wholeOrHexText (double value, int format, std::string& text);
    /** A parameter value inside a comment or a string: "######" when not a number. */
    static std::string commentValueText (double value, int format);
    /** A parameter value inside a parameter name or an EXPR text. */
    static std::string valueTextForName (double value, int format);
    int ReadCommentBracket (char substitute, bool commandText);
    /** The '#' at the read position inside a bracket comment whose text so far
        is given: the reference's value appended, or the '#' kept as text when
        the comment is no comment command and no valid reference begins there. */
    int readCommentParameter (std::string& text, bool commandText);

    // ExecFuction, one function per step and family.
    int execOwnBracket (int function, double& value);
    int readFunctionArguments (int argumentCount, double (&a)[4]);
    int readArgument (double& value, bool first);
    int readChr (uint32_t& value);
    /** An argument outside a function's domain: NaN when non-finite values are allowed, else an error. */
    int invalidArgument (const char* name, double& value, bool alwaysReported = false);
    bool execArithmetic (int function, const double (&a)[4], double& value, int& result);
    bool execCountersAndTime (int function, const double (&a)[4], double& value, int& result);
    bool execRounding (int function, const double (&a)[4], double& value, int& result);
    bool execLogic (int function, const double (&a)[4], double& value, int& result);
    bool execMachine (int function, const double (&a)[4], double& value, int& result);
    bool execBytes (int function, const double (&a)[4], double& value, int& result);
};

} // namespace Interpreter
