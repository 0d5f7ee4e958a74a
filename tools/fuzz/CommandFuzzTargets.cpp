/*
 * Feeds arbitrary bytes to the text-command processor and to the C API inside one process that is
 * set up like the running system. CommandSession builds those surroundings and publishes its State
 * through a pointer that the targets read, so a session must exist before inputs are run and must
 * outlive them. Pipe takes the whole input as one request, while Api lets the first byte choose
 * the call and passes on the rest as text. Both targets are reached through one table, as a whole
 * or by name.
 */
#include "CommandFuzzTargets.h"

#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "commands/api/ApiContext.h"
#include "commands/api/CorvantixApi.h"
#include "commands/remote/NamedPipeReaderCls.h"
#include "commands/remote/TextCommandTable.h"
#include "core/TextEncoding.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace CorvantixFuzz
{

struct CommandSession::State
{
    juce::File profiles;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    // True when the global program had no evaluator and was lent the one above; the destructor
    // then takes back only what this session set.
    bool ownEvaluator = false;
    std::unique_ptr<GlobalCommandHost> host;
    std::unique_ptr<CommandsCls> commands;
    std::string replies;
};

namespace
{
    // Borrowed, not owned: set as the constructor's last step and cleared as the destructor's
    // first, so a target never meets a half-built session. It has room for one session at a time.
    CommandSession::State* session = nullptr;
}

CommandSession::CommandSession()
    : state (std::make_unique<State>())
{
    // The calling thread is the message thread (the first to ask for it).
    juce::MessageManager::getInstance();
    Interpreter::BuildCodeRowIndexes();

    // createTempFile only picks an unused name; the folder itself is made by the next call.
    state->profiles = juce::File::createTempFile ("profiles");
    state->profiles.createDirectory();
    MyGlobals.profilesFolder = state->profiles.getFullPathName() + juce::File::getSeparatorString();
    MyGlobals.profileName = "Fuzz";
    MyGlobals.ReadSettings(); // every setting at its default
    if (MyGlobals.program.GetExpressionEvaluator() == nullptr)
    {
        MyGlobals.program.SetExpressionEvaluator (&state->evaluator);
        state->ownEvaluator = true;
    }

    state->host = std::make_unique<GlobalCommandHost> (MyGlobals);
    state->commands = std::make_unique<CommandsCls> (*state->host, *state->host);
    // The host is needed to build the commands, and only then can it be given their pipe reader.
    // This makes the two refer to each other, so the link has to be undone by hand at the end.
    state->host->SetPipeServer (&state->commands->GetPipeReader());
    state->commands->InitCommands();
    // The reader now holds the address of a string inside State and must let go of it before State
    // is destroyed.
    state->commands->GetPipeReader().SetReplyCapture (&state->replies);
    MyApi.AttachCommands (state->commands.get(), state->host.get());
    MyGlobals.initialised.store (true);
    session = state.get();
}

// Takes things down against the order of building. The API was given raw pointers, so it is
// detached before the objects behind them go, and the commands are destroyed before the host they
// were built on.
CommandSession::~CommandSession()
{
    session = nullptr;
    MyGlobals.initialised.store (false);
    MyApi.AttachCommands (nullptr, nullptr);
    state->commands->GetPipeReader().SetReplyCapture (nullptr);
    state->commands->Shutdown();
    state->commands.reset();
    state->host->SetPipeServer (nullptr);
    state->host.reset();
    // The evaluator is part of State, so a pointer left in the global program would dangle.
    if (state->ownEvaluator)
        MyGlobals.program.SetExpressionEvaluator (nullptr);
    state->profiles.deleteRecursively();
}

const std::string& CommandSession::GetReplies() const noexcept
{
    return state->replies;
}

namespace
{
    /** The verbs the harness leaves out (see CommandFuzzTargets.h). */
    bool IsLeftOut (const std::string& verb)
    {
        // The match is exact, so a name must be spelled as in the command table, including the
        // trailing space: "open" has none, "openfile " has one.
        static const std::set<std::string> leftOut = {
            "exit", "msg ", "open", "openfile ", "opencode ", "startfile ", "startcode ", "testfile ",
            "testcode ", "start", "cmdexec ", "cmdexecstr ", "cmdexecval ", "cmdexecintval ",
        };
        return leftOut.count (verb) != 0;
    }

    int Pipe (const uint8_t* data, size_t size)
    {
        if (session == nullptr)
            return 0;
        const std::string request (reinterpret_cast<const char*> (data), size);
        const TextCommandTable& table = TextCommandTable::Get();
        // Called only to run its check on the raw bytes before decoding; the answer is not used.
        table.IsImmediate (request);
        const juce::String text = Corvantix::StdToJuceString (request);
        // A request whose verb is not in the table is still passed on, so the handling of unknown
        // commands is reached as well.
        if (const auto* verb = table.Find (text); verb != nullptr && IsLeftOut (verb->name))
            return 0;
        session->replies.clear();
        session->commands->ProcessTextCommand (text, true);
        return 0;
    }

    /** The rest of the input as UTF-32 text, four bytes a character. */
    std::wstring WideText (const uint8_t* data, size_t size)
    {
        std::wstring text;
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            // Copied because the address need not be aligned for a 32-bit read. A zero character
            // ends the text, and a tail of one to three bytes is ignored: 10 bytes give at most
            // two characters.
            uint32_t c;
            std::memcpy (&c, data + i, 4);
            if (c == 0)
                break;
            text.push_back ((wchar_t) c);
        }
        return text;
    }

    int Api (const uint8_t* data, size_t size)
    {
        if (session == nullptr || size == 0)
            return 0;
        const uint8_t function = data[0];
        const std::string text (reinterpret_cast<const char*> (data) + 1, size - 1);
        const char* t = text.c_str();   // ends at the first NUL, as a C caller's text
        const std::wstring wide = WideText (data + 1, size - 1);
        const wchar_t* w = wide.c_str();

        // Remainders 0 to 9 choose API calls and 10 to 15 go to the default branch: byte 25 gives
        // 9, the list with a wide line, and byte 43 gives 11, a text command.
        switch (function % 16)
        {
            case 0:  SetStatus (t); SetStatusW (w); break;
            case 1:  Print (t); PrintW (w); break;
            case 2:  GetParam (t); GetParamW (w); break;
            case 3:  SetParam (t, 1.5); SetParamW (w, -2.0); break;
            case 4:  Evaluate (t); break;
            case 5:  EvaluateW (w); break;
            case 6:  GetCmdId (t); GetCmdIdW (w); break;
            case 7:  GetCmdIdFromMdi (t); GetCmdIdFromMdiW (w); break;
            case 8:
            case 9:
            {
                // Lines into a list and back out, split at line feeds.
                // The caller's bytes go in as they are: the list checks them.
                void* list = LineListCreate();
                const std::string bytes (t);
                // Using <= keeps the empty last line: "a\n" adds "a" and then "". When no line
                // feed is left, find returns npos, min turns that into the size, and from passes
                // the end.
                for (size_t from = 0; from <= bytes.size();)
                {
                    const size_t end = std::min (bytes.find ('\n', from), bytes.size());
                    LineListAdd (list, bytes.substr (from, end - from).c_str());
                    from = end + 1;
                }
                if (function % 16 == 9)
                    LineListAddW (list, w);
                // At most 64 lines are read back, which bounds the work for an input full of line
                // feeds. Each string goes to the free function that matches its width.
                for (int i = 0, n = LineListCount (list); i < n && i < 64; ++i)
                {
                    FreeString (LineListGet (list, i));
                    FreeStringW (LineListGetW (list, i));
                }
                LineListFree (list);
                break;
            }
            default:
            {
                // The request's text through the same table as a pipe's.
                const juce::String request = Corvantix::ExternalUtf8ToJuceString (t);
                const auto* verb = TextCommandTable::Get().Find (request);
                session->replies.clear();
                if (verb == nullptr || ! IsLeftOut (verb->name))
                    session->commands->ProcessTextCommand (request, true);
                break;
            }
        }
        return 0;
    }

    // The count is taken from the array's size, so a new row here is enough to add a target.
    const Target targets[] = { { "pipe", &Pipe }, { "capi", &Api } };
}

const Target* GetCommandTargets (int& count) noexcept
{
    count = (int) (sizeof (targets) / sizeof (targets[0]));
    return targets;
}

// The comparison is exact and case-sensitive, and name must not be null. The result points into
// the static table and is not to be freed.
const Target* FindCommandTarget (const char* name) noexcept
{
    for (const auto& t : targets)
        if (std::strcmp (t.name, name) == 0)
            return &t;
    return nullptr;
}

} // namespace CorvantixFuzz
