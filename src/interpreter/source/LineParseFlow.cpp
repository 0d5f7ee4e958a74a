// O-word control flow of the line parser: subs, returns, conditionals and loops.
//
// No jump table is built in advance. Skipping forward sets SkipTarget to the key
// of the block whose next matching O-word ends the skip; while it is set the
// parser reads only N words and O-words. Loops jump back by setting the frame's
// line to the opening line minus one, so that the advance after the closing
// line lands on the opener again.

#include "interpreter/source/LineParseCls.h"

#include "core/StringUtils.h"
#include "interpreter/source/LineParseFormat.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <cstring>

namespace Interpreter
{

namespace
{
    // Turns one O-word line into a change of flow: the name becomes a key, the keyword picks a
    // case in ReadO, and that case works on BlockStack, SkipTarget and the frame's line. State
    // that must last from line to line sits in the stack block: Done, Count, Remaining and
    // Returned. Block openers push even inside skipped lines, so that nested closers still find
    // their partner on top. A closing word then either pops its block or sends the frame back to
    // the opener. Conditions and repeat counts all pass through evaluateCondition.
    struct Keyword
    {
        const char* text;
        int code;
    };

    // Compared case-insensitively, each on its own length, in this order.
    const Keyword keywords[] = {
        { "sub", OWordBlockStack::codeSub },           { "return", OWordBlockStack::codeReturn },
        { "endsub", OWordBlockStack::codeEndSub },     { "call", OWordBlockStack::codeCall },
        { "exec", OWordBlockStack::codeExec },         { "do", OWordBlockStack::codeDo },
        { "while", OWordBlockStack::codeWhile },       { "endwhile", OWordBlockStack::codeEndWhile },
        { "repeat", OWordBlockStack::codeRepeat },     { "endrepeat", OWordBlockStack::codeEndRepeat },
        { "break", OWordBlockStack::codeBreak },       { "continue", OWordBlockStack::codeContinue },
        { "if", OWordBlockStack::codeIf },             { "elseif", OWordBlockStack::codeElseIf },
        { "else", OWordBlockStack::codeElse },         { "endif", OWordBlockStack::codeEndIf },
    };

    // Tests a prefix only and does not look at the character after the word, so "if[#1 GT 0]"
    // matches "if" without a blank. The length check comes first and keeps the loop inside the
    // line text.
    bool startsWithNoCase (const char* text, int length, const char* word)
    {
        const int n = (int) std::strlen (word);
        if (length < n)
            return false;
        for (int i = 0; i < n; ++i)
            if (ToUpper (text[i]) != ToUpper (word[i]))
                return false;
        return true;
    }
}

// Accepts three spellings: <text>, a bracketed expression, or a plain integer. The two numeric
// forms give the same name, so O[1+2] and O3 both become "o3" and can close each other's blocks.
// ReadPos is left just behind the name.
int LineParseCls::readOWordName (std::string& name, int& number)
{
    // A name in angle brackets has no number, so callers see 0 for it.
    number = 0;
    const char c = peek();

    if (c == '<')
    {
        ++ReadPos;
        if (ReadString (name, '>', true, true, true, true) != 0)
            return 1;
        return 0;
    }

    if (c == '[')
    {
        double v = 0;
        if (ReadNumberValue (v, false, false) != 0)
            return 1;
        // A computed name is rounded to an integer before it is turned into text: O[2.6] gives 3
        // and the name "o3".
        number = RoundInt32 (v);
        name = "o" + std::to_string (number);
        return 0;
    }

    int n = 0;
    if (ReadInteger (n) != 0)
        return 1;
    number = n;
    name = "o" + std::to_string (n);
    return 0;
}

// Reads the bracketed value behind if, elseif, while and repeat. The bracket is compulsory: "if 1"
// is refused, "if [1]" is accepted. Errors are already reported under the ReadO tag, so callers
// just return 1.
int LineParseCls::evaluateCondition (double& value, bool strict)
{
    skipBlanks();
    if (peek() != '[')
        return fail ("ReadO", "Expected expression");
    if (ReadNumberValue (value, strict, false) != 0)
        return fail ("ReadO");
    // With AllowNonFinite set, a NaN or infinite result becomes 0, which makes a condition false
    // and a repeat count empty. Without it the value passes through, and an infinity then counts
    // as true in isTrue.
    if (Opts.AllowNonFinite && ! std::isfinite (value))
        value = 0.0;
    return 0;
}

// Runs for skipped lines too, since only an O-word can end a skip. Each case therefore has to ask
// whether the line is live before it evaluates expressions, calls a sub or changes loop state.
int LineParseCls::ReadO()
{
    if (peek() != 'O' && peek() != 'o')
        return failChar ("ReadO");
    if (WordCount >= 1)
        return fail ("ReadO", "'%s' should be first word in line", "O");

    ++ReadPos;
    skipBlanks();

    std::string name;
    int number = 0;
    if (readOWordName (name, number) != 0)
        return fail ("ReadO");
    skipBlanks();

    int code = OWordBlockStack::codeNone;
    const char c = peek();
    // A name followed by nothing, or just by a comment, is a label and needs no keyword.
    if (atEnd() || c == '(' || c == '/' || c == ';')
    {
        code = OWordBlockStack::codeLabel;
    }
    else
    {
        // The first match wins, so a longer word must stand before its own prefix in the table. If
        // "else" came before "elseif", the line "O1 elseif [1]" would match "else" and leave "if
        // [1]" unread.
        for (const Keyword& k : keywords)
        {
            if (startsWithNoCase (LineText + ReadPos, LineLength - ReadPos, k.text))
            {
                code = k.code;
                ReadPos += (int) std::strlen (k.text);
                break;
            }
        }

        // Collects the text up to the next blank purely for the message.
        if (code == OWordBlockStack::codeNone)
        {
            std::string word;
            for (int p = ReadPos; p < LineLength && ! IsBlank (LineText[p]) && LineText[p] != 0; ++p)
                word += LineText[p];
            return fail ("ReadO", "Unknown O-word '%s'", word.c_str());
        }
    }

    Blk.CallKind = code;

    ContextCls::Data& frame = *Calls.GetCurrent();

    // This compares code numbers, so it depends on the order of the constants in OWordBlockStack.
    // Codes in this range drop the frame's collected labels, and a GOTO still looking for its
    // target fails here instead of running on across the sub boundary.
    if (code <= OWordBlockStack::codeEndSub)
    {
        frame.Labels.clear();
        if (GotoTarget > 0)
            return fail ("ReadO", "Can not jump outside subprocedure");
    }

    // Loops and conditionals match within one frame: their keys carry the frame's name.
    std::string key;
    // This test also relies on the constants' order. In the main program "O10 if" gets its key
    // from "#o10", inside a frame named A from "A#o10". A sub named o10 has no "#" part, so it
    // cannot be confused with either.
    if (code >= OWordBlockStack::codeIf)
        key = SubsCls::MakeKey ((Calls.GetCount() > 1 ? frame.Name : std::string()) + "#" + name);
    else
        key = SubsCls::MakeKey (name);

    skipBlanks();

    // Both flags are taken once, before the switch, and keep describing how the line was entered
    // even after stopSkipping has cleared SkipTarget. The endsub case depends on that.
    const bool skipping = ! SkipTarget.empty();
    const bool skippingOther = skipping && SkipTarget != key;
    auto stopSkipping = [this] { SkipTarget.clear(); };
    auto skipTo = [this, &key] { SkipTarget = key; };
    auto jumpBack = [&frame] (const OWordBlockStack::Block& b) { frame.Line = b.Line - 1; };
    auto isTrue = [] (double v) { return std::fabs (v) > 1e-6; };
    // This is the top before the line changes the stack. Cases that push must call
    // BlockStack.Top() again to reach the new block, while the sub case uses the old pointer to
    // see what lies beneath.
    OWordBlockStack::Block* top = BlockStack.Top();
    const bool topHasKey = top != nullptr && top->Name == key;

    switch (code)
    {
        // A label matters only when the top block is a macro or exec of the same key: it then ends
        // the skip. Other labels just count as a word.
        case OWordBlockStack::codeLabel:
        {
            if (top != nullptr && topHasKey && (top->Kind == OWordBlockStack::codeMacro || top->Kind == OWordBlockStack::codeExec))
                stopSkipping();
            break;
        }

        case OWordBlockStack::codeSub:
        {
            // The block under the new one tells whether a call entered this sub.
            const bool entered = top != nullptr && top->Kind == OWordBlockStack::codeCall && topHasKey;
            BlockStack.Push (key, OWordBlockStack::codeSub, LineIndex);
            if (entered)
            {
                stopSkipping();
                break;
            }
            if (skippingOther)
                break;
            // The flow reached the definition itself: pass over the body.
            if (Calls.GetCount() > 1)
            {
                // Within a called frame the definition is registered with its lines and line
                // index. The entry under the same key is removed first, so the definition passed
                // last is the one that holds.
                frame.Subs.Remove (key);
                frame.Subs.Add (name, SubsCls::kindLocalSub, frame.Lines, LineIndex);
            }
            // The matching endsub ends this skip. It finds Returned still false and just pops the
            // block, without ending a call.
            skipTo();
            break;
        }

        case OWordBlockStack::codeReturn:
        {
            // Searches the whole stack, not just the top, because a return may stand inside an if
            // or a loop that is still open in the sub. The check comes before the skipping test,
            // so a misplaced return is reported in skipped lines as well.
            OWordBlockStack::Block* sub = BlockStack.FindByName (key);
            if (sub == nullptr || sub->Kind != OWordBlockStack::codeSub)
                return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "return", "sub", name.c_str());
            if (skipping)
                break;

            // NaN stands for "no value given". The result goes to local parameter "0" and, when
            // there is a state, to "_return".
            double value = std::numeric_limits<double>::quiet_NaN();
            if (peek() == '[' && ReadNumberValue (value, false, false) != 0)
                return fail ("ReadO");
            frame.Locals.SetValue ("0", true, true, value, -1, 0, 0, 0);
            if (State != nullptr)
                State->parameters.SetValue ("_return", true, true, value, -1, CmdSink != nullptr ? 1 : 0, 0, 0);
            // The rest of the body is skipped up to endsub, and inner closers met on the way pop
            // their own blocks. Returned tells endsub that this skip came from a real return and
            // that the value is already stored.
            skipTo();
            sub->Returned = true;
            break;
        }

        case OWordBlockStack::codeEndSub:
        {
            // The sub must be on top, so an if or loop left open in the body is reported here.
            if (top == nullptr || top->Kind != OWordBlockStack::codeSub || ! topHasKey)
                return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "endsub", "sub", name.c_str());
            if (skippingOther)
                return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "endsub", name.c_str());

            // Copied out because the block is popped before the value is used.
            const bool returned = top->Returned;
            if (! skipping)
            {
                double value = std::numeric_limits<double>::quiet_NaN();
                if (peek() == '[' && ReadNumberValue (value, false, false) != 0)
                    return fail ("ReadO");
                frame.Locals.SetValue ("0", true, true, value, -1, 0, 0, 0);
                if (State != nullptr)
                    State->parameters.SetValue ("_return", true, true, value, -1, CmdSink != nullptr ? 1 : 0, 0, 0);
            }
            stopSkipping();
            BlockStack.Pop();

            // The call ends when the body ran through or a return led here. A definition that was
            // merely passed over arrives skipping and without Returned, and leaves no pending end.
            // The frame is not left here; the fields below just record the request.
            if (returned || ! skipping)
            {
                EndCallPending = true;
                EndCallName = key;
                EndCallBySubEnd = true;
                Blk.G[0] = 90;
                Blk.BlockLine = LineOfBlock;
                ++WordCount;
                InDataCall = false;
            }
            break;
        }

        case OWordBlockStack::codeCall:
        case OWordBlockStack::codeExec:
        {
            // A skipped call is left before its arguments are read, so their expressions are not
            // evaluated.
            if (skipping)
                break;
            std::vector<double> arguments;
            if (ReadArguments (arguments) != 0)
                return fail ("ReadO");
            if (ExecCall (key, name, number, 0, &arguments, true, nullptr, 0) != 0)
                return fail ("ReadO");
            break;
        }

        case OWordBlockStack::codeIf:
        {
            // Pushed before the skipping test, so the endif of a skipped if pops this block and
            // not an outer one. The condition of a skipped if is not evaluated.
            BlockStack.Push (key, OWordBlockStack::codeIf, LineIndex);
            if (skipping)
                break;
            double v = 0;
            if (evaluateCondition (v, false) != 0)
                return 1;
            if (isTrue (v))
            {
                // Done means that one branch has been chosen. For if [0], elseif [1], else, endif:
                // the if skips, the elseif sets Done and runs, the else sees Done and skips, and
                // the endif clears the skip and pops.
                BlockStack.Top()->Done = true;
                stopSkipping();
            }
            else
            {
                skipTo();
            }
            break;
        }

        case OWordBlockStack::codeElseIf:
        case OWordBlockStack::codeElse:
        case OWordBlockStack::codeEndIf:
        {
            const char* word = code == OWordBlockStack::codeElseIf ? "elseif" : code == OWordBlockStack::codeElse ? "else" : "endif";
            // Once else has been seen, Kind is codeElse and just endif is accepted, so a second
            // else or a late elseif is an error.
            const bool kindOk = top != nullptr
                                && (top->Kind == OWordBlockStack::codeIf || top->Kind == OWordBlockStack::codeElseIf
                                    || (code == OWordBlockStack::codeEndIf && top->Kind == OWordBlockStack::codeElse));
            if (! topHasKey || ! kindOk)
                return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", word, "if", name.c_str());

            if (code == OWordBlockStack::codeEndIf)
            {
                // The block is popped in either case, but a skip aimed at an outer block must
                // survive an inner endif.
                if (! skippingOther)
                    stopSkipping();
                BlockStack.Pop();
                break;
            }
            if (skippingOther)
                break;

            if (code == OWordBlockStack::codeElseIf)
            {
                double v = 0;
                // Evaluated even when an earlier branch has run, so an invalid expression here
                // still stops the line.
                if (evaluateCondition (v, false) != 0)
                    return 1;
                top->Kind = OWordBlockStack::codeElseIf;
                if (! top->Done && isTrue (v))
                {
                    top->Done = true;
                    stopSkipping();
                }
                else
                {
                    skipTo();
                }
            }
            else
            {
                top->Kind = OWordBlockStack::codeElse;
                if (top->Done)
                {
                    skipTo();
                }
                else
                {
                    top->Done = true;
                    stopSkipping();
                }
            }
            break;
        }

        case OWordBlockStack::codeDo:
        {
            // A block with this key already on top means the loop jumped back to its opener. Count
            // is above 0 then, because the closing while raises it before jumping; a count of 0
            // means a second do with the same name.
            if (topHasKey)
            {
                if (top->Kind != OWordBlockStack::codeDo)
                    return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "do", name.c_str());
                if (skippingOther)
                    break;
                if (top->Count > 0)
                    break; // the loop came back
                return fail ("ReadO", "Unexpected");
            }
            BlockStack.Push (key, OWordBlockStack::codeDo, LineIndex);
            break;
        }

        // The word has three roles: it closes a do block of the same key, opens a new while block,
        // or is the opener reached again after endwhile jumped back. The top block's key and kind
        // tell them apart.
        case OWordBlockStack::codeWhile:
        {
            bool fresh = false;
            if (topHasKey)
            {
                if (top->Kind != OWordBlockStack::codeDo && top->Kind != OWordBlockStack::codeWhile)
                    return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "while", name.c_str());
            }
            else
            {
                BlockStack.Push (key, OWordBlockStack::codeWhile, LineIndex);
                fresh = true;
            }

            OWordBlockStack::Block& block = *BlockStack.Top();

            if (skippingOther)
            {
                // A do loop inside skipped lines closes here; a new while block stays pushed.
                if (block.Kind == OWordBlockStack::codeDo)
                    BlockStack.Pop();
                break;
            }

            double v = 0;
            if (evaluateCondition (v, false) != 0)
                return 1;

            if (block.Kind == OWordBlockStack::codeDo)
            {
                // Count holds the jumps back, not the passes. With LoopLimit 3 the body can run
                // four times: the first pass and three repeats. A LoopLimit of 0 turns the check
                // off.
                const bool limit = Opts.LoopLimit >= 1 && block.Count >= Opts.LoopLimit;
                if (limit)
                    ++LimitCutoffs;
                if (limit || ! isTrue (v) || block.Done)
                {
                    stopSkipping();
                    BlockStack.Pop();
                }
                else
                {
                    block.ContinueRequested = false;
                    ++block.Count;
                    // A continue leaves SkipTarget set to this key, and do does not clear it.
                    // Without this line the next pass would be skipped.
                    stopSkipping();
                    jumpBack (block);
                }
                break;
            }

            // An old block with no jump behind it means the same while was opened twice.
            if (! fresh && block.Count == 0)
                return fail ("ReadO", "Unexpected");

            if (isTrue (v))
            {
                block.Done = false;
                block.ContinueRequested = false;
                stopSkipping();
            }
            else
            {
                // A false condition sets Done and skips to endwhile, which sees Done and pops
                // instead of jumping. Break uses the same path.
                block.Done = true;
                skipTo();
            }
            break;
        }

        case OWordBlockStack::codeEndWhile:
        {
            if (! topHasKey || top->Kind != OWordBlockStack::codeWhile)
                return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "endwhile", "while", name.c_str());
            // The loop lies wholly inside lines skipped for another block, so its block is dropped
            // and the outer skip goes on.
            if (skippingOther)
            {
                BlockStack.Pop();
                break;
            }
            const bool limit = Opts.LoopLimit >= 1 && top->Count >= Opts.LoopLimit;
            if (! limit && ! top->Done)
            {
                // Jumps back without testing anything: the while line evaluates the condition
                // again, and may still end the loop there.
                top->ContinueRequested = false;
                ++top->Count;
                stopSkipping();
                jumpBack (*top);
            }
            else
            {
                if (limit && ! top->Done)
                    ++LimitCutoffs;
                stopSkipping();
                BlockStack.Pop();
            }
            break;
        }

        case OWordBlockStack::codeRepeat:
        {
            bool fresh = false;
            if (topHasKey)
            {
                if (top->Kind != OWordBlockStack::codeRepeat)
                    return fail ("ReadO", "Unexpected O-word '%s' ('%s')", "repeat", name.c_str());
            }
            else
            {
                BlockStack.Push (key, OWordBlockStack::codeRepeat, LineIndex);
                fresh = true;
            }
            OWordBlockStack::Block& block = *BlockStack.Top();
            if (skippingOther)
                break;

            // The count is read on every pass; only a new block takes it.
            double v = 0;
            if (evaluateCondition (v, strictApplies()) != 0)
                return 1;
            if (fresh)
            {
                // The count is rounded once and kept in the block, so changing a parameter used in
                // the expression does not alter the number of passes.
                block.Remaining = RoundInt32 (v);
                // A count of 0 or below runs the body no time at all.
                if (block.Remaining <= 0)
                {
                    block.Done = true;
                    skipTo();
                }
                break;
            }
            if (block.Count == 0)
                return fail ("ReadO", "Unexpected");
            break;
        }

        case OWordBlockStack::codeEndRepeat:
        {
            if (! topHasKey || top->Kind != OWordBlockStack::codeRepeat)
                return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')", "endrepeat", "repeat", name.c_str());
            if (skippingOther)
            {
                BlockStack.Pop();
                break;
            }
            stopSkipping();
            // For repeat [3] Remaining goes 3, 2, 1, 0: the first two arrivals here jump back and
            // the third pops, so the body runs three times. For repeat [0] Done is already set and
            // the block is popped at once.
            --top->Remaining;
            if (Opts.LoopLimit >= 1 && top->Count >= Opts.LoopLimit)
            {
                if (! top->Done)
                    ++LimitCutoffs;
                BlockStack.Pop();
            }
            else if (! top->Done && top->Remaining >= 1)
            {
                top->ContinueRequested = false;
                ++top->Count;
                jumpBack (*top);
            }
            else
            {
                BlockStack.Pop();
            }
            break;
        }

        case OWordBlockStack::codeBreak:
        case OWordBlockStack::codeContinue:
        {
            // Searches below the top because break and continue normally stand inside an if. The
            // key carries the frame's name, so a loop of the caller under another name is not
            // matched.
            OWordBlockStack::Block* loop = BlockStack.FindByName (key);
            if (loop == nullptr
                || (loop->Kind != OWordBlockStack::codeDo && loop->Kind != OWordBlockStack::codeWhile
                    && loop->Kind != OWordBlockStack::codeRepeat))
                return fail ("ReadO", "Unexpected O-word '%s' without '%s' ('%s')",
                             code == OWordBlockStack::codeBreak ? "break" : "continue", "do, while or repeat", name.c_str());
            if (skipping)
                break;
            // Both words skip to the loop's closing line, where Done alone decides: break has set
            // it and the loop is popped, continue leaves it false and the usual test for another
            // pass follows.
            skipTo();
            if (code == OWordBlockStack::codeBreak)
                loop->Done = true;
            else
                loop->ContinueRequested = true;
            break;
        }

        default:
            break;
    }

    // Counting the O-word makes the line non-empty and causes ReadO to refuse a second O-word
    // behind it.
    ++WordCount;
    return 0;
}

} // namespace Interpreter
