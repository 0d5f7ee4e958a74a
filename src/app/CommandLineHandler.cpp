/*
 * Sorts a command line by testing it in a fixed order: ignored, settings token, existing file,
 * plain text command. Process and ForForwarding both resolve paths through NamedFile, so a line
 * means the same file before and after it is handed over.
 */
#include "app/CommandLineHandler.h"

#include <juce_events/juce_events.h>

namespace
{
const juce::String settingsToken (".settings");
}

juce::File CommandLineHandler::NamedFile (const juce::String& text)
{
    if (text.indexOfIgnoreCase (settingsToken) >= 0 || ! (text.containsChar ('/') || text.containsChar ('\\')))
        return {};
    const auto path = text.trimCharactersAtStart (" \"").trimCharactersAtEnd (" \"");
    if (path.isEmpty())
        return {};
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String CommandLineHandler::ForForwarding (const juce::String& text)
{
    const juce::File file = NamedFile (text);
    return file.existsAsFile() ? file.getFullPathName() : text;
}

CommandLineHandler::Outcome CommandLineHandler::Process (const juce::String& text, juce::String& reply)
{
    if (target.IsStartedThroughApi() || text.isEmpty())
        return Outcome::ignored;

    // With "a.settings run" the token is at 1 and 9 long, so the command starts at 1 + 9 + 1 = 11
    // and is "run".
    const int at = text.indexOfIgnoreCase (settingsToken);
    if (at >= 0)
    {
        // The profile was chosen by the start-up; the token and one separator are skipped.
        reply = target.ProcessTextCommand (text.substring (at + settingsToken.length() + 1));
        return Outcome::textCommand;
    }

    const juce::File file = NamedFile (text);
    if (file.existsAsFile())
    {
        if (! target.MayOpenFile())
            return Outcome::fileRefused;
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && ! mm->isThisTheMessageThread())
        {
            // The lambda captures the target, not this, because the handler may be a temporary
            // that is gone when the call runs; the target must still exist then.
            auto* t = &target;
            juce::MessageManager::callAsync ([t, file] { t->OpenFile (file); });
        }
        else
            target.OpenFile (file);
        return Outcome::fileOpened;
    }
    reply = target.ProcessTextCommand (text);
    return Outcome::textCommand;
}
