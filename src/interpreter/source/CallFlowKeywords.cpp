// O-word control flow of a run: subs, returns, conditionals and loops.
//
// No jump table is built in advance. Skipping forward sets the skip target of Flow to the key
// of the block whose next matching O-word ends the skip; while it is set the
// parser reads only N words and O-words. Loops jump back by setting the frame's
// line to the opening line minus one, so that the advance after the closing
// line lands on the opener again.

#include "interpreter/source/CallFlowCls.h"

#include "interpreter/source/LineListCls.h"
#include "interpreter/source/PlainDigits.h"

#include "core/StringUtils.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/run/GMCodeTables.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Interpreter
{

namespace
{
    struct Keyword
    {
        constexpr Keyword (const char* t, int c) : text (t), length ((int) std::char_traits<char>::length (t)), code (c) {}

        const char* text;   ///< lower case
        int length;
        int code;
    };

    // Compared case-insensitively, each on its own length, in this order.
    constexpr Keyword keywords[] = {
        { "sub", OWordBlockStack::codeSub },           { "return", OWordBlockStack::codeReturn },
        { "endsub", OWordBlockStack::codeEndSub },     { "call", OWordBlockStack::codeCall },
        { "exec", OWordBlockStack::codeExec },         { "do", OWordBlockStack::codeDo },
        { "while", OWordBlockStack::codeWhile },       { "endwhile", OWordBlockStack::codeEndWhile },
        { "repeat", OWordBlockStack::codeRepeat },     { "endrepeat", OWordBlockStack::codeEndRepeat },
        { "break", OWordBlockStack::codeBreak },       { "continue", OWordBlockStack::codeContinue },
        { "if", OWordBlockStack::codeIf },             { "elseif", OWordBlockStack::codeElseIf },
        { "else", OWordBlockStack::codeElse },         { "endif", OWordBlockStack::codeEndIf },
    };

    /** The text, whose first letter in lower case is first, begins with the
        keyword, in any case. The first letter is compared before anything
        else: every O-word line tries the keywords in turn, and most differ
        there. */
    bool startsWithKeyword (const char* text, int length, char first, const Keyword& k)
    {
        if (first != k.text[0] || length < k.length)
            return false;
        for (int i = 1; i < k.length; ++i)
            if (Corvantix::CharToLower (text[i]) != k.text[i])
                return false;
        return true;
    }

    /** "o" and the number: the key of a numbered O-word, written in place
        with one assignment (it is read on every O-word line and every call). */
    void numberedName (int number, std::string& name)
    {
        char text[16] = { 'o' };
        const auto end = std::to_chars (text + 1, text + sizeof (text), number).ptr;
        // Appended to the emptied name: the cheaper copy of the two.
        name.clear();
        name.append (text, (size_t) (end - text));
    }
}

int CallFlowCls::ReadOWordName (std::string& name, int& number)
{
    number = 0;
    const char c = peek();

    if (c == '<')
    {
        Line.Advance();
        // Names are letters and digits (with blanks, '-', '.' and '_'): a sign
        // such as '+' or ',' is refused, not made part of a name.
        if (Reader.ReadString (name, '>', true, true, false, true) != 0)
            return 1;
        return 0;
    }

    if (c == '[')
    {
        double v = 0;
        if (! TakeBracketedNumber (Line, v) && Reader.ReadNumberValue (v, false, false) != 0)
            return 1;
        number = RoundInt32 (v);
        numberedName (number, name);
        return 0;
    }

    int n = 0;
    if (! TakePlainDigits (Line, n) && Reader.ReadInteger (n) != 0)
        return 1;
    number = n;
    numberedName (n, name);
    return 0;
}

int CallFlowCls::evaluateCondition (double& value, bool strict)
{
    skipBlanks();
    if (peek() != '[')
        return fail ("ReadO", "Expected expression");
    if (Reader.ReadNumberValue (value, strict, false) != 0)
        return fail ("ReadO");
    if (Opts.AllowNonFinite && ! std::isfinite (value))
        value = 0.0;
    return 0;
}

int CallFlowCls::ReadO()
{
    // 1. and 2. An O-word stands first on its line.
    if (peek() != 'O' && peek() != 'o')
        return failChar ("ReadO");
    if (Reader.GetWordCount() >= 1)
        return fail ("ReadO", "'%s' should be first word in line", "O");

    // 3. The name.
    Line.Advance();
    skipBlanks();

    OWord o;
    o.named = peek() == '<';
    if (ReadOWordName (o.name, o.number) != 0)
        return fail ("ReadO");
    skipBlanks();

    // 4. The keyword.
    if (readOKeyword (o.code) != 0)
        return 1;
    Blk.CallKind = o.code;

    // 5. Labels, subs and returns end the frame's N labels and stop a GOTO.
    o.frame = Calls.GetCurrent();
    if (o.code <= OWordBlockStack::codeEndSub)
    {
        o.frame->Labels.clear();
        if (Flow.GetGotoTarget() > 0)
            return fail ("ReadO", "Can not jump outside subprocedure");
    }

    // 6. The key, then the keyword's own step.
    setOWordKey (o);
    skipBlanks();

    o.skipping = Flow.IsSkipping();
    o.skippingOther = o.skipping && Flow.GetSkipTarget() != o.Key();
    o.top = BlockStack.Top();
    o.topHasKey = o.top != nullptr && o.top->Name == o.Key();

    if (execOWord (o) != 0)
        return 1;

    Reader.SetWordCount (Reader.GetWordCount() + 1);
    return 0;
}

int CallFlowCls::readOKeyword (int& code)
{
    const char c = peek();
    if (atEnd() || c == '(' || c == '/' || c == ';')
    {
        code = OWordBlockStack::codeLabel;
        return 0;
    }

    const char* const text = Line.Buffer() + Line.Pos();
    const int length = Line.Length() - Line.Pos();
    const char first = Corvantix::CharToLower (c);
    for (const Keyword& k : keywords)
    {
        if (startsWithKeyword (text, length, first, k))
        {
            code = k.code;
            Line.Advance (k.length);
            return 0;
        }
    }

    std::string word;
    for (int p = Line.Pos(); p < Line.Length() && ! IsBlank (Line.Buffer()[p]) && Line.Buffer()[p] != 0; ++p)
        word += Line.Buffer()[p];
    return fail ("ReadO", "Unknown O-word '%s'", word.c_str());
}

void CallFlowCls::setOWordKey (OWord& o) const
{
    // Loops and conditionals match within one frame: their keys carry the frame's name.
    if (o.code >= OWordBlockStack::codeIf)
        o.ownKey = SubsCls::MakeKey ((Calls.GetCount() > 1 ? o.frame->Name : std::string()) + "#" + o.name);
    else if (o.named)
        o.ownKey = SubsCls::MakeKey (o.name);
    else
        o.keyIsName = true; // a number's name is a key already: "o" and digits
}

int CallFlowCls::execOWord (OWord& o)
{
    switch (o.code)
    {
        case OWordBlockStack::codeLabel:     return oLabel (o);
        case OWordBlockStack::codeSub:       return oSub (o);
        case OWordBlockStack::codeReturn:    return oReturn (o);
        case OWordBlockStack::codeEndSub:    return oEndSub (o);
        case OWordBlockStack::codeCall:
        case OWordBlockStack::codeExec:      return oCall (o);
        case OWordBlockStack::codeIf:        return oIf (o);
        case OWordBlockStack::codeElseIf:
        case OWordBlockStack::codeElse:
        case OWordBlockStack::codeEndIf:     return oElse (o);
        case OWordBlockStack::codeDo:        return oDo (o);
        case OWordBlockStack::codeWhile:     return oWhile (o);
        case OWordBlockStack::codeEndWhile:  return oEndWhile (o);
        case OWordBlockStack::codeRepeat:    return oRepeat (o);
        case OWordBlockStack::codeEndRepeat: return oEndRepeat (o);
        case OWordBlockStack::codeBreak:
        case OWordBlockStack::codeContinue:  return oBreak (o);
        default:                             return 0;
    }
}

void CallFlowCls::jumpBack (const OWord& o, const OWordBlockStack::Block& block)
{
    o.frame->Line = block.Line - 1;
}

int CallFlowCls::readReturnValue (const OWord& o)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    if (peek() == '[' && Reader.ReadNumberValue (value, false, false) != 0)
        return fail ("ReadO");
    // #0 of the frame, and a name that is a key already (no upper-case letter to fold).
    o.frame->Locals.SetValueOfNumber (0, true, true, value, -1, 0, 0, 0);
    static const Corvantix::NameValueCls::PreparedKey returnKey ("_return");
    if (ModalStateCls* state = Run.State)
        state->parameters.SetValueByKey (returnKey, true, true, value, -1, Run.FeedsMachine() ? 1 : 0, 0, 0);
    return 0;
}

int CallFlowCls::oLabel (OWord& o)
{
    // A call to a label has arrived at it.
    if (o.top != nullptr && o.topHasKey
        && (o.top->Kind == OWordBlockStack::codeMacro || o.top->Kind == OWordBlockStack::codeExec))
        Flow.StopSkipping();
    return 0;
}

int CallFlowCls::oSub (OWord& o)
{
    // The block under the new one tells whether a call entered this sub.
    const bool entered = o.top != nullptr && o.top->Kind == OWordBlockStack::codeCall && o.topHasKey;
    BlockStack.Push (o.Key(), OWordBlockStack::codeSub, Line.Index());
    if (entered)
    {
        Flow.StopSkipping();
        return 0;
    }
    if (o.skippingOther)
        return 0;
    // The flow reached the definition itself: pass over the body.
    if (Calls.GetCount() > 1)
    {
        o.frame->Subs.Remove (o.Key());
        o.frame->Subs.Add (o.name, SubsCls::kindLocalSub, o.frame->Lines, Line.Index());
    }
    Flow.SkipTo (o.Key());
    return 0;
}

int CallFlowCls::oReturn (OWord& o)
{
    OWordBlockStack::Block* sub = BlockStack.FindByName (o.Key());
    if (sub == nullptr || sub->Kind != OWordBlockStack::codeSub)
        return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "return", "sub", o.name.c_str());
    if (o.skipping)
        return 0;

    if (readReturnValue (o) != 0)
        return 1;
    Flow.SkipTo (o.Key());
    sub->Returned = true;
    return 0;
}

int CallFlowCls::oEndSub (OWord& o)
{
    OWordBlockStack::Block* top = o.top;
    if (top == nullptr || top->Kind != OWordBlockStack::codeSub || ! o.topHasKey)
        return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "endsub", "sub", o.name.c_str());
    if (o.skippingOther)
        return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "endsub", o.name.c_str());

    const bool returned = top->Returned;
    if (! o.skipping && readReturnValue (o) != 0)
        return 1;
    Flow.StopSkipping();
    BlockStack.Pop();

    // A definition passed over only closes its block; a sub that ran ends its call.
    if (returned || ! o.skipping)
    {
        Flow.QueueEndCall (o.Key(), true);
        Blk.G[GGroup::nonModal] = GCode::G9;
        Blk.BlockLine = Run.LineOfBlock;
        Reader.SetWordCount (Reader.GetWordCount() + 1);
        Run.InDataCall = false;
    }
    return 0;
}

int CallFlowCls::oCall (OWord& o)
{
    if (o.skipping)
        return 0;
    std::vector<double> arguments;
    arguments.swap (spareArguments);
    if (ReadArguments (arguments) != 0)
        return fail ("ReadO");
    if (ExecCall (o.Key(), o.name, o.number, 0, &arguments, true, nullptr, 0) != 0)
        return fail ("ReadO");
    spareArguments.swap (arguments);
    if (o.code == OWordBlockStack::codeCall)
        enterBareSubLine (o.Key());
    return 0;
}

bool CallFlowCls::IsBareSubLine (const char* text, int length, const std::string& key)
{
    if (length < 5 || (text[0] != 'o' && text[0] != 'O'))
        return false;

    // The number as the O-word reader takes plain digits.
    constexpr int maxDigits = 9;
    int p = 1;
    while (p < length && p - 1 < maxDigits && IsDigit (text[p]))
        ++p;
    if (p == 1 || (p < length && (IsDigit (text[p]) || text[p] == '.')))
        return false;
    const int digitsEnd = p;

    while (p < length && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    if (length - p != 3 || Corvantix::CharToLower (text[p]) != 's' || Corvantix::CharToLower (text[p + 1]) != 'u'
        || Corvantix::CharToLower (text[p + 2]) != 'b')
        return false;

    // The key of the number is "o" and its digits without leading zeros.
    int first = 1;
    while (first < digitsEnd - 1 && text[first] == '0')
        ++first;
    const size_t digits = (size_t) (digitsEnd - first);
    return key.size() == digits + 1 && key[0] == 'o' && std::memcmp (key.data() + 1, text + first, digits) == 0;
}

bool CallFlowCls::enterBareSubLine (const std::string& key)
{
    // The frame of an O-word call starts at the sub line, which is read with
    // the lines skipped up to it: its O-word opens the sub's block and ends
    // the skip. A sub line that holds the O-word alone is entered here
    // instead, with what reading it would leave: the line counted, the frame
    // started past it with no N labels, the sub's block open, no skip. Every
    // other case reads the line as ever: more on the call line (read after
    // the call, with the sub not yet entered), a data call, a GOTO under way,
    // a line or time limit that the read of the line would look at, a sub
    // of a file, a line in any other form.
    ContextCls::Data* frame = Calls.GetCurrent();
    const SubsCls::Data* entry = frame->Entry;
    if (entry == nullptr || (entry->Kind != SubsCls::kindProgramSub && entry->Kind != SubsCls::kindLocalSub))
        return false;
    if (! atEnd() || Blk.Comments.GetCount() != 0 || Run.InDataCall || Flow.GetGotoTarget() > 0
        || Flow.GetSkipTarget() != key || Reader.GetTextState() != LineReaderCls::textProgram)
        return false;

    const int linesRead = Progress.GetLinesExecuted();
    if ((Opts.LineLimit > 0 && linesRead > Opts.LineLimit) || (Opts.TimeLimit > 0 && (linesRead & 255) == 0))
        return false;

    LineListCls* lines = frame->Lines != nullptr ? frame->Lines : Run.MainLines;
    if (lines == nullptr)
        return false;
    char text[32];
    const int length = lines->GetLineText (frame->Line, text, (int) sizeof (text));
    if (! IsBareSubLine (text, length, key))
        return false;

    // The line of the block is that of the outermost frame, as for every line of a call.
    Progress.CountLine (Run.StartCallsLine >= 0 ? Run.StartCallsLine : Calls.GetFirst()->Line);
    frame->Started = true;
    frame->Labels.clear();
    BlockStack.Push (key, OWordBlockStack::codeSub, frame->Line);
    Flow.StopSkipping();
    Calls.NextLine();
    return true;
}

int CallFlowCls::oIf (OWord& o)
{
    BlockStack.Push (o.Key(), OWordBlockStack::codeIf, Line.Index());
    if (o.skipping)
        return 0;
    double v = 0;
    if (evaluateCondition (v, false) != 0)
        return 1;
    if (conditionTrue (v))
    {
        BlockStack.Top()->Done = true;
        Flow.StopSkipping();
    }
    else
    {
        Flow.SkipTo (o.Key());
    }
    return 0;
}

int CallFlowCls::oElse (OWord& o)
{
    OWordBlockStack::Block* top = o.top;
    const int code = o.code;
    const char* word = code == OWordBlockStack::codeElseIf ? "elseif" : code == OWordBlockStack::codeElse ? "else" : "endif";
    const bool kindOk = top != nullptr
                        && (top->Kind == OWordBlockStack::codeIf || top->Kind == OWordBlockStack::codeElseIf
                            || (code == OWordBlockStack::codeEndIf && top->Kind == OWordBlockStack::codeElse));
    if (! o.topHasKey || ! kindOk)
        return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", word, "if", o.name.c_str());

    if (code == OWordBlockStack::codeEndIf)
    {
        if (! o.skippingOther)
            Flow.StopSkipping();
        BlockStack.Pop();
        return 0;
    }
    if (o.skippingOther)
        return 0;

    if (code == OWordBlockStack::codeElseIf)
    {
        double v = 0;
        if (evaluateCondition (v, false) != 0)
            return 1;
        top->Kind = OWordBlockStack::codeElseIf;
        if (! top->Done && conditionTrue (v))
        {
            top->Done = true;
            Flow.StopSkipping();
        }
        else
        {
            Flow.SkipTo (o.Key());
        }
        return 0;
    }

    top->Kind = OWordBlockStack::codeElse;
    if (top->Done)
    {
        Flow.SkipTo (o.Key());
    }
    else
    {
        top->Done = true;
        Flow.StopSkipping();
    }
    return 0;
}

int CallFlowCls::oDo (OWord& o)
{
    if (o.topHasKey)
    {
        if (o.top->Kind != OWordBlockStack::codeDo)
            return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "do", o.name.c_str());
        if (o.skippingOther)
            return 0;
        if (o.top->Count > 0)
            return 0; // the loop came back
        return fail ("ReadO", "Unexpected");
    }
    BlockStack.Push (o.Key(), OWordBlockStack::codeDo, Line.Index());
    return 0;
}

int CallFlowCls::oWhile (OWord& o)
{
    bool fresh = false;
    if (o.topHasKey)
    {
        if (o.top->Kind != OWordBlockStack::codeDo && o.top->Kind != OWordBlockStack::codeWhile)
            return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "while", o.name.c_str());
    }
    else
    {
        BlockStack.Push (o.Key(), OWordBlockStack::codeWhile, Line.Index());
        fresh = true;
    }

    OWordBlockStack::Block& block = *BlockStack.Top();

    if (o.skippingOther)
    {
        // A do loop inside skipped lines closes here; a new while block stays pushed.
        if (block.Kind == OWordBlockStack::codeDo)
            BlockStack.Pop();
        return 0;
    }

    double v = 0;
    if (evaluateCondition (v, false) != 0)
        return 1;

    if (block.Kind == OWordBlockStack::codeDo)
        return closeDoLoop (o, block, v);

    if (! fresh && block.Count == 0)
        return fail ("ReadO", "Unexpected");

    if (conditionTrue (v))
    {
        block.Done = false;
        block.ContinueRequested = false;
        Flow.StopSkipping();
    }
    else
    {
        block.Done = true;
        Flow.SkipTo (o.Key());
    }
    return 0;
}

int CallFlowCls::closeDoLoop (const OWord& o, OWordBlockStack::Block& block, double condition)
{
    const bool limit = Opts.LoopLimit >= 1 && block.Count >= Opts.LoopLimit;
    if (limit)
        Progress.CountLimitCutoff();
    if (limit || ! conditionTrue (condition) || block.Done)
    {
        Flow.StopSkipping();
        BlockStack.Pop();
    }
    else
    {
        block.ContinueRequested = false;
        ++block.Count;
        Flow.StopSkipping();
        jumpBack (o, block);
    }
    return 0;
}

int CallFlowCls::oEndWhile (OWord& o)
{
    OWordBlockStack::Block* top = o.top;
    if (! o.topHasKey || top->Kind != OWordBlockStack::codeWhile)
        return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "endwhile", "while", o.name.c_str());
    if (o.skippingOther)
    {
        BlockStack.Pop();
        return 0;
    }
    const bool limit = Opts.LoopLimit >= 1 && top->Count >= Opts.LoopLimit;
    if (! limit && ! top->Done)
    {
        top->ContinueRequested = false;
        ++top->Count;
        Flow.StopSkipping();
        jumpBack (o, *top);
    }
    else
    {
        if (limit && ! top->Done)
            Progress.CountLimitCutoff();
        Flow.StopSkipping();
        BlockStack.Pop();
    }
    return 0;
}

int CallFlowCls::oRepeat (OWord& o)
{
    bool fresh = false;
    if (o.topHasKey)
    {
        if (o.top->Kind != OWordBlockStack::codeRepeat)
            return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "repeat", o.name.c_str());
    }
    else
    {
        BlockStack.Push (o.Key(), OWordBlockStack::codeRepeat, Line.Index());
        fresh = true;
    }
    OWordBlockStack::Block& block = *BlockStack.Top();
    if (o.skippingOther)
        return 0;

    // The count is read on every pass; only a new block takes it.
    double v = 0;
    if (evaluateCondition (v, Run.StrictApplies()) != 0)
        return 1;
    if (fresh)
    {
        block.Remaining = RoundInt32 (v);
        // A count of 0 or below runs the body no time at all.
        if (block.Remaining <= 0)
        {
            block.Done = true;
            Flow.SkipTo (o.Key());
        }
        return 0;
    }
    if (block.Count == 0)
        return fail ("ReadO", "Unexpected");
    return 0;
}

int CallFlowCls::oEndRepeat (OWord& o)
{
    OWordBlockStack::Block* top = o.top;
    if (! o.topHasKey || top->Kind != OWordBlockStack::codeRepeat)
        return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "endrepeat", "repeat", o.name.c_str());
    if (o.skippingOther)
    {
        BlockStack.Pop();
        return 0;
    }
    Flow.StopSkipping();
    --top->Remaining;
    if (Opts.LoopLimit >= 1 && top->Count >= Opts.LoopLimit)
    {
        if (! top->Done)
            Progress.CountLimitCutoff();
        BlockStack.Pop();
    }
    else if (! top->Done && top->Remaining >= 1)
    {
        top->ContinueRequested = false;
        ++top->Count;
        jumpBack (o, *top);
    }
    else
    {
        BlockStack.Pop();
    }
    return 0;
}

int CallFlowCls::oBreak (OWord& o)
{
    const bool isBreak = o.code == OWordBlockStack::codeBreak;
    OWordBlockStack::Block* loop = BlockStack.FindByName (o.Key());
    if (loop == nullptr
        || (loop->Kind != OWordBlockStack::codeDo && loop->Kind != OWordBlockStack::codeWhile
            && loop->Kind != OWordBlockStack::codeRepeat))
        return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')",
                     isBreak ? "break" : "continue", "do, while or repeat", o.name.c_str());
    if (o.skipping)
        return 0;
    Flow.SkipTo (o.Key());
    if (isBreak)
        loop->Done = true;
    else
        loop->ContinueRequested = true;
    return 0;
}

} // namespace Interpreter
