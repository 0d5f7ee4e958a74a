// Calls, returns and the line flow of a run: O-word call and exec, M98, G65,
// user M-codes, data calls and the calls the interpreter queues for itself all
// meet in ExecCall; ExecEnd_Exec is their return. ProcessLine runs after the
// words of an ordinary line have passed the line check and handles the flow
// codes before the block reaches block execution.

#include "interpreter/source/CallFlowCls.h"

#include "core/StringList.h"
#include "interpreter/source/BuiltInScriptsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/source/ShortDecimal.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/run/RunState.h"
#include "interpreter/state/ModalStateCls.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace Interpreter
{

namespace
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    /** The macro argument letters in argument order. */
    const char argumentLetters[] = "abcijkdefghlmnopqrstuvwxyz";

    /** The local names of the argument letters in argument order, "avalue"
        to "zvalue": lower case, keys as they are, each written by every call
        that names its arguments. */
    struct ArgumentNames
    {
        char texts[26][6] = {};
        std::vector<Corvantix::NameValueCls::PreparedKey> keys;

        ArgumentNames()
        {
            keys.reserve (26);
            for (size_t i = 0; i < 26; ++i)
            {
                std::memcpy (texts[i], "?value", sizeof (texts[i]));
                texts[i][0] = argumentLetters[i];
                keys.emplace_back (std::string_view (texts[i], sizeof (texts[i])));
            }
        }
    };

    const Corvantix::NameValueCls::PreparedKey& argumentName (size_t i)
    {
        static const ArgumentNames names;
        return names.keys[i];
    }

    /** The word slot of an argument letter (lower case), or wordCount for G, N and O. */
    LineParseTypes::Word argumentWord (char letter)
    {
        using P = LineParseTypes;
        // G, N and O have a place in argumentLetters but no word slot, so arguments 10, 14 and 15
        // are NaN in GetArgumentWord.
        switch (letter)
        {
            case 'a': return P::wA; case 'b': return P::wB; case 'c': return P::wC;
            case 'i': return P::wI; case 'j': return P::wJ; case 'k': return P::wK;
            case 'd': return P::wD; case 'e': return P::wE; case 'f': return P::wF;
            case 'h': return P::wH; case 'l': return P::wL; case 'm': return P::wM;
            case 'p': return P::wP; case 'q': return P::wQ; case 'r': return P::wR;
            case 's': return P::wS; case 't': return P::wT; case 'u': return P::wU;
            case 'v': return P::wV; case 'w': return P::wW; case 'x': return P::wX;
            case 'y': return P::wY; case 'z': return P::wZ;
            default: return P::wordCount;
        }
    }

    /** The folder of a file name: up to its last '/' or '\'; a name without either whole. */
    std::wstring folderOf (const std::wstring& fileName)
    {
        const size_t cut = fileName.find_last_of (L"/\\");
        return cut == std::wstring::npos ? fileName : fileName.substr (0, cut);
    }
}

// Argument i counts from 1 in the order of argumentLetters: 1 is A, 4 is I, 7 is D and 24 is X.
// NaN stands for a word that is absent, has no slot or lies outside 1 to 26.
double CallFlowCls::GetArgumentWord (int i) const
{
    if (i < 1 || i > 26)
        return nan;
    const LineParseTypes::Word w = argumentWord (argumentLetters[i - 1]);
    if (w == LineParseTypes::wordCount || ! Blk.Words[w].present)
        return nan;
    return Blk.Words[w].value;
}

//==============================================================================
bool CallFlowCls::TakeBracketedNumber (LineTextCls& line, double& value)
{
    // A quick path for a plain signed decimal in brackets. It works on a local position, so a
    // refusal leaves the line untouched and ReadArguments can hand the same text to the full
    // number reader. [ -2.5 ] is taken here as -2.5, while [1+2] is refused at the plus sign.
    const char* const text = line.Buffer();
    const int length = line.Length();
    int p = line.Pos();
    if (p >= length || text[p] != '[')
        return false;
    ++p;
    while (p < length && IsBlank (text[p]))
        ++p;
    const bool negative = p < length && text[p] == '-';
    if (p < length && (negative || text[p] == '+'))
        ++p;

    double v = 0.0;
    int used = 0;
    if (! ReadShortDecimal (text + p, text + length, v, used))
        return false;
    p += used;
    while (p < length && IsBlank (text[p]))
        ++p;
    if (p >= length || text[p] != ']')
        return false;

    value = negative ? -v : v;
    line.SetPos (p + 1);
    return true;
}

// Collects the bracketed values of a call line. A comment in parentheses is passed over, one begun
// by / or ; ends the list, and reading stops after 31 values. On failure the vector may hold the
// values read so far, so it counts only when 0 is returned.
int CallFlowCls::ReadArguments (std::vector<double>& arguments)
{
    arguments.clear();

    for (;;)
    {
        skipBlanks();
        if (atEnd() || arguments.size() >= 31)
            return 0;

        const char c = peek();
        if (c == '(')
        {
            if (Reader.ReadComment (0) != 0)
                return fail ("ReadArguments");
            continue;
        }
        if (c == '/' || c == ';')
        {
            if (Reader.ReadComment (0) != 0)
                return fail ("ReadArguments");
            return 0;
        }
        if (c != '[')
        {
            const char text[2] = { c, 0 };
            return fail ("ReadArguments", "Unknown character '%s'", text);
        }

        double v = 0;
        if (! TakeBracketedNumber (Line, v) && Reader.ReadNumberValue (v, false, false) != 0)
            return fail ("ReadArguments");
        if (! Opts.AllowNonFinite && std::isnan (v))
            return fail ("ReadArguments", "Invalid number %s", "'NAN'");
        if (! Opts.AllowNonFinite && std::isinf (v))
            return fail ("ReadArguments", "Invalid number %s", "'INF'");
        arguments.push_back (v);
    }
}

//==============================================================================
SubsCls::Data* CallFlowCls::findGCodeSub (const std::string& key, const std::string& nameAsWritten, int number)
{
    // Loading a file for the first time can return a kindEmpty entry, so a non-null pointer alone
    // does not mean that it can be called.
    auto runnable = [] (SubsCls::Data* e) { return e != nullptr && e->IsRunnable() ? e : nullptr; };

    SubsCls::Data* entry = nullptr;
    // From 1000 up the numbered file goes first. Then come the key and the name as written; both
    // fold to one registry key and differ only in the file name searched. Built-in text is last,
    // so a usable file takes its place.
    if (number >= 1000)
        entry = runnable (Subs->FindOrLoadNumbered (number, L".gcode"));
    if (entry == nullptr)
        entry = runnable (Subs->FindOrLoad (key, L".gcode", {}));
    if (entry == nullptr)
        entry = runnable (Subs->FindOrLoad (nameAsWritten, L".gcode", {}));
    if (entry == nullptr && number > 0)
        entry = runnable (LoadBuiltInSub (number));
    return entry;
}

// Starts a call: finds the entry if none is given, pushes its block and frame, saves the caller's
// modes where needed and fills the new locals. Blk.CallKind must be set beforehand, as it picks
// the search and is stored in the block that ExecEnd_Exec checks. No line of the called text runs
// here; 0 means the frame is ready.
int CallFlowCls::ExecCall (const std::string& key, const std::string& nameAsWritten, int number, int repetitions,
                           const std::vector<double>* arguments, bool letterNames, SubsCls::Data* entry, int dataParam)
{
    if (Calls.GetCount() > maxCallFrames)
        return fail ("ExecCall", "O-word 'call' has too many levels ('%s')", key.c_str());
    if (Subs == nullptr)
        return fail ("ExecCall", "Unexpected");

    ContextCls::Data* caller = Calls.GetCurrent();
    const int kind = Blk.CallKind;

    if (entry == nullptr)
    {
        auto runnable = [] (SubsCls::Data* e) { return e != nullptr && e->IsRunnable() ? e : nullptr; };

        switch (kind)
        {
            case OWordBlockStack::codeExec:
            {
                Flow.StopSkipping();
                LineListCls* mainLines = Run.MainLines;
                const std::wstring folder = mainLines != nullptr ? folderOf (mainLines->GetFileName()) : std::wstring();
                entry = runnable (Subs->FindOrLoad (key, {}, folder));
                if (entry == nullptr)
                    entry = findGCodeSub (key, nameAsWritten, number);
                if (entry != nullptr)
                    entry->CallMode = SubsCls::callExec;
                break;
            }

            case OWordBlockStack::codeMacro:
            {
                Flow.StopSkipping();
                // A label of the main program wins over a file of that name, so M98 P100 goes to
                // the label O100 when one is registered.
                entry = Subs->Find (key, SubsCls::kindLabel);
                if (entry == nullptr)
                    entry = findGCodeSub (key, nameAsWritten, number);
                if (entry != nullptr)
                    entry->CallMode = SubsCls::callMacro;
                break;
            }

            case OWordBlockStack::codeData:
            {
                Flow.StopSkipping();
                entry = Subs->Find (key, SubsCls::kindLabel);
                if (entry == nullptr)
                    entry = runnable (Subs->FindOrLoad (key, L".data", {}));
                if (entry == nullptr)
                    entry = runnable (Subs->FindOrLoad (nameAsWritten, L".data", {}));
                if (entry != nullptr)
                {
                    entry->CallMode = SubsCls::callData;
                    entry->DataParam = dataParam;
                }
                break;
            }

            case OWordBlockStack::codeCall:
            default:
            {
                // The called lines are skipped up to the O<name> sub line.
                Flow.SkipTo (key);
                // The nearest definition wins: a sub local to the calling file, then one of the
                // main program, then a .sub file.
                entry = caller->Subs.Find (key, SubsCls::kindLocalSub);
                if (entry == nullptr)
                    entry = Subs->Find (key, SubsCls::kindProgramSub);
                if (entry == nullptr)
                    entry = runnable (Subs->FindOrLoad (key, L".sub", {}));
                if (entry == nullptr)
                    entry = runnable (Subs->FindOrLoad (nameAsWritten, L".sub", {}));
                if (entry != nullptr)
                    entry->CallMode = SubsCls::callOWord;
                break;
            }
        }

        if (entry == nullptr)
        {
            // A file that was found but is empty or unreadable is named as such,
            // rather than run with no lines (which would rerun the main program).
            const SubsCls::Data* known = Subs->Lookup (key);
            if (known == nullptr)
                known = Subs->Lookup (SubsCls::MakeKey (nameAsWritten));
            Flow.StopSkipping();
            if (known != nullptr && known->Kind == SubsCls::kindEmpty)
                return fail ("ExecCall", "Subprocedure '%s' is empty or can not be read", nameAsWritten.c_str());
            return fail ("ExecCall", "Subprocedure '%s' does not exists", nameAsWritten.c_str());
        }
    }
    else if (! entry->IsRunnable())
    {
        return fail ("ExecCall", "Subprocedure '%s' is empty or can not be read", nameAsWritten.c_str());
    }

    // Block and frame are pushed as a pair, and endCall pops them as a pair. The checks that can
    // refuse the call come before this point, so a refusal leaves both stacks as they were.
    OWordBlockStack::Block& block = BlockStack.Push (key, kind, entry->StartLine);
    if (repetitions > 0)
        block.Remaining = repetitions - 1;
    block.EndsProgram = entry->EndProgramWhenDone;

    ContextCls::Data* frame = Calls.Push (key, entry, entry->Lines, entry->StartLine);

    // Local subs of the caller stay callable below.
    caller->Subs.ForEach ([frame] (const std::string&, const SubsCls::Data& sub)
    {
        // Such an entry takes over the pointer to the lines, not a copy of them, so the list must
        // outlive the new frame.
        if (sub.Kind == SubsCls::kindLocalSub)
            frame->Subs.Add (sub.Name, SubsCls::kindLocalSub, sub.Lines, sub.StartLine);
    });

    // A macro (G65) or a user M-code leaves the caller's modes as they were: the
    // frame keeps the state (without the parameters) and restores it through
    // the restore setters at the return, like M73.
    const bool macro = (kind == OWordBlockStack::codeMacro && arguments != nullptr)
                       || entry->CallMode == SubsCls::callUserM;
    ModalStateCls* state = Run.State;
    // M98 shares codeMacro with G65 but passes no argument list, so no state is saved for it and
    // its mode changes carry over to the caller unless the subprogram uses M73.
    if (macro && state != nullptr)
    {
        frame->SavedState = std::make_unique<ModalStateCls>();
        frame->SavedState->CopyFrom (state, false);
        frame->SavedState->valid = true;
        frame->RestoreOnReturn = true;
    }

    Corvantix::NameValueCls& locals = frame->Locals;

    if (kind == OWordBlockStack::codeData)
    {
        // The arguments of a data call go into the entry instead of the locals, because endCall
        // needs them at the return. While InDataCall is set, ProcessLine refuses G65, M98 and the
        // M codes from the toolChange group on.
        Run.InDataCall = true;
        if (arguments != nullptr)
            entry->PositionalDefaults = *arguments;
    }
    else if (arguments != nullptr)
    {
        // Index 0 becomes number 1. A value that is not finite is written by number but gets no
        // name: G65 P9010 A1.5 X20 sets 1 and avalue to 1.5, 24 and xvalue to 20, and leaves 2 as
        // NaN without a bvalue.
        for (size_t i = 0; i < arguments->size(); ++i)
        {
            const double v = (*arguments)[i];
            locals.SetValueOfNumber ((int32_t) i + 1, true, true, v, -1, 0, 0, 0);
            if (letterNames && std::isfinite (v) && i <= 25)
                locals.SetValueByKey (argumentName (i), true, true, v, -1, 0, 0, 0);
        }
    }
    else
    {
        // With no argument list the defaults kept in the entry fill the locals; a user M-code gets
        // its words this way from processUserMCodes. Values that are not finite are left out
        // altogether here.
        for (size_t j = 0; j < entry->PositionalDefaults.size(); ++j)
            if (std::isfinite (entry->PositionalDefaults[j]))
                locals.SetValueOfNumber ((int32_t) j + 1, true, true, entry->PositionalDefaults[j], -1, 0, 0, 0);
        for (const auto& d : entry->NamedDefaults)
            locals.SetValue (d.first, true, true, d.second, -1, 0, 0, 0);
    }

    return 0;
}

//==============================================================================
int CallFlowCls::ExecEnd_Exec (const std::string& name, bool bySubEnd)
{
    // The first frame is the main program, which has no caller to return to.
    if (Calls.GetCount() <= 1)
        return fail ("ExecEnd_Exec", "Unexpected");

    ContextCls::Data* frame = Calls.GetCurrent();
    OWordBlockStack::Block* block = BlockStack.Top();

    if (bySubEnd)
    {
        // An endsub must meet the block of its own O-word call on top; a block still open inside
        // the sub makes it fail rather than being dropped.
        if (block == nullptr || block->Kind != OWordBlockStack::codeCall || block->Name != name)
            return fail ("ExecEnd_Exec", "Unexpected O-word '%s' ('%s')", "endsub", name.c_str());
    }
    else
    {
        if (block == nullptr || (block->Kind != OWordBlockStack::codeMacro && block->Kind != OWordBlockStack::codeExec))
        {
            // M99 may stand inside blocks that are still open. The call's own block is looked up
            // by the frame's name and its kind is checked before the blocks above it are dropped,
            // so a failure leaves the stack whole.
            OWordBlockStack::Block* named = BlockStack.FindByName (frame->Name);
            if (named == nullptr || named->Kind < OWordBlockStack::codeMacro || named->Kind > OWordBlockStack::codeData)
                return fail ("ExecEnd_Exec", "Unexpected O-word '%s' ('%s')", "M99", frame->Name.c_str());
            while (BlockStack.Top() != named)
                BlockStack.Pop();
            block = named;
        }
    }

    // Repetitions of M98 and G65 (L): back to the line after the call's start.
    bool repeat = false;
    // L counts the runs in total. With L3 Remaining starts at 2: two returns count it down and go
    // back, the third ends the call. Once Count has reached a LoopLimit above 0, the repeats still
    // due are dropped and the cutoff is counted.
    if (block->Remaining >= 1)
    {
        if (Opts.LoopLimit <= 0 || block->Count < Opts.LoopLimit)
        {
            --block->Remaining;
            ++block->Count;
            // Only the line goes back; frame, block and locals stay, so a repeat starts with the
            // values the previous run left in them.
            frame->Line = block->Line;
            repeat = true;
        }
        else
        {
            Progress.CountLimitCutoff();
        }
    }

    // M73's state comes back: the line parser sets its modes before the
    // return goes on (ContinueAfterModalSet).
    if (frame->RestoreOnReturn)
    {
        if (! frame->HasSavedState())
            return fail ("ExecEnd_Exec", "Modal state can not be restored");
        Run.ModalSetRequest = frame->SavedState.get();
        // The return stops halfway here. Frame and block stay pushed, since the saved state lives
        // in the frame, and AfterModalSet tells ContinueAfterModalSet whether a repeat or the end
        // of the call comes next.
        Run.AfterModalSet = repeat ? AfterSet::repeatCall : AfterSet::endCall;
        return 0;
    }
    return repeat ? 0 : endCall();
}

// Takes up what ExecEnd_Exec or processModalStore left open once the requested modes have been
// set. A setResult other than 0 is reported under the method that asked for the setting.
int CallFlowCls::ContinueAfterModalSet (int setResult)
{
    const AfterSet after = Run.AfterModalSet;
    Run.AfterModalSet = AfterSet::none;
    if (after == AfterSet::modalStore)
    {
        if (setResult != 0)
            return fail ("ProcessLine");
        Run.QueueModalRestore (*Run.ModalStoreSaved);
        Run.ModalStoreSaved = nullptr;
        return finishLine();
    }

    if (setResult != 0)
        return fail ("ExecEnd_Exec");
    ContextCls::Data* frame = Calls.GetCurrent();
    SubsCls::Data* entry = frame->Entry;
    Run.QueueModalRestore (*frame->SavedState);
    frame->RestoreOnReturn = false;
    ModalStateCls* state = Run.State;
    // For a generated text the motion mode is copied straight into the state. endCall runs
    // afterwards and may replace it, so MotionOnReturn has the last word.
    if (entry != nullptr && entry->Kind == SubsCls::kindText && entry->CallMode == SubsCls::callGenerated && state != nullptr)
        state->motionMode = frame->SavedState->motionMode;
    return after == AfterSet::endCall ? endCall() : 0;
}

// Closes the current call: applies what the entry asks for at its return, pops block and frame,
// then deletes a temporary entry. The order matters, because the entry is still read at the start,
// and the frame that points to it must be gone before it is deleted.
int CallFlowCls::endCall()
{
    SubsCls::Data* entry = Calls.GetCurrent()->Entry;
    const OWordBlockStack::Block* block = BlockStack.Top();

    if (entry != nullptr)
    {
        if (entry->ClearStartOnReturn)
            Reader.SetTextState (LineReaderCls::textBeforeStart);
        ModalStateCls* state = Run.State;
        if (entry->MotionOnReturn >= 0 && state != nullptr)
            state->motionMode = entry->MotionOnReturn;

        // The arguments that ExecCall left in PositionalDefaults are handed on together with the G
        // code in DataParam; a DataParam of 0 or less injects nothing.
        if (block->Kind == OWordBlockStack::codeData && entry->CallMode == SubsCls::callData && entry->DataParam > 0)
            Run.InjectDataBlock (entry->DataParam, entry->PositionalDefaults);
    }

    const bool temporary = entry != nullptr && entry->Temporary;
    const std::string entryName = temporary ? entry->Name : std::string(); // only a temporary one is removed

    BlockStack.Pop();
    Calls.Pop();

    // Generated and event subroutines go once their call has returned, so that
    // a program with many cycles does not keep them all.
    if (temporary && Subs != nullptr && ! Subs->Remove (entryName))
        Subs->Remove (SubsCls::MakeKey (entryName));

    return 0;
}

//==============================================================================
SubsCls::Data* CallFlowCls::CreateSubFromText (const std::string& name, const std::string& text)
{
    return Subs != nullptr ? Subs->AddText (name, text) : nullptr;
}

// Numbers above 999 have no built-in text. A text that is found is registered as o plus the
// number, so the next search for that key meets it in the registry and does not ask Scripts again.
SubsCls::Data* CallFlowCls::LoadBuiltInSub (int number)
{
    if (number > 999 || Scripts == nullptr)
        return nullptr;
    const std::string text = Scripts->GetSubroutineScript (number);
    if (text.empty())
        return nullptr;
    return CreateSubFromText ("o" + std::to_string (number), text);
}

//==============================================================================
int CallFlowCls::processUserMCodes (bool& queued)
{
    // Works through the M groups from toolChange on. A code with a file or script is taken out of
    // the block and queued as a call of the frame; one without stays in the block for its built-in
    // function. The result is 0 in every case, and queued tells whether a call is waiting.
    queued = false;
    ContextCls::Data* frame = Calls.GetCurrent();

    for (int g = MGroup::toolChange; g < LineParseTypes::mGroupCount; ++g)
    {
        const int f = Blk.M[g];
        if (f < 0)
            continue;

        const std::string name = "m" + std::to_string (f);
        const SubsCls::Data* known = Subs->Lookup (name);
        if (known != nullptr && (known->Kind == SubsCls::kindMissing || known->Kind == SubsCls::kindEmpty))
            continue;

        SubsCls::Data* entry = nullptr;
        if (known == nullptr)
        {
            const std::string padded = "m0" + std::to_string (f);
            // For M6 the names tried are m6, m06, M6 and M06, each with .gcode; from 10 up the
            // padded forms are left out. An empty file returns a kindEmpty entry, which ends the
            // tries and is skipped below.
            entry = Subs->FindOrLoad (name, L".gcode", {});
            if (entry == nullptr && f <= 9)
                entry = Subs->FindOrLoad (padded, L".gcode", {});
            if (entry == nullptr)
                entry = Subs->FindOrLoad ("M" + std::to_string (f), L".gcode", {});
            if (entry == nullptr && f <= 9)
                entry = Subs->FindOrLoad ("M0" + std::to_string (f), L".gcode", {});

            if (entry == nullptr)
            {
                // Known to be missing: later lines look no further.
                if (Subs->Lookup (name) == nullptr)
                    Subs->Add (name, SubsCls::kindMissing, nullptr, 0);
                if (f <= 9 && Subs->Lookup (padded) == nullptr)
                    Subs->Add (padded, SubsCls::kindMissing, nullptr, 0);
                // The kindMissing entry just added does not stand in the way: AddText removes it
                // before it registers the script under the same key.
                const std::string script = Scripts != nullptr ? Scripts->GetMCodeScript (f) : std::string();
                if (! script.empty())
                    entry = CreateSubFromText (name, script);
            }
        }
        else
        {
            entry = const_cast<SubsCls::Data*> (known);
        }

        if (entry == nullptr || ! entry->IsRunnable())
            continue;

        entry->DataParam = f;
        entry->CallMode = SubsCls::callUserM;

        // Inside its own file the code means the built-in function.
        if (Calls.FindByName (SubsCls::MakeKey (entry->Name)) != nullptr)
            continue;

        // The entry is shared by the calls of this code, so words from an earlier line must go;
        // otherwise a P given once would come back on a line without P.
        entry->PositionalDefaults.clear();
        entry->NamedDefaults.clear();

        if (f < 100)
        {
            ModalStateCls* state = Run.State;
            if (f == MCode::M6 && state != nullptr)
            {
                // The first comment of an M6 block, with its placeholders expanded, becomes the
                // tool change name; without a comment the name is empty.
                std::string comment = Blk.Comments.GetCount() > 0 ? Blk.Comments.GetAt (0) : std::string();
                state->ExpandPlaceholders (comment);
                state->toolChangeName = comment;
            }

            const MCodeRow* row = FindMCodeRow (f);
            if (row == nullptr)
            {
                const std::pair<LineParseTypes::Word, const char*> pqr[] = { { LineParseTypes::wP, "pvalue" }, { LineParseTypes::wQ, "qvalue" },
                                                                          { LineParseTypes::wR, "rvalue" } };
                for (const auto& w : pqr)
                {
                    if (Blk.Words[w.first].present)
                    {
                        entry->NamedDefaults[w.second] = Blk.Words[w.first].value;
                        clearWord (w.first);
                    }
                }
            }
            else
            {
                using P = LineParseTypes;
                const std::pair<char, P::Word> letters[] = { { 'D', P::wD }, { 'E', P::wE }, { 'H', P::wH }, { 'L', P::wL },
                                                             { 'P', P::wP }, { 'Q', P::wQ }, { 'R', P::wR } };
                for (const auto& l : letters)
                {
                    // A word is passed on only if the table row allows its letter: with P allowed,
                    // P2 becomes pvalue 2. ClearWords gets the same list afterwards, so the values
                    // have to be read first.
                    if (std::strchr (row->allowed, l.first) != nullptr && Blk.Words[l.second].present)
                    {
                        std::string key = "?value";
                        key[0] = (char) (l.first - 'A' + 'a');
                        entry->NamedDefaults[key] = Blk.Words[l.second].value;
                    }
                }
                Run.ClearWords (row->allowed);
            }
        }
        else
        {
            // From M100 up the words follow the argument order of G65: P3 S255 fills indexes 15
            // and 18, which become numbers 16 and 19, and adds pvalue and svalue. Indexes without
            // a word hold NaN. All words are then cleared, so none of them reaches block
            // execution.
            entry->PositionalDefaults.resize (26);
            for (int i = 1; i <= 26; ++i)
            {
                const double v = GetArgumentWord (i);
                entry->PositionalDefaults[(size_t) i - 1] = v;
                if (std::isfinite (v))
                {
                    std::string key = "?value";
                    key[0] = argumentLetters[i - 1];
                    entry->NamedDefaults[key] = v;
                }
            }
            for (auto& w : Blk.Words)
                w = { false, 0.0 };
        }

        // Code and count go together: hasNoFlowCode and the M99 check rely on MCount matching the
        // codes left in the block.
        Blk.M[g] = -1;
        --Blk.MCount;
        frame->PendingCalls.push_back (entry);
        queued = true;
    }

    return 0;
}

// Carries out M70 to M73 on the state saved in the current frame. When the run feeds the machine
// and stands at main level, RootSavedState is kept in step as a second copy, and M72 falls back on
// it when the frame has no saved state.
int CallFlowCls::processModalStore (int code)
{
    ContextCls::Data* frame = Calls.GetCurrent();
    const bool mainLevel = Calls.GetCount() == 1;
    ModalStateCls* rootSaved = Run.RootSavedState;
    const bool root = Run.FeedsMachine() && rootSaved != nullptr && mainLevel;
    ModalStateCls* state = Run.State;

    auto store = [state] (ModalStateCls& target)
    {
        target.CopyFrom (state, false);
        target.valid = true;
    };

    switch (code)
    {
        case MCode::M70:
        case MCode::M73:
            if (frame->SavedState == nullptr)
                frame->SavedState = std::make_unique<ModalStateCls>();
            store (*frame->SavedState);
            // M73 asks for the restore at the return; M70 clears that flag, even one set by an
            // earlier M73 in the same frame.
            frame->RestoreOnReturn = code == MCode::M73;
            if (root)
                store (*rootSaved);
            break;

        case MCode::M71:
            if (frame->SavedState != nullptr)
                frame->SavedState->valid = false;
            frame->RestoreOnReturn = false;
            if (root)
                rootSaved->valid = false;
            break;

        case MCode::M72:
        {
            const ModalStateCls* saved = nullptr;
            if (frame->HasSavedState())
                saved = frame->SavedState.get();
            else if (root && rootSaved->valid)
                saved = rootSaved;

            if (saved == nullptr)
            {
                // With neither a machine to feed nor a PosSink, an M72 that finds no stored state
                // is passed over; otherwise it is an error.
                if (! Run.FeedsMachine() && Run.PosSink == nullptr)
                    break;
                return fail ("ProcessLine", "Modal state can not be restored");
            }
            // The line parser sets the modes, then the line goes on (ContinueAfterModalSet).
            Run.ModalSetRequest = saved;
            Run.ModalStoreSaved = saved;
            Run.AfterModalSet = AfterSet::modalStore;
            break;
        }

        default:
            break;
    }
    return 0;
}

// Handles the flow codes of one checked line in a fixed order: G65, the G6.2 data call, M98, M99,
// user M-codes, then M70 to M73. A line that starts or queues a call returns 0 without finishLine,
// so the step to the next line is not made here. The result is -1 when a live program ends or the
// restart limit is reached.
int CallFlowCls::ProcessLine()
{
    ModalStateCls* state = Run.State;
    if (state == nullptr || Subs == nullptr)
        return fail ("ProcessLine", "Unexpected");

    // Most lines carry no flow code at all: they only move on to the next line.
    if (hasNoFlowCode())
        return finishLine();

    using P = LineParseTypes;
    const double pWord = Blk.Words[P::wP].value;
    const double lWord = Blk.Words[P::wL].present ? Blk.Words[P::wL].value : 0.0;
    // The words as numbers are made by the calls that use them: most lines make none.

    // G65: a macro call with the block's words as arguments.
    if (Blk.G[GGroup::macroCall] == GCode::G65)
    {
        if (Run.InDataCall)
            return fail ("ProcessLine", "Command '%s' can not be used here", "MACRO");
        if (! Blk.Words[P::wP].present || pWord < 1)
            return fail ("ProcessLine", "Invalid number %s", "P");
        if (lWord < 0)
            return fail ("ProcessLine", "Invalid number %s", "L");

        // The values are read before the words are cleared below. P and L are letters like the
        // rest, so the macro also sees them as arguments 16 and 12.
        std::vector<double> arguments (26);
        for (int i = 1; i <= 26; ++i)
            arguments[(size_t) i - 1] = GetArgumentWord (i);
        Blk.G[GGroup::macroCall] = -1;
        for (auto& w : Blk.Words)
            w = { false, 0.0 };
        Blk.CallKind = OWordBlockStack::codeMacro;
        const int p = RoundInt32 (pWord);
        if (ExecCall ("o" + std::to_string (p), "O" + std::to_string (p), p, RoundInt32 (lWord), &arguments, true, nullptr, 0) != 0)
            return fail ("ProcessLine");
        return 0;
    }

    // G6.2 H1: a data call.
    if (Blk.G[GGroup::motion] == GCode::G6_2)
    {
        if (! Blk.Words[P::wH].present)
            return fail ("ProcessLine", "Command '%s' without required '%s' word", "G06.2", "H");
        // Only H1 starts a call; with another H value the block stays as it is and goes on to the
        // checks below.
        if (RoundInt32 (Blk.Words[P::wH].value) == 1)
        {
            if (pWord < 1)
                return fail ("ProcessLine", "Invalid number %s", "P");

            RunState::StartShapeCapture (*state, state->PositionToMM (Run.AxisWords (0.0)));

            std::vector<double> arguments (26);
            for (int i = 1; i <= 26; ++i)
                arguments[(size_t) i - 1] = GetArgumentWord (i);
            Blk.G[GGroup::motion] = -1;
            for (auto& w : Blk.Words)
                w = { false, 0.0 };
            Blk.CallKind = OWordBlockStack::codeData;
            const int p = RoundInt32 (pWord);
            // The number is 0 because a data call looks for neither numbered files nor built-in
            // text. G6_2 ends up in DataParam, where endCall picks it up.
            if (ExecCall ("o" + std::to_string (p), "O" + std::to_string (p), 0, 0, &arguments, false, nullptr, GCode::G6_2) != 0)
                return fail ("ProcessLine");
            return 0;
        }
    }

    // M98: a subprogram call.
    if (Blk.M[MGroup::flow] == MCode::M98)
    {
        if (Run.InDataCall)
            return fail ("ProcessLine", "Command '%s' can not be used here", "M98");
        if (pWord < 1)
            return fail ("ProcessLine", "Invalid number %s", "P");
        if (lWord < 0)
            return fail ("ProcessLine", "Invalid number %s", "L");
        clearWord (P::wP);
        clearWord (P::wL);
        Blk.CallKind = OWordBlockStack::codeMacro;
        const int p = RoundInt32 (pWord);
        if (ExecCall ("o" + std::to_string (p), "O" + std::to_string (p), p, RoundInt32 (lWord), nullptr, false, nullptr, 0) != 0)
            return fail ("ProcessLine");
        return 0;
    }

    // M99: the end of a call, or the restart of the main program.
    if (Blk.M[MGroup::flow] == MCode::M99)
    {
        if (Calls.GetCount() == 1)
        {
            BlockStack.Clear();
            if (Opts.LoopLimit != 0 && Progress.GetRestartCount() >= Opts.LoopLimit)
            {
                Progress.CountLimitCutoff();
                return -1;
            }
            Progress.CountRestart();
            Reader.SetTextState (LineReaderCls::textBeforeStart);
            Calls.GetFirst()->Line = 0;
            return 0;
        }

        bool others = Blk.MCount > 1;
        for (int g = 0; g < P::gGroupCount; ++g)
            others = others || Blk.G[g] >= 0;
        for (const auto& w : Blk.Words)
            others = others || w.present;
        if (others)
            return fail ("ProcessLine", "Command '%s' can not use other words", "M");

        EndCallAsReturn();
        return 0;
    }

    // User M-codes: files or built-in scripts that replace an M code.
    if (Blk.MCount > 0 && Calls.GetCurrent()->PendingCalls.empty())
    {
        bool any = false;
        // Codes in groups before toolChange are not offered to files or scripts. From that group
        // on, a data call refuses the code even if no file replaces it.
        for (int g = MGroup::toolChange; g < P::mGroupCount; ++g)
            any = any || Blk.M[g] >= 0;
        if (any && Run.InDataCall)
            return fail ("ProcessLine", "Command '%s' can not be used here", "M");

        bool queued = false;
        if (any && processUserMCodes (queued) != 0)
            return fail ("ProcessLine");
        if (queued)
            return 0;
    }
    else if (! Calls.GetCurrent()->PendingCalls.empty())
    {
        return 0;
    }

    // M70 to M73: modal-state store, invalidate, restore.
    if (Blk.M[MGroup::modalStore] >= MCode::M70 && Blk.M[MGroup::modalStore] <= MCode::M73)
    {
        const int code = Blk.M[MGroup::modalStore];
        Blk.M[MGroup::modalStore] = -1;
        --Blk.MCount;
        if (processModalStore (code) != 0)
            return 1;
        // M72 has asked for modes to be set. ContinueAfterModalSet calls finishLine for it later,
        // and calling it here as well would skip a line.
        if (Run.AfterModalSet != AfterSet::none)
            return 0;
    }
    return finishLine();
}

bool CallFlowCls::hasNoFlowCode() const
{
    // Every code ProcessLine acts on is an M code (counted in MCount) but
    // G65 and G6.2; a call queued for the frame runs before the next line.
    return Blk.MCount == 0 && Blk.G[GGroup::macroCall] != GCode::G65 && Blk.G[GGroup::motion] != GCode::G6_2
           && Calls.GetCurrent()->PendingCalls.empty();
}

int CallFlowCls::finishLine()
{
    // M2 and M30 end the program once the run is live; the run-up passes over them.
    if (Blk.M[MGroup::flow] == MCode::M2 || Blk.M[MGroup::flow] == MCode::M30)
    {
        // The code goes in both cases. During the run-up the frame then moves on as after an
        // ordinary line, while a live run stops with EndRequested set and the frame's line
        // unchanged.
        Blk.M[MGroup::flow] = -1;
        --Blk.MCount;
        if (Run.Live)
        {
            Blk.EndRequested = true;
            return -1;
        }
    }

    Calls.NextLine();
    return 0;
}

} // namespace Interpreter
