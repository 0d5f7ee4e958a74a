/*
 * Cuts G-code into coloured tokens for the code editor, one token per call of readNextToken. That
 * method skips blanks, notes whether the token is the first on its line, and picks a reader by the
 * next character; the reader consumes the token and returns its kind. Some words are only legal at
 * the start of a line, which is decided from two static variables shared by all instances. The
 * kind is also the index into the name and colour tables, so enum and tables must keep the same
 * order.
 */
#include "windows/GCodeTokeniser.h"

#include "settings/SettingsStruct.h"

// Line numbers from the iterator are not negative, so -1 makes the next token count as the first
// on its line.
int GCodeTokeniser::lastLine = -1;
int GCodeTokeniser::lineStart = -1;

namespace
{
// Indexed by TokenType. A new kind needs an entry at the same place here and in the colours of
// getDefaultColourScheme.
const char* const tokenNames[] = { "Error",   "Other",  "LineNo", "GWord",  "MWord",      "AxisWord",
                                   "IJKRWord", "NWord",  "OWord",  "SWord",  "TWord",      "FWord",
                                   "Number",  "Parameter", "Expression", "Comment", "Script", "Disabled" };

// Compared with a lower-cased word of 2 to 16 letters, so entries have to be lower case and within
// that length.
const char* const oWordKeywords[] = { "sub",  "return", "endsub", "program", "endprogram", "call",
                                      "exec", "if",     "elseif", "else",    "endif",      "do",
                                      "while", "endwhile", "repeat", "endrepeat", "break",  "continue" };

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
bool isLineEnd (juce::juce_wchar c) { return c == 0 || c == '\n' || c == '\r'; }

/** Digits, and with decimals at most one ".": how many digits were taken. */
int takeDigits (juce::CodeDocument::Iterator& source, bool decimals)
{
    int digits = 0;
    // Without decimals the point counts as already used, so the first "." ends the number.
    // "12.5.3" gives 3 digits and stops at the second point with decimals; without them it gives 2
    // and stops at the first.
    bool point = ! decimals;
    for (;;)
    {
        const auto c = source.peekNextChar();
        if (isDigit (c))
            ++digits;
        else if (c == '.' && ! point)
            point = true;
        else
            return digits;
        source.skip();
    }
}
} // namespace

const char* const* GCodeTokeniser::GetTokenNames() { return tokenNames; }

void GCodeTokeniser::ResetLineStart()
{
    lastLine = -1;
    lineStart = -1;
}

juce::CodeEditorComponent::ColourScheme GCodeTokeniser::getDefaultColourScheme()
{
    const SettingsStruct& s = MySettings;
    const uint32_t colours[] = { s.uiGCodeColorError,  s.uiGCodeColorOther,     s.uiGCodeColorLineNo,  s.uiGCodeColorGWord,
                                 s.uiGCodeColorMWord,  s.uiGCodeColorAxisWord,  s.uiGCodeColorIJKRWord, s.uiGCodeColorNWord,
                                 s.uiGCodeColorOWord,  s.uiGCodeColorSWord,     s.uiGCodeColorTWord,   s.uiGCodeColorFWord,
                                 s.uiGCodeColorNumber, s.uiGCodeColorParam,     s.uiGCodeColorExpression,
                                 s.uiGCodeColorComment, s.uiGCodeColorScript,   s.uiColorText };
    // The colours are copied at the time of the call, so a scheme built earlier does not follow a
    // later change of the settings.
    juce::CodeEditorComponent::ColourScheme scheme;
    for (int i = 0; i <= tokenDisabled; ++i)
        scheme.set (tokenNames[i], juce::Colour (colours[i]));
    return scheme;
}

bool GCodeTokeniser::readBalanced (juce::CodeDocument::Iterator& source, juce::juce_wchar open, juce::juce_wchar close)
{
    // The caller leaves the iterator on the opening character, which this skips and counts as
    // depth 1. In "[1+[2]]" the depth then goes 2, 1, 0 and the result is true; "[1+[2]" meets the
    // line end at depth 1 and gives false.
    source.skip();
    int depth = 1;
    for (;;)
    {
        const auto c = source.peekNextChar();
        if (isLineEnd (c))
            break;
        if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            break;
        source.skip();
    }
    // The closing character, or the line end of an unbalanced one.
    if (! source.isEOF())
        source.skip();
    return depth == 0;
}

int GCodeTokeniser::readNumber (juce::CodeDocument::Iterator& source)
{
    // The first character may be a sign, a point or a digit, and a leading point uses up the only
    // one allowed. "-.5" and "5." are numbers, the latter because its first character is a digit;
    // a lone "-" is an error.
    const auto first = source.nextChar();
    source.skipWhitespace();
    const int digits = takeDigits (source, first != '.');
    return digits > 0 || isDigit (first) ? tokenNumber : tokenError;
}

int GCodeTokeniser::readAxisWord (juce::CodeDocument::Iterator& source, int type)
{
    source.skip();
    source.skipWhitespace();
    // The value is a token of its own.
    const auto c = source.peekNextChar();
    // Only looks at what follows the letter and leaves it in place: "X12.5" becomes an axis word
    // "X" and a number "12.5", while the X of "XY" is an error.
    return c == '#' || c == '+' || c == '-' || c == '.' || c == '[' || isDigit (c) ? type : tokenError;
}

int GCodeTokeniser::readWord (juce::CodeDocument::Iterator& source, int type, bool decimals)
{
    source.skip();
    source.skipWhitespace();
    auto c = source.peekNextChar();
    // A bracket or parameter is left for the next call, which gives it its own colour. Plain
    // digits belong to the word, so "G54.1" is a single token.
    if (c == '[' || c == '#')
        return type;
    if (c == '+' || c == '-')
        source.skip();
    // For words without decimals the token ends before a point: "M6.1" yields "M6" and then the
    // number ".1".
    return takeDigits (source, decimals) > 0 ? type : tokenError;
}

// Accepts a label and a keyword, as in "o100 sub", "o<name> call" or "o#1 if". The token ends
// after the keyword, so a condition behind it is read by later calls.
int GCodeTokeniser::readOWord (juce::CodeDocument::Iterator& source)
{
    source.skip();
    source.skipWhitespace();
    auto c = source.peekNextChar();
    if (c == '#')
    {
        source.skip();
        source.skipWhitespace();
        c = source.peekNextChar();
        if (c == '<')
        {
            if (! readBalanced (source, '<', '>'))
                return tokenError;
        }
        else if (takeDigits (source, false) == 0)
            return tokenError;
    }
    else if (c == '<')
    {
        if (! readBalanced (source, '<', '>'))
            return tokenError;
    }
    else if (takeDigits (source, false) == 0)
        return tokenError;

    source.skipWhitespace();
    juce::String keyword;
    while (juce::CharacterFunctions::isLetter (source.peekNextChar()))
        keyword << juce::String::charToString (juce::CharacterFunctions::toLowerCase (source.nextChar()));
    // A label without a keyword, such as "o100" alone, ends here with length 0.
    if (keyword.length() < 2 || keyword.length() > 16)
        return tokenError;
    for (const char* k : oWordKeywords)
        if (keyword == k)
            return tokenOWord;
    return tokenError;
}

int GCodeTokeniser::readScriptBlock (juce::CodeDocument::Iterator& source)
{
    // Skipping to the end of the line moves on to the next one, so a "!}" on the opening line does
    // not close the block. The closing mark must be the first thing on a later line, after blanks
    // at most; without one, the rest of the document becomes a single error token.
    source.skipToEndOfLine();
    for (;;)
    {
        source.skipWhitespace();
        if (source.isEOF())
            return tokenError;
        if (source.peekNextChar() == '!')
        {
            source.skip();
            if (source.peekNextChar() == '}')
            {
                source.skip();
                return tokenScript;
            }
        }
        source.skipToEndOfLine();
    }
}

int GCodeTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    if (disabled)
    {
        // Returns before the line tracking below, so disabled editors leave the shared memory
        // untouched.
        source.skipToEndOfLine();
        return tokenDisabled;
    }

    // Blanks include line breaks, so the line number is only meaningful after this skip.
    source.skipWhitespace();
    if (source.getLine() != lastLine)
    {
        lastLine = source.getLine();
        lineStart = source.getPosition();
    }
    // Has to be worked out before any character is consumed, because the cases below move the
    // position.
    const bool atStart = source.getPosition() == lineStart;

    const auto c = source.peekNextChar();
    // The iterator gives 0 at the end of the text, where nothing is left to consume.
    if (c == 0)
        return tokenError;

    switch (c)
    {
        case '!':
            if (! atStart)
            {
                source.skipToEndOfLine();
                return tokenError;
            }
            source.skip();
            if (source.peekNextChar() == '{')
                return readScriptBlock (source);
            source.skipToEndOfLine();
            return tokenScript;
        case '#':
            source.skip();
            source.skipWhitespace();
            if (source.peekNextChar() == '<')
                return readBalanced (source, '<', '>') ? tokenParameter : tokenError;
            return takeDigits (source, false) > 0 ? tokenParameter : tokenError;
        case '%':
            source.skipToEndOfLine();
            return atStart ? tokenOther : tokenError;
        case '(':
            return readBalanced (source, '(', ')') ? tokenComment : tokenError;
        case '+': case '-': case '.':
            return readNumber (source);
        case '/':
            source.skip();
            // With optional blocks switched off, or after "//", the whole rest is a comment.
            // Otherwise only the slash is taken and the code behind it keeps its own colours.
            if (MySettings.gcodeOptionalBlock == 0 || source.peekNextChar() == '/')
            {
                source.skipToEndOfLine();
                return tokenComment;
            }
            return tokenOther;
        case ';':
            source.skipToEndOfLine();
            return tokenComment;
        case '=':
            source.skip();
            return tokenOther;
        case '[':
            return readBalanced (source, '[', ']') ? tokenExpression : tokenError;
        default:
            break;
    }
    if (isDigit (c))
        return readNumber (source);

    // Letters are matched without regard to case; "@" and "^" are unaffected by the conversion.
    switch (juce::CharacterFunctions::toUpperCase (c))
    {
        case '@': case '^': case 'A': case 'B': case 'C':
        case 'U': case 'V': case 'W': case 'X': case 'Y': case 'Z':
            return readAxisWord (source, tokenAxisWord);
        case 'I': case 'J': case 'K': case 'R':
            return readAxisWord (source, tokenIJKRWord);
        case 'G': return readWord (source, tokenGWord, true);
        case 'F': return readWord (source, tokenFWord, true);
        case 'S': return readWord (source, tokenSWord, true);
        case 'D': case 'E': case 'H': case 'L': case 'P': case 'Q':
            return readWord (source, tokenOther, true);
        case 'M': return readWord (source, tokenMWord, false);
        case 'T': return readWord (source, tokenTWord, false);
        case 'N':
            if (atStart)
                return readWord (source, tokenNWord, false);
            source.skipToEndOfLine();
            return tokenError;
        case 'O':
            if (atStart)
                return readOWord (source);
            source.skipToEndOfLine();
            return tokenError;
        default:
            // At least one character must be consumed, or the caller would get the same position
            // again and again.
            source.skip();
            return tokenError;
    }
}
