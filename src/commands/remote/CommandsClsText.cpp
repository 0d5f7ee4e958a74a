// The text-command processor of the remote protocol and the command line.
#include "commands/CommandHost.h"
#include "commands/CommandsCls.h"
#include "commands/remote/TextCommandTable.h"

int CommandsCls::ProcessTextCommand (const juce::String& text, bool pipe)
{
    // Command-line options of the program are never commands.
    if (text.isEmpty() || text.startsWithChar ('/') || text.startsWithChar ('-')
        || text.startsWithIgnoreCase ("profile"))
        return 0;

    const TextCommandTable::Reply reply { pipeReader, pipe };
    const auto* verb = TextCommandTable::Get().Find (text);
    if (verb == nullptr)
    {
        reply.Text ("<unknown>");
        return 0;
    }
    if (verb->safety)
        host.LogLine ("Remote command: " + text.substring (0, 80));
    verb->action (reply, verb->prefix ? TextCommandTable::ArgumentOf (*verb, text) : juce::String());
    return 1;
}
