#pragma once

#include <juce_core/juce_core.h>

class CommandInfo;

/** The public name of a command, by which every lookup by name finds it and
    after which its script file is named: the menu path without its leading
    "/", with "/" turned into "." and blanks into "_", and without the
    characters \ / : * ? " < > | [ ] ( ) ^ # % & ! @ + = { } ' ~. So
    "View/Show/Show Grid" is "View.Show.Show_Grid" and "@@File" is "File". */
juce::String GetCommandName (const juce::String& path);
juce::String GetCommandName (const CommandInfo& command);
