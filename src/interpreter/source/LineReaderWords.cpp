// Reading the words of a line into the block: G and M codes, letter words, the
// keywords GOTO, IF, THEN and DPRNT, N labels, comments, strings, script
// lines and text lookups.

#include "interpreter/source/LineReaderCls.h"

#include "interpreter/run/CommentCommandTable.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/source/PlainDigits.h"
#include "interpreter/state/ModalStateCls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Interpreter
{

namespace
{
    // Prefix test: what follows the matched word is not looked at, so HENX also matches HEN. Only
    // text is folded to upper case, so upperWord must be passed in capitals. The available bound
    // stops the comparison at the end of the line.
    bool matchesNoCase (const char* text, int available, const char* upperWord)
    {
        for (int i = 0; upperWord[i] != 0; ++i)
            if (i >= available || ToUpper (text[i]) != upperWord[i])
                return false;
        return true;
    }

    // Longest comment or string text accepted, one less than the line buffer. The limit is needed
    // even though the source line fits the buffer, because an inserted parameter value can be
    // longer than the reference it replaces.
    constexpr size_t maxText = LineParseTypes::lineBufferSize - 1;

    /** The text at the read position is a number as written, a digit or a
        point with at most one sign before it: ReadNumberValue would hand it to
        ReadNumber as it stands, and ReadNumber gives only finite values, which
        no strictness refuses. The words of nearly every line are such. */
    inline bool plainNumberAhead (const LineTextCls& line)
    {
        char c = line.Peek();
        if (c == '+' || c == '-')
            c = line.Peek (1);
        return IsDigit (c) || c == '.';
    }
}

// Turns a parameter's value into the text put in its place in a comment or string. wholeOrHexText
// gets the first try; what it declines is written with format as the number of decimals, or with 6
// when format is zero or negative.
std::string LineReaderCls::commentValueText (double value, int format)
{
    if (! std::isfinite (value))
        return "######";

    std::string text;
    if (wholeOrHexText (value, format, text))
        return text;
    return FormatFixedTrimmed (value, format > 0 ? format : 6);
}

int LineReaderCls::codesClash (const std::string& stored, const std::string& added, const char* tag)
{
    return fail (tag, "Commands '%s' and '%s' can not be used in same line", stored.c_str(), added.c_str());
}

//==============================================================================
int LineReaderCls::readPlainWords()
{
    // Fast pass over a run of simple letter words. It reports no errors: at the first thing it
    // can't take it stops with the read position on that word's letter, so the fuller readers meet
    // the word untouched and can read or refuse it.
    const char* const text = Line.Buffer();
    const int length = Line.Length();
    int p = Line.Pos();
    int words = 0;
    while (p < length)
    {
        const unsigned char c = (unsigned char) text[p];
        Word word = LineParseTypes::wI;
        if (c < 128 && letterWordOfChar[c] >= 0)
            word = (Word) letterWordOfChar[c];
        else if (ToUpper ((char) c) != 'I' || WordCount == 0)
            break;
        // A letter already stored is left unread, so that ReadLetter can refuse it with its
        // message instead of the first value being overwritten here.
        if (Blk.Words[word].present)
            break;

        double value = 0.0;
        int end = 0;
        if (p + 1 < length && text[p + 1] == '#')
        {
            // A numbered parameter in plain digits: its value is always a
            // number, which no strictness refuses.
            Line.SetPos (p + 2);
            int n = 0;
            if (! TakePlainDigits (Line, n))
                break;
            value = Run.GetNumberedParameter (n);
            end = Line.Pos();
        }
        else if (! shortNumberAt (text, length, p + 1, value, end))
        {
            break;
        }
        Blk.SetWord (word, value);
        ++WordCount;
        ++words;
        p = end;
        while (p < length && IsBlank (text[p]))
            ++p;
    }
    // Also takes back the move made for a numbered parameter that failed. In "X1 Y#[2]", X1 is
    // stored, Y moves the position to the bracket, no digits are found, and this line returns it
    // to Y; the result is 1.
    Line.SetPos (p);
    return words;
}

// Reads one letter word and stores it in the block. The letter must be passed as a capital, since
// the character read is folded before the comparison. A repeated letter is refused before the read
// position moves. The number is tried by the cheapest route first: short number, then plain
// number, then the general ReadNumberValue, which also takes what does not start like a plain
// number.
int LineReaderCls::ReadLetter (char letter, Word word, const char* tag, bool zeroInvalid)
{
    if (ToUpper (peek()) != letter)
        return failChar (tag);

    if (Blk.Words[word].present)
    {
        const char text[2] = { letter, 0 };
        return fail (tag, "Multiple '%s' words in one line", text);
    }

    Line.Advance();
    double value = 0;
    if (readShortNumber (value))
    {
        // Read as ReadNumber would: nearly every word of a program.
    }
    else if (plainNumberAhead (Line))
    {
        if (ReadNumber (value) != 0)
        {
            // ReadNumber was called directly here, so the step that ReadNumberValue would have
            // named is added by hand before the caller's own tag.
            fail ("ReadNumberValue");
            return fail (tag);
        }
    }
    else if (ReadNumberValue (value, true, zeroInvalid) != 0)
    {
        return fail (tag);
    }

    Blk.SetWord (word, value);
    ++WordCount;
    return 0;
}

int LineReaderCls::ReadI()
{
    if (ToUpper (peek()) != 'I')
        return failChar ("ReadI");

    // IF is recognised only before any other word. This branch does not add to WordCount itself,
    // because THEN and GOTO after the condition are likewise recognised only while the count is
    // zero.
    if (WordCount == 0 && ToUpper (peek (1)) == 'F')
    {
        Line.Advance (2);
        skipBlanks();
        if (peek() != '[')
            return fail ("ReadI", "Invalid syntax %s", "IF");

        double condition = 0;
        if (ReadNumberValue (condition, false, false) != 0)
            return fail ("ReadI");

        // The small tolerance absorbs rounding left by arithmetic: 0.0000005 counts as false,
        // while -1 counts as true. The separate non-finite test matters for infinity, which would
        // otherwise pass the comparison and count as true.
        const bool holds = (Opts.AllowNonFinite && ! std::isfinite (condition)) ? false : std::fabs (condition) > 0.000001;
        if (holds)
        {
            Flow.SetIfFlag (true);
            return 0;
        }

        // With false, ReadEOL steps over words instead of refusing them. Comments on the
        // passed-over part are still collected.
        if (ReadEOL (false) != 0)
            return fail ("ReadI");
        return 0;
    }

    return ReadLetter ('I', LineParseTypes::wI, "ReadI", false);
}

// THEN is a keyword only as the first word and only while the flag set by ReadI is up; clearing
// the flag means one IF admits one THEN. In other cases the letter is read as a T word and must be
// followed by a number.
int LineReaderCls::ReadT()
{
    if (ToUpper (peek()) != 'T')
        return failChar ("ReadT");

    if (WordCount == 0 && Flow.GetIfFlag() && matchesNoCase (Line.Buffer() + Line.Pos() + 1, Line.Length() - Line.Pos() - 1, "HEN"))
    {
        Line.Advance (4);
        skipBlanks();
        Flow.SetIfFlag (false);
        return 0;
    }

    return ReadLetter ('T', LineParseTypes::wT, "ReadT", false);
}

// DPRNT is read as a bracket comment and then rewritten as a print command. For example,
// DPRNT[PART*DONE] becomes the comment text "print,PART DONE", as each asterisk is replaced by a
// blank. Otherwise the letter is an ordinary D word.
int LineReaderCls::ReadD()
{
    if (ToUpper (peek()) != 'D')
        return failChar ("ReadD");

    if (WordCount == 0 && matchesNoCase (Line.Buffer() + Line.Pos() + 1, Line.Length() - Line.Pos() - 1, "PRNT"))
    {
        Line.Advance (5);
        skipBlanks();
        // Checked here because ReadComment would also accept a round bracket, a semicolon or a
        // slash.
        if (peek() != '[')
            return fail ("ReadD", "Invalid syntax %s", "DPRNT");

        const int before = Blk.Comments.GetCount();
        // Passing true marks the text as a command's argument, so a broken parameter reference in
        // it stops the line instead of being kept as written.
        if (ReadComment ('*', true) != 0)
            return fail ("ReadD");

        // The prefix goes on the last comment in the list, so the count must have grown; otherwise
        // a comment from earlier in the line would be taken out and changed.
        if (Blk.Comments.GetCount() > before)
        {
            const std::string text = Blk.Comments.GetAt (Blk.Comments.GetCount() - 1);
            Blk.Comments.RemoveAt (Blk.Comments.GetCount() - 1);
            Blk.Comments.AddText ("print," + text);
        }
        return 0;
    }

    return ReadLetter ('D', LineParseTypes::wD, "ReadD", false);
}

//==============================================================================
std::string LineReaderCls::writtenCode (char letter, int from) const
{
    // Gives a code as the program wrote it, for messages. The argument from is the position just
    // after the letter, and the text runs to the current read position with outer blanks trimmed:
    // after reading "G 1.25 " the result is "G1.25". Both ends are held within the line length.
    int end = std::min (Line.Pos(), Line.Length());
    int start = std::min (from, end);
    while (start < end && IsBlank (Line.Buffer()[start]))
        ++start;
    while (end > start && IsBlank (Line.Buffer()[end - 1]))
        --end;
    return letter + std::string (Line.Buffer() + start, (size_t) (end - start));
}

// Gives the code in tenths, so that codes with one decimal are whole numbers: G54 becomes 540 and
// G54.1 becomes 541. The code tables and the GCode comparisons in ReadG work in this unit.
int LineReaderCls::readGCodeNumber (int& code)
{
    const int written = Line.Pos();
    double v = 0;
    if (readShortNumber (v))
    {
        // Read as ReadNumber would: the codes of nearly every line.
    }
    else if (plainNumberAhead (Line))
    {
        if (ReadNumber (v) != 0)
        {
            fail ("ReadNumberValue");
            return fail ("ReadG");
        }
    }
    else if (ReadNumberValue (v, true, false) != 0)
    {
        return fail ("ReadG");
    }

    // A value that is not a number never becomes a code (it would read as G0).
    if (! std::isfinite (v))
        return fail ("ReadG", "Unknown G-code '%s'", std::isnan (v) ? "G NAN" : "G INF");

    // The upper bound comes before the conversion in the condition, so the value is known to fit
    // an int when it is converted. Negative values take the longer way below.
    if (v >= 0.0 && v < 1000.0 && v == (double) (int) v)
    {
        // A whole number, as most codes are written: ten times it is exact.
        code = (int) v * 10;
        return 0;
    }

    // Ten times the value must be an int before it is converted; a larger
    // one is shown as the program wrote it.
    const double t = v * 10.0;
    if (! FitsInt32 (t))
        return fail ("ReadG", "Unknown G-code '%s'", writtenCode ('G', written).c_str());
    // Ten times a decimal may land just beside a whole number. For 540.9999999 the floor is 540
    // and the remainder is above 0.999, so it is taken up to 541; a remainder up to 0.001 is
    // dropped. G54.15 gives 541.5, which has a second decimal and is refused.
    double n = std::floor (t);
    if (t - n > 0.999)
        n = std::ceil (t);
    else if (t - n > 0.001)
        return fail ("ReadG", "Unknown G-code '%s'", GCodeText (SaturateInt32 (n)).c_str());
    code = SaturateInt32 (n);
    return 0;
}

// Reads a G code, or hands over to readGoto. The table row gives the code's group, and the block
// holds one code for each group, so most of the work is refusing codes that can't share a line.
// Nothing is stored until all the checks have passed, and a refused code leaves the block's codes
// as they were.
int LineReaderCls::ReadG()
{
    if (ToUpper (peek()) != 'G')
        return failChar ("ReadG");

    // A code of at most three plain digits, as nearly every code is written,
    // is its number times ten, as readGCodeNumber reads it; nor can it be a GOTO.
    Line.Advance();
    const int written = Line.Pos();
    int code = 0;
    int whole = 0;
    if (TakePlainDigits (Line, whole) && whole < 1000)
    {
        code = whole * 10;
    }
    else
    {
        // The digit attempt may have moved the position, so both the GOTO test and the full number
        // reader start again just after the letter.
        Line.SetPos (written);
        if (WordCount == 0 && matchesNoCase (Line.Buffer() + written, Line.Length() - written, "OTO"))
        {
            // readGoto steps over all four letters of the keyword, so it has to start on the G
            // itself.
            Line.SetPos (written - 1);
            return readGoto();
        }
        if (readGCodeNumber (code) != 0)
            return 1;
    }
    const GCodeRow* row = FindGCodeRow (code);
    if (row == nullptr)
        return fail ("ReadG", "Unknown G-code '%s'", GCodeText (code).c_str());

    const int g = row->group;
    bool dropStoredG80 = false;

    // A negative entry means the group is still free. Two codes of one group clash even when they
    // are equal, so G1 G1 is refused; the exception is G80 within the motion group.
    if (Blk.G[g] >= 0)
    {
        if (g == GGroup::motion && (Blk.G[g] == GCode::G80 || code == GCode::G80))
        {
            // G80 gives way to the other motion code, in either order.
            if (code == GCode::G80)
                code = Blk.G[g];
            else
                dropStoredG80 = true;
        }
        else
        {
            return codesClash (GCodeText (Blk.G[g]), GCodeText (code), "ReadG");
        }
    }

    // The code's text is made only for a message: most lines have no clash.
    auto clash = [this, code] (const std::string& stored) { return codesClash (stored, GCodeText (code), "ReadG"); };

    // A user M-code or a program flow code stored earlier on the line shuts out G codes that
    // follow it. ReadM makes the same check for the opposite order.
    if (Blk.M[MGroup::userM] >= 0)
        return clash (MCodeText (Blk.M[MGroup::userM]));
    if (Blk.M[MGroup::flow] >= 0)
        return clash (MCodeText (Blk.M[MGroup::flow]));

    // A macro call is refused after an M code. In the other order an M word following G65 does not
    // clash, since ReadM stores it as an argument.
    if (g == GGroup::macroCall)
        for (int m : Blk.M)
            if (m >= 0)
                return clash (MCodeText (m));

    // These codes accept no G or M code stored before them. A stored G80 is passed over in the
    // loop because SetG below replaces it with this code.
    if (code >= GCode::G6 && code <= GCode::G6_3)
    {
        for (int i = 0; i < LineParseTypes::gGroupCount; ++i)
            if (Blk.G[i] >= 0 && ! (i == GGroup::motion && dropStoredG80))
                return clash (GCodeText (Blk.G[i]));
        for (int m : Blk.M)
            if (m >= 0)
                return clash (MCodeText (m));
    }

    // The opposite order: with a code of this range already in the motion group, a later G code
    // from another group is refused too.
    if (Blk.G[GGroup::motion] >= GCode::G6 && Blk.G[GGroup::motion] <= GCode::G6_3 && code != Blk.G[GGroup::motion])
        return clash (GCodeText (Blk.G[GGroup::motion]));

    Blk.SetG (g, code);
    ++WordCount;
    return 0;
}

// Expects the read position on the G of GOTO. A label already met is reached by resetting the
// frame's line; an unknown one is searched for by skipping forward until ReadN meets it.
int LineReaderCls::readGoto()
{
    Line.Advance (4);
    Flow.SetGotoUsed();

    // Repeated labels do no harm until something jumps, so ReadN only notes them and the refusal
    // comes here. SetGotoUsed above covers the other order: a repeat met after a GOTO is refused
    // in ReadN at once.
    if (Flow.HasDuplicateLabels())
        return fail ("ReadG", "Multiple '%s' words", "N");

    skipBlanks();
    double target = 0;
    if (ReadNumberValue (target, false, false) != 0)
        return fail ("ReadG");
    if (! std::isfinite (target) || target <= 0)
        return fail ("ReadG", "Invalid number %s", "");

    const int label = RoundInt32 (target);

    // A limit of 0 means no limit. With a limit of 3, a GOTO met when the count stands at 3 is cut
    // off. The result -1 sets this stop apart from an error, which is reported through fail.
    if (Opts.LoopLimit != 0 && Progress.GetGotoCount() >= Opts.LoopLimit)
    {
        Progress.CountLimitCutoff();
        return -1;
    }
    Progress.CountGoto();

    ContextCls::Data& frame = Run.CurrentFrame();
    const auto known = frame.Labels.find (label);
    if (known != frame.Labels.end())
    {
        frame.Line = known->second - 1;
    }
    else
    {
        // The label has not been met yet, so lines are skipped until it turns up. ReadN builds the
        // same "~n" text to recognise it, so the two spellings must stay alike.
        Flow.SkipTo ("~n" + std::to_string (label));
        Flow.SetGotoTarget (label);
    }

    if (ReadEOL (true) != 0)
        return fail ("ReadG");
    return 0;
}

// Stores an M code in its group, or an M word as an argument when a call earlier on the line takes
// arguments. Codes without a table row are treated as user M-codes. As in ReadG, the clash checks
// come before anything is stored.
int LineReaderCls::ReadM()
{
    if (ToUpper (peek()) != 'M')
        return failChar ("ReadM");
    Line.Advance();

    // The comparison with M99 is needed because a code below 100 that has no table row also lands
    // in the user group; such a code takes no M argument, and a second M after it goes through the
    // clash checks instead.
    if (Blk.G[GGroup::macroCall] == GCode::G65 || Blk.M[MGroup::userM] > MCode::M99)
    {
        // The M word is an argument of a macro call or of a user M-code.
        if (Blk.Words[LineParseTypes::wM].present)
            return fail ("ReadM", "Multiple '%s' words in one line", "M");

        double value = 0;
        if (ReadNumberValue (value, true, false) != 0)
            return fail ("ReadM");
        Blk.SetWord (LineParseTypes::wM, value);
        ++WordCount;
        return 0;
    }

    const int written = Line.Pos();
    double value = 0;
    if (ReadNumberValue (value, true, false) != 0)
        return fail ("ReadM");
    // Refused before it is converted: a value that is not a number (kept only
    // when non-finite values are allowed) or does not fit an int.
    if (! FitsInt32 (value))
        return fail ("ReadM", "Unknown M-code '%s'", writtenCode ('M', written).c_str());
    int n = 0;
    if (! WholeValue (value, n))
    {
        fail ("ReadIntegerValue", "Invalid number %s", "");
        return fail ("ReadM");
    }
    if (n < 0 || n > 999)
        return fail ("ReadM", "Unknown M-code '%s'", MCodeText (n).c_str());

    const MCodeRow* row = FindMCodeRow (n);
    const int g = row != nullptr ? row->group : MGroup::userM;
    // The code's text is made only for a message.
    auto clash = [this, n] (const std::string& stored) { return codesClash (stored, MCodeText (n), "ReadM"); };

    if (Blk.M[g] >= 0)
        return clash (MCodeText (Blk.M[g]));

    // Coolant off excludes both flood and mist, in either order. Flood and mist have separate
    // groups and do not exclude each other, so both may stand on one line.
    if (g == MGroup::coolantOff)
    {
        if (Blk.M[MGroup::flood] >= 0)
            return clash (MCodeText (Blk.M[MGroup::flood]));
        if (Blk.M[MGroup::mist] >= 0)
            return clash (MCodeText (Blk.M[MGroup::mist]));
    }
    else if ((g == MGroup::mist || g == MGroup::flood) && Blk.M[MGroup::coolantOff] >= 0)
    {
        return clash (MCodeText (Blk.M[MGroup::coolantOff]));
    }

    if (g == MGroup::userM || g == MGroup::flow)
    {
        // Program flow and user M-codes must be the first code of their line.
        for (int m : Blk.M)
            if (m >= 0)
                return clash (MCodeText (m));
        for (int gv : Blk.G)
            if (gv >= 0)
                return clash (GCodeText (gv));
    }
    else
    {
        // The same rule seen from the other side: an ordinary M code may not follow a flow or user
        // M-code, nor a motion code from G6 to G6.3.
        if (Blk.M[MGroup::flow] >= 0)
            return clash (MCodeText (Blk.M[MGroup::flow]));
        if (Blk.M[MGroup::userM] >= 0)
            return clash (MCodeText (Blk.M[MGroup::userM]));
        if (Blk.G[GGroup::motion] >= GCode::G6 && Blk.G[GGroup::motion] <= GCode::G6_3)
            return clash (GCodeText (Blk.G[GGroup::motion]));
    }

    Blk.M[g] = n;
    // One bit for each group, so a code in group 3 sets the value 8. The bit and the count have to
    // be updated together with the entry in Blk.M.
    Blk.MSet |= 1u << g;
    ++Blk.MCount;
    ++WordCount;
    return 0;
}

// Records a label and, during a GOTO search, ends the skipping when it is the one wanted. The
// label is recorded while skipping too, so a later GOTO can go straight back to it.
int LineReaderCls::ReadN()
{
    if (ToUpper (peek()) != 'N')
        return failChar ("ReadN");

    if (Blk.NPresent)
        return fail ("ReadN", "Multiple '%s' words in one line", "N");
    if (WordCount != 0 || Blk.CallKind != 0)
        return fail ("ReadN", "'%s' should be first word in line", "N");

    Line.Advance();
    skipBlanks();
    int number = 0;
    if (ReadInteger (number) != 0)
        return fail ("ReadN");

    ContextCls::Data& frame = Run.CurrentFrame();
    const auto known = frame.Labels.find (number);
    // The first line that carries a label keeps it. A loop that reads the same line again finds an
    // equal line number and is not taken for a repeat; only the same label on a different line is.
    if (known == frame.Labels.end())
    {
        frame.Labels.emplace (number, frame.Line);
    }
    else if (known->second != frame.Line)
    {
        if (Flow.IsGotoUsed())
            return fail ("ReadN", "Multiple '%s' words", "N");
        Flow.SetDuplicateLabels();
    }

    if (! Flow.IsSkipping())
    {
        Blk.NPresent = true;
        Blk.N = number;
    }
    else if (Flow.GetGotoTarget() > 0 && Flow.GetSkipTarget() == "~n" + std::to_string (number))
    {
        Flow.StopSkipping();
        Flow.SetGotoTarget (0);
    }

    ++WordCount;
    return 0;
}

//==============================================================================
int LineReaderCls::readLineEnd (int start) const
{
    // Gives the position of the first zero, line feed or carriage return at or after start, or the
    // line length if there is none. The read position does not move.
    int p = start;
    while (p < Line.Length() && Line.Buffer()[p] != 0 && Line.Buffer()[p] != '\n' && Line.Buffer()[p] != '\r')
        ++p;
    return p;
}

// A semicolon or slash takes the rest of the line into LineComments; a bracket goes through
// ReadCommentBracket into Comments, and substitute and commandText matter only there. Either form
// counts as a word, so a label, IF or GOTO after a comment is no longer first on its line.
int LineReaderCls::ReadComment (char substitute, bool commandText)
{
    const char c = peek();

    if (c == ';' || c == '/')
    {
        Line.Advance();
        if (peek() == '/')
            Line.Advance();

        const int end = readLineEnd (Line.Pos());
        Blk.LineComments.AddText (std::string (Line.Buffer() + Line.Pos(), (size_t) (end - Line.Pos())));
        Line.SetPos (end);
        ++WordCount;
        return 0;
    }

    if (c == '(' || c == '[')
    {
        if (ReadCommentBracket (substitute, commandText) != 0)
            return 1;
        ++WordCount;
        return 0;
    }

    return failChar ("ReadComment");
}

// Copies text up to the matching bracket, counting nested brackets of the same kind: "(a(b)c)"
// gives "a(b)c", while in "(a[b)" the square bracket is plain text. Parameter references are
// replaced by their values on the way. The text joins the block only once the bracket has closed.
int LineReaderCls::ReadCommentBracket (char substitute, bool commandText)
{
    const char open = peek();
    const char close = open == '(' ? ')' : ']';
    Line.Advance();

    std::string text;
    int level = 1;

    for (;;)
    {
        if (atEnd())
            return fail ("ReadComment", "Unclosed comment");

        const char c = peek();

        if (c == '#')
        {
            if (readCommentParameter (text, commandText) != 0)
                return 1;
        }
        else
        {
            Line.Advance();

            if (c == open)
                ++level;
            else if (c == close && --level == 0)
                break;

            if (substitute != 0 && c == substitute)
            {
                // The position has already moved on, so the character just taken is one back. The
                // blank is written into the line buffer as well as the text.
                Line.Buffer()[Line.Pos() - 1] = ' ';
                text += ' ';
            }
            else
            {
                text += c;
            }
        }

        if (text.size() > maxText)
            return fail ("ReadComment", "Comment too long");
    }

    Blk.Comments.AddText (text);
    return 0;
}

// Called with the read position on a '#'. It appends either the parameter's value or, in a plain
// comment, the '#' itself, and always leaves the position past what it used, so the loop in
// ReadCommentBracket moves forward.
int LineReaderCls::readCommentParameter (std::string& text, bool commandText)
{
    // Whether the block will take this comment as a command is settled by the
    // text before the '#': no command word holds a '#', so a '#' kept as text
    // cannot complete one. The text is looked at as the block will see it.
    bool command = commandText;
    if (! command)
    {
        const Corvantix::StringList seen (text + "#");
        std::size_t argumentStart = 0;
        command = seen.GetCount() > 0 && CommentCommandTable::Find (seen.GetAt (0), argumentStart) != nullptr;
    }

    const int start = Line.Pos();
    const int wordsBefore = WordCount;
    double value = 0;
    int index = -1, format = LineParseTypes::formatNone;

    // A command's argument is read by the program, so a broken reference there
    // stops the line. A plain comment is for the operator: "(# OF PASSES: 3)"
    // or "(TOOL #T1)" must never stop a program, so there a '#' that begins no
    // valid reference is kept as it is written.
    quiet = ! command;
    const int r = ReadParameter (value, index, format, false);
    // Lowered straight after the call, whatever its result, so that later errors on the line, such
    // as an unclosed comment, are still reported.
    quiet = false;

    if (r != 0)
    {
        if (command)
            return fail ("ReadComment");
        // The failed attempt may have moved the position and counted words, so both are put back.
        // Going on just after the '#' lets the following characters be copied as ordinary text:
        // "#T1" stays "#T1".
        Line.SetPos (start + 1);
        WordCount = wordsBefore;
        text += '#';
        return 0;
    }

    // #100[53]: two digits in brackets, the second gives the decimals.
    if (peek() == '[' && IsDigit (peek (1)) && IsDigit (peek (2)) && peek (3) == ']')
    {
        // The first digit is required but not used, so [53] and [83] both ask for 3 decimals.
        format = peek (2) - '0';
        Line.Advance (4);
    }

    text += commentValueText (value, format);
    return 0;
}

// With IsBlockDeleteOn() true, a single slash before any word is stepped over and the line is then
// read as usual. In the other cases, including a double slash, the rest of the line becomes a
// comment and its words are not carried out.
int LineReaderCls::ReadOptional()
{
    if (peek() != '/')
        return failChar ("ReadOptional");

    if (peek (1) != '/' && Opts.IsBlockDeleteOn() && WordCount == 0)
    {
        Line.Advance();
        return 0;
    }

    return ReadComment (0);
}

// Runs to the end of the line, storing comments as it goes. With onlyComments an ordinary
// character is an error, as after a GOTO; without it such characters are stepped over, as after an
// IF that does not hold.
int LineReaderCls::ReadEOL (bool onlyComments)
{
    for (;;)
    {
        skipBlanks();
        if (atEnd())
            return 0;

        const char c = peek();

        if (c == '(' || c == '/' || c == ';')
        {
            if (ReadComment (0) != 0)
                return fail ("ReadEOL");
            continue;
        }

        // A bracketed expression is passed over as a unit, counting nested brackets, so that a
        // round bracket, slash or semicolon inside it is not taken for the start of a comment.
        if (c == '[')
        {
            const int start = Line.Pos();
            int level = 1;
            Line.Advance();
            while (level > 0)
            {
                if (atEnd())
                {
                    const std::string skipped (Line.Buffer() + start, (size_t) (Line.Pos() - start));
                    fail ("ReadExpressionSkip", "Unclosed expression '%s'", skipped.c_str());
                    return fail ("ReadEOL");
                }
                const char d = Line.Take();
                if (d == '[')
                    ++level;
                else if (d == ']')
                    --level;
            }
            continue;
        }

        if (onlyComments)
            return fail ("ReadEOL", "Only comment allowed");
        Line.Advance();
    }
}

// Collects characters up to stop, which is used up but not stored; a blank as stop matches
// whatever IsBlank accepts. Reaching the end of the line without meeting stop is not an error.
// Blanks, '-', '.' and '_' are accepted even without allowOther, while letters and digits follow
// their own flags.
int LineReaderCls::ReadString (std::string& text, char stop, bool allowLetters, bool allowDigits, bool allowOther,
                              bool substitute)
{
    text.clear();

    while (text.size() < (size_t) lineBufferSize)
    {
        if (atEnd() || Line.Pos() >= lineBufferSize)
            break;

        const char c = peek();

        if (c == stop || (stop == ' ' && IsBlank (c)))
        {
            Line.Advance();
            break;
        }

        const bool letter = IsLetter (c);
        const bool digit = IsDigit (c);

        if ((letter && ! allowLetters) || (digit && ! allowDigits))
            return fail ("ReadString", "Invalid string");

        // The inserted value is not held against the allow flags, so digits from a parameter pass
        // even where written digits are refused. Its length has to be checked here, as one value
        // adds several characters at once.
        if (c == '#' && substitute)
        {
            double value = 0;
            int index = -1, format = LineParseTypes::formatNone;
            if (ReadParameter (value, index, format, false) != 0)
                return fail ("ReadString");
            text += commentValueText (value, format);
            if (text.size() > maxText)
                return fail ("ReadString", "Invalid string");
            continue;
        }

        if (! letter && ! allowOther && ! (digit || IsBlank (c) || c == '-' || c == '.' || c == '_'))
            return fail ("ReadString", "Invalid string");

        text += c;
        Line.Advance();
    }

    return 0;
}

// Reads just the opening of a script. "!{" starts a block that runs over several lines: TextState
// is switched to script text and the script is marked incomplete. A "!" followed by other text is
// a complete one-line script, whose text is left unread here. "!}" is refused, as it opens
// nothing.
int LineReaderCls::ReadScriptBlock()
{
    if (peek() != '!')
        return failChar ("ReadScriptBlock");
    if (WordCount != 0)
        return fail ("ReadScriptBlock", "! should be first character in script line");

    Line.Advance();

    if (peek() == '}')
        return failChar ("ReadScriptBlock");

    if (peek() == '{')
    {
        Line.Advance();
        Blk.ScriptComplete = false;
        TextState = textScript;
    }
    else
    {
        Blk.ScriptComplete = true;
    }
    return 0;
}

// Takes the rest of the line as script text without interpreting it; only leading blanks are
// dropped.
int LineReaderCls::ReadScriptLine()
{
    skipBlanks();
    const int end = readLineEnd (Line.Pos());
    Blk.ScriptLines.AddText (std::string (Line.Buffer() + Line.Pos(), (size_t) (end - Line.Pos())));
    Line.SetPos (end);
    ++WordCount;
    return 0;
}

// Replaces the whole line with a stored text and starts reading it from the front. The name stands
// between "$<" and ">": in "$<TOOL>" the brackets close at position 6, giving the 4 characters
// from position 2. Anything else on the old line is dropped, while words already stored in the
// block stay.
int LineReaderCls::ReadLookupValue()
{
    if (! Run.FeedsMachine())
    {
        // In simulation the lookup and the rest of the line are passed over.
        Line.SetPos (Line.Length());
        return 0;
    }

    const std::string rest (Line.Buffer() + Line.Pos(), (size_t) (Line.Length() - Line.Pos()));
    const size_t open = rest.find ("$<");
    const size_t close = open == std::string::npos ? std::string::npos : rest.find ('>', open + 2);

    std::string stored;
    const ModalStateCls* state = Run.State;
    if (close == std::string::npos || state == nullptr)
        return fail ("ReadLookupValue", "Invalid string");
    const auto found = state->namedTexts.find (rest.substr (open + 2, close - open - 2));
    if (found == state->namedTexts.end())
        return fail ("ReadLookupValue", "Invalid string");
    stored = found->second;

    // A stored text can name itself; a bound on replacements keeps the line from looping.
    if (++lookupsThisLine > 64)
        return fail ("ReadLookupValue", "Too many text lookups in one line");
    // The size must be strictly below the buffer's, because the copy below adds a terminating zero
    // after the text.
    if (stored.size() >= (size_t) lineBufferSize)
        return fail ("ReadLookupValue", "line too long");

    std::memcpy (Line.Buffer(), stored.data(), stored.size());
    Line.Buffer()[stored.size()] = 0;
    Line.SetLength ((int) stored.size());
    Line.SetPos (0);
    return 0;
}

} // namespace Interpreter
