/*
 * Turns a line of request text into a call of an in-process API function and a written reply. The
 * constructor fills one list of verbs group by group, and Get builds that single table on its
 * first call. A request is served by Find, which picks the verb, then ArgumentOf, which cuts off
 * the verb's name, then the verb's action, which parses the argument and answers through Reply.
 * IsImmediate searches the same list for the verbs that may run ahead of a waiting request.
 * Arguments that fail to parse are answered with false or "<empty>" and the API function is not
 * called.
 */
#include "commands/remote/TextCommandTable.h"
#include "core/TextEncoding.h"

#include "commands/api/ApiContext.h"
#include "commands/api/ApiOperations.h"
#include "commands/remote/NamedPipeReaderCls.h"
#include "core/NumberUtils.h"

#include <limits>

namespace
{
using Reply = TextCommandTable::Reply;

constexpr const char* emptyReply = "<empty>";
// The position of a letter is its axis index, x = 0 to w = 8. Both the labels of the position
// block and the last letter of the single-axis verbs come from here, so a reordering would change
// both.
constexpr const char* axisLetters = "xyzabcuvw";

std::wstring wide (const juce::String& text) { return text.toWideCharPointer(); }

bool parseInt (const juce::String& text, int& value) { return Corvantix::ParseIntW (wide (text), value); }

bool parseNumber (const juce::String& text, double& value) { return Corvantix::ParseDoubleW (wide (text), value); }

// Pieces at every separator; quotes do not protect it and empty pieces count.
juce::StringArray piecesOf (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    int start = 0;
    // The loop runs one step past the last character so that the final piece is added too. For
    // "a|b", i = 1 adds "a" and i = 3 adds "b"; an empty text gives one empty piece, so the result
    // has at least one entry.
    for (int i = 0; i <= text.length(); ++i)
    {
        if (i == text.length() || text[i] == separator)
        {
            pieces.add (text.substring (start, i));
            start = i + 1;
        }
    }
    return pieces;
}

using Position9 = int (*) (double*, double*, double*, double*, double*, double*, double*, double*, double*);

// Answers nine lines, one per axis, in a single reply. When get returns 0 the lines keep their
// labels and carry NAN, so a client can read both cases in the same way.
void positionBlock (const Reply& reply, Position9 get)
{
    double v[9] = {};
    if (get (&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]) == 0)
    {
        reply.Text ("X: NAN\nY: NAN\nZ: NAN\nA: NAN\nB: NAN\nC: NAN\nU: NAN\nV: NAN\nW: NAN");
        return;
    }
    std::string text;
    for (int i = 0; i < 9; ++i)
    {
        // The line break goes before each line except the first, so the text does not end with
        // one.
        if (i > 0)
            text += "\n";
        text += static_cast<char> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (axisLetters[i])));
        text += ": " + ApiContext::FormatFixed (v[i]);
    }
    reply.Text (text);
}

void paramVerb (const Reply& reply, const juce::String& argument)
{
    // The number of pieces selects the operation: "name" reads the parameter, "name=2.5" sets it,
    // and "a=b=c" gives three pieces and is answered with NaN. The name is trimmed, so "name =
    // 2.5" addresses the same parameter.
    const auto pieces = piecesOf (argument, '=');
    const auto name = pieces.isEmpty() ? juce::String() : pieces[0].trim();
    if (name.isEmpty() || pieces.size() > 2)
        return reply.NaN();
    if (pieces.size() == 1)
        return reply.Double (API_GetParamW (name.toWideCharPointer()));
    const double value = pieces[1].getDoubleValue();
    // Success is exactly 1 here, not just non-zero as in the other verbs. The reply repeats the
    // number that was passed in; it is not read back from the parameter.
    if (API_SetParamW (name.toWideCharPointer(), value) == 1)
        return reply.Double (value);
    reply.NaN();
}
} // namespace

//==============================================================================
void Reply::Bool (bool value) const { out.WriteBool (value, pipe, timeoutMs); }
void Reply::Int (int value) const { out.WriteInt (value, pipe, timeoutMs); }
void Reply::Hex (uint32_t value) const { out.WriteHex (value, pipe, timeoutMs); }
void Reply::Double (double value) const { out.WriteDouble (value, pipe, timeoutMs); }
void Reply::NaN() const { out.WriteNaN (pipe, timeoutMs); }
// The text is an argument of the format, never the format itself, so a reply such as "50%" is not
// read as a format specification.
void Reply::Text (const std::string& text) const { out.WriteText (pipe, timeoutMs, "%s", text.c_str()); }

void Reply::TextOrEmpty (const char* text) const
{
    Text (text != nullptr && text[0] != 0 ? text : emptyReply);
}

void Reply::OwnedText (char* text) const
{
    // The text must be written before it is freed, because the writer still reads from this
    // buffer. Use this only for results that the API hands over to the caller; pointers the API
    // keeps go through StaticText.
    TextOrEmpty (text);
    API_FreeString (text);
}

void Reply::StaticText (const char* text) const
{
    Text (text != nullptr ? text : emptyReply);
}

//==============================================================================
const TextCommandTable& TextCommandTable::Get()
{
    // A function-local static is built once even when several threads make the first call
    // together. Afterwards only const access is given out, so lookups need no lock.
    static const TextCommandTable table;
    return table;
}

TextCommandTable::TextCommandTable()
{
    addIdentity();
    addWindowAndMessages();
    addStates();
    addMachineCommands();
    addCommands();
    addPrograms();
    addMachineInfo();
    addBitSets();
}

void TextCommandTable::addExact (const std::string& name, Action action, bool safety)
{
    // The values follow the member order of Verb: name, prefix, safety, immediate, action. The
    // immediate flag starts as false and is set later, in addMachineCommands.
    verbs.push_back ({ name, false, safety, false, std::move (action) });
}

void TextCommandTable::addPrefix (const std::string& name, Action action, bool safety)
{
    verbs.push_back ({ name, true, safety, false, std::move (action) });
}

const TextCommandTable::Verb* TextCommandTable::Find (const juce::String& text) const
{
    // The comparison is case-sensitive and works on UTF-8 bytes. A text shorter than a prefix verb
    // does not match it, since compare then sees fewer characters than the name has. The returned
    // pointer refers to an element of the list, which stays in place because nothing is added
    // after construction.
    const auto utf8 = text.toStdString();
    for (const auto& verb : verbs)
    {
        if (verb.prefix ? utf8.compare (0, verb.name.size(), verb.name) == 0 : utf8 == verb.name)
            return &verb;
    }
    return nullptr;
}

bool TextCommandTable::IsImmediate (const std::string& line) const
{
    // The line must equal the name completely: "stop" is found, while "stop " with a trailing
    // blank is not.
    for (const auto& verb : verbs)
        if (verb.immediate && line == verb.name)
            return true;
    return false;
}

juce::String TextCommandTable::ArgumentOf (const Verb& verb, const juce::String& text)
{
    // The text must be one that Find matched to this verb, because substr throws when the text is
    // shorter than the name. The cut counts bytes, which fits since the name's size is in bytes
    // too.
    auto argument = Corvantix::ExternalUtf8ToJuceString (text.toStdString().substr (verb.name.size()));
    // Quotes are stripped from each end separately, without pairing them, and those inside stay.
    // The argument "say "hi"" therefore becomes say "hi, as both closing quotes go.
    while (argument.startsWithChar ('"'))
        argument = argument.substring (1);
    while (argument.endsWithChar ('"'))
        argument = argument.dropLastCharacters (1);
    return argument;
}

//==============================================================================
void TextCommandTable::addIdentity()
{
    // This action writes no reply.
    addExact ("exit", [] (const Reply&, const juce::String&) { API_Exit(); });
    addExact ("isrunning", [] (const Reply& r, const juce::String&) { r.Bool (API_IsRunning() != 0); });
    addExact ("version", [] (const Reply& r, const juce::String&) { r.StaticText (API_GetVersionString()); });
    addExact ("profname", [] (const Reply& r, const juce::String&) { r.StaticText (API_GetProfileNameString()); });
    addExact ("profpath", [] (const Reply& r, const juce::String&) { r.StaticText (API_GetProfilePathString()); });
    addExact ("description", [] (const Reply& r, const juce::String&) { r.StaticText (API_GetDescriptionString()); });
}

void TextCommandTable::addWindowAndMessages()
{
    addExact ("isvisible", [] (const Reply& r, const juce::String&) { r.Bool (API_IsVisible() != 0); });
    addExact ("show", [] (const Reply& r, const juce::String&) { r.Bool (API_Show() != 0); });
    addExact ("hide", [] (const Reply& r, const juce::String&) { r.Bool (API_Hide() != 0); });
    addPrefix ("setprogress ", [] (const Reply& r, const juce::String& a) {
        double value = 0.0;
        // The number is parsed first, so a malformed one answers false and leaves the progress as
        // it was.
        r.Bool (Corvantix::ParseDoubleStrict (a, value) && API_SetProgress (value) != 0);
    });
    addPrefix ("setstatus ", [] (const Reply& r, const juce::String& a) { r.Bool (API_SetStatusW (a.toWideCharPointer()) != 0); });
    addPrefix ("msg ", [] (const Reply& r, const juce::String& a) { r.Bool (INT_MsgAsyncW (a.toWideCharPointer()) != 0); });
    addPrefix ("print ", [] (const Reply& r, const juce::String& a) { r.Bool (API_PrintW (a.toWideCharPointer()) != 0); });
    // Serves both reading and setting, depending on whether the argument contains an equals sign.
    addPrefix ("param ", paramVerb);
    addPrefix ("evaluate ", [] (const Reply& r, const juce::String& a) { r.Double (API_EvaluateW (a.toWideCharPointer())); });
}

void TextCommandTable::addStates()
{
    const std::pair<const char*, int (*)()> queries[] = {
        { "isuiready", API_IsUIReady }, { "iscontrollerready", API_IsControllerReady },
        { "iscontrollerrunning", API_IsControllerRunning }, { "isprogramloaded", API_IsProgramLoaded },
        { "isidle", API_IsIdle }, { "isestop", API_IsEStop }, { "isstop", API_IsStop },
        { "ispause", API_IsPause }, { "isprog", API_IsProg }, { "iscmd", API_IsCmd }, { "isjog", API_IsJog },
        { "isestopenabled", API_IsEStopEnabled }, { "isstopenabled", API_IsStopEnabled },
        { "ispauseenabled", API_IsPauseEnabled }, { "isstartenabled", API_IsStartEnabled },
        { "isoutputenabled", API_IsOutputEnabled }, { "iscodeenabled", API_IsCodeEnabled },
        { "iscodeexenabled", API_IsCodeExEnabled }, { "isopenenabled", API_IsOpenEnabled },
        { "iscloseenabled", API_IsCloseEnabled }, { "isinitialized", API_InfoIsInitialized },
        { "versionvalid", API_InfoIsVersionValid }, { "speed_ovrden", API_InfoSpeedOverrideEnabled },
        { "spindle_ovrden", API_InfoSpindleOverrideEnabled },
    };
    // The function pointer is copied into the action, because the array is local and gone by the
    // time the action runs. A capture by reference would dangle.
    for (const auto& [name, query] : queries)
        addExact (name, [query = query] (const Reply& r, const juce::String&) { r.Bool (query() != 0); });
}

void TextCommandTable::addMachineCommands()
{
    // The plain names of emergency stop and pause toggle, while the _enable and _disable forms
    // pass a fixed 1 or 0, so repeating them asks for the same state again.
    const std::pair<const char*, int (*)()> actions[] = {
        { "estop", API_EStopToggle },
        { "estop_enable", [] { return API_EStop (1); } },
        { "estop_disable", [] { return API_EStop (0); } },
        { "stop", API_Stop },
        { "pause", API_PauseToggle },
        { "pause_enable", [] { return API_Pause (1); } },
        { "pause_disable", [] { return API_Pause (0); } },
        { "start", API_Start },
    };
    for (const auto& [name, action] : actions)
    {
        addExact (name, [action = action] (const Reply& r, const juce::String&) { r.Bool (action() != 0); }, true);
        // Must directly follow addExact, since it changes the entry just appended. Every verb of
        // this list becomes immediate except "start", which takes its turn behind a waiting
        // request.
        verbs.back().immediate = verbs.back().name != "start";
    }
    addExact ("open", [] (const Reply& r, const juce::String&) { r.Bool (API_Open() != 0); });
    addExact ("close", [] (const Reply& r, const juce::String&) { r.Bool (API_Close() != 0); });
}

void TextCommandTable::addCommands()
{
    // Registered as a prefix without a blank, so text after the name is accepted and ignored.
    addPrefix ("getcmdcount", [] (const Reply& r, const juce::String&) { r.Int (API_GetCmdCount()); });
    addPrefix ("getcmdid ", [] (const Reply& r, const juce::String& a) { r.Int (API_GetCmdIdW (a.toWideCharPointer())); });
    // The blank at the end of "getcmdid " keeps it from also matching "getcmdidmdi ". The cmdexec
    // verbs below are told apart in the same way.
    addPrefix ("getcmdidmdi ", [] (const Reply& r, const juce::String& a) { r.Int (API_GetCmdIdFromMdiW (a.toWideCharPointer())); });

    const std::pair<const char*, int (*) (int)> flags[] = { { "iscmdenabled ", API_IsCmdEnabled },
                                                            { "iscmdchecked ", API_IsCmdChecked } };
    for (const auto& [name, query] : flags)
        addPrefix (name, [query = query] (const Reply& r, const juce::String& a) {
            int id = 0;
            r.Bool (parseInt (a, id) && query (id) != 0);
        });

    const std::pair<const char*, char* (*) (int)> names[] = { { "getcmdname ", API_GetCmdName },
                                                              { "getcmddispname ", API_GetCmdDisplayName },
                                                              { "getcmddispnamepath ", API_GetCmdDisplayNameWithPath } };
    for (const auto& [name, query] : names)
        addPrefix (name, [query = query] (const Reply& r, const juce::String& a) {
            int id = 0;
            // An id that does not parse becomes a null text and is answered with "<empty>", the
            // same reply as for an empty name.
            r.OwnedText (parseInt (a, id) ? query (id) : nullptr);
        });

    addPrefix ("cmdexec ", [] (const Reply& r, const juce::String& a) {
        int id = 0;
        r.Bool (parseInt (a, id) && API_CmdExec (id) != 0);
    }, true);
    addPrefix ("cmdexecstr ", [] (const Reply& r, const juce::String& a) {
        const auto p = piecesOf (a, '|');
        int id = 0;
        // Needs exactly two pieces: "12|abc" runs command 12 with the text "abc". A further '|'
        // inside the text makes three pieces and is answered with false, even when it stands in
        // quotes.
        r.Bool (p.size() == 2 && parseInt (p[0], id) && API_CmdExecStrW (id, p[1].toWideCharPointer()) != 0);
    }, true);
    addPrefix ("cmdexecval ", [] (const Reply& r, const juce::String& a) {
        const auto p = piecesOf (a, '|');
        int id = 0;
        double value = 0.0;
        r.Bool (p.size() == 2 && parseInt (p[0], id) && parseNumber (p[1], value) && API_CmdExecVal (id, value) != 0);
    }, true);
    addPrefix ("cmdexecintval ", [] (const Reply& r, const juce::String& a) {
        const auto p = piecesOf (a, '|');
        int id = 0, index = 0;
        double value = 0.0;
        // The order is id, index, value: "5|2|1.5" calls command 5 with index 2 and value 1.5. The
        // checks run from left to right, so the command is executed only after all three have
        // parsed.
        r.Bool (p.size() == 3 && parseInt (p[0], id) && parseInt (p[1], index) && parseNumber (p[2], value)
                && API_CmdExecIntVal (id, index, value) != 0);
    }, true);
}

void TextCommandTable::addPrograms()
{
    const std::pair<const char*, int (*) (const wchar_t*)> loads[] = { { "openfile ", API_OpenFnW },
                                                                       { "opencode ", API_OpenCodeW } };
    for (const auto& [name, op] : loads)
        addPrefix (name, [op = op] (const Reply& r, const juce::String& a) { r.Bool (op (a.toWideCharPointer()) != 0); });

    // Kept apart from the loading and testing verbs because these two are registered with the
    // safety flag.
    const std::pair<const char*, int (*) (const wchar_t*)> starts[] = { { "startfile ", API_StartFnW },
                                                                        { "startcode ", API_StartCodeW } };
    for (const auto& [name, op] : starts)
        addPrefix (name, [op = op] (const Reply& r, const juce::String& a) { r.Bool (op (a.toWideCharPointer()) != 0); }, true);

    const std::pair<const char*, int (*) (const wchar_t*)> tests[] = { { "testfile ", API_TestFnW },
                                                                       { "testcode ", API_TestCodeW } };
    for (const auto& [name, op] : tests)
        addPrefix (name, [op = op] (const Reply& r, const juce::String& a) { r.Bool (op (a.toWideCharPointer()) != 0); });

    addExact ("filename", [] (const Reply& r, const juce::String&) { r.OwnedText (API_GetFn()); });
    addExact ("linecount", [] (const Reply& r, const juce::String&) { r.Int (API_GetLineCount()); });
    addPrefix ("line ", [] (const Reply& r, const juce::String& a) {
        int index = 0;
        r.OwnedText (parseInt (a, index) ? API_GetLine (index) : nullptr);
    });
    addExact ("linenum", [] (const Reply& r, const juce::String&) { r.Int (API_GetLineNum()); });
}

void TextCommandTable::addMachineInfo()
{
    addExact ("serial", [] (const Reply& r, const juce::String&) { r.Int (API_InfoSerial()); });
    addExact ("hwversion", [] (const Reply& r, const juce::String&) { r.Int (API_InfoHWVersion()); });
    addExact ("swversion", [] (const Reply& r, const juce::String&) { r.Int (API_InfoSWVersion()); });

    // Each row yields ten verbs: "poswork" answers the whole block, and "posworkx" to "posworkw"
    // answer one axis each. "posworku" does not collide with "posworkunits", since exact verbs
    // compare the full text.
    const struct { const char* verb; Position9 block; double (*axis) (unsigned); } positions[] = {
        { "poswork", API_InfoWorkPosition9, API_InfoWorkPosition },
        { "posmotor", API_InfoMotorPosition9, API_InfoMotorPosition },
        { "posworkunits", API_InfoWorkUnitsPosition9, API_InfoWorkUnitsPosition },
        { "posmotorunits", API_InfoMotorUnitsPosition9, API_InfoMotorUnitsPosition },
    };
    for (const auto& p : positions)
    {
        addExact (p.verb, [block = p.block] (const Reply& r, const juce::String&) { positionBlock (r, block); });
        for (unsigned axis = 0; axis < 9; ++axis)
            addExact (std::string (p.verb) + axisLetters[axis],
                      [get = p.axis, axis] (const Reply& r, const juce::String&) { r.Double (get (axis)); });
    }

    const std::pair<const char*, double (*)()> numbers[] = {
        { "speed", API_InfoSpeed }, { "accel", API_InfoAcceleration }, { "spindle", API_InfoSpindle },
        { "spindle_idx", API_InfoSpindleIdx }, { "spindle_enc", API_InfoSpindleEnc },
        { "spindle_set", API_InfoSpindleSet }, { "bufferutil", API_InfoBufferUtilization },
    };
    for (const auto& [name, query] : numbers)
        addExact (name, [query = query] (const Reply& r, const juce::String&) { r.Double (query()); });

    addExact ("jogpot", [] (const Reply& r, const juce::String&) { r.Int (API_InfoJogPot()); });
    addExact ("buffer", [] (const Reply& r, const juce::String&) { r.Int (API_InfoBufferAvailable()); });
    // Verb numbers start at 1 and API indexes at 0, so "outputfreq1" reads index 0. The duty and
    // aux verbs below count in the same way.
    for (int i = 0; i < 3; ++i)
        addExact ("outputfreq" + std::to_string (i + 1), [i] (const Reply& r, const juce::String&) { r.Double (API_InfoOutputFreq (i)); });
    for (int i = 0; i < 8; ++i)
        addExact ("outputduty" + std::to_string (i + 1), [i] (const Reply& r, const juce::String&) { r.Double (API_InfoOutputDuty (i)); });
    for (int i = 0; i < 4; ++i)
        addExact ("aux" + std::to_string (i + 1), [i] (const Reply& r, const juce::String&) { r.Int (API_InfoAux (i)); });
}

void TextCommandTable::addBitSets()
{
    const struct { const char* verb; uint32_t (*get)(); int bits; } sets[] = {
        { "input", API_InfoInput, 8 }, { "jog", API_InfoJog, 8 }, { "limit", API_InfoLimit, 9 }, { "output", API_InfoOutput, 8 },
    };
    const auto addBit = [this] (const std::string& verb, uint32_t (*get)(), int bit) {
        // The word is read anew for each request and reduced to 0 or 1. With a word of 4, bit 2
        // gives (4 >> 2) & 1 = 1 and bit 0 gives 0.
        addExact (verb, [get, bit] (const Reply& r, const juce::String&) { r.Int (static_cast<int> ((get() >> bit) & 1u)); });
    };
    for (const auto& s : sets)
    {
        addExact (std::string (s.verb) + "hex", [get = s.get] (const Reply& r, const juce::String&) { r.Hex (get()); });
        addExact (s.verb, [get = s.get] (const Reply& r, const juce::String&) { r.Int (static_cast<int> (get())); });
        // Numbered from 1 as well: "input3" reads bit 2. The limit word has nine such verbs, the
        // others eight, so bits of the jog word above bit 7 need the separate entries below.
        for (int bit = 0; bit < s.bits; ++bit)
            addBit (s.verb + std::to_string (bit + 1), s.get, bit);
    }
    // The second jog word's bits: "joga1" is bit 9 and "joga2" bit 8, as the controller reports them.
    addBit ("joga1", API_InfoJog, 9);
    addBit ("joga2", API_InfoJog, 8);
    addBit ("jogs", API_InfoJog, 10);
}
