#include "commands/CommandPublicName.h"

#include "commands/CommandInfo.h"

namespace
{
/** Characters a public name never holds (a file name must not either). */
constexpr const char* removedCharacters = "\\/:*?\"<>|[]()^#%&!@+={}'~";
}

juce::String GetCommandName (const juce::String& path)
{
    auto name = path.trimCharactersAtStart ("/")
                    .replaceCharacter ('/', '.')
                    .replaceCharacter (' ', '_');
    return name.removeCharacters (removedCharacters);
}

juce::String GetCommandName (const CommandInfo& command)
{
    return GetCommandName (command.path);
}
