#include "panels/SafetyKeys.h"

#include "commands/CommandsCls.h"
#include "text/KeyCodes.h"

int SafetyKeys::FindSafetyCommand (const CommandsCls& commands, const juce::KeyPress& key)
{
    // The same key code as the main window's shortcut lookup.
    const auto shortcut = KeyCodes::MakeShortcut (key.getKeyCode(), key.getModifiers().withoutMouseButtons().getRawFlags());
    const int id = commands.FindCommandByKey (shortcut);
    return id == emergencyStopCommand || id == stopCommand || id == pauseCommand ? id : 0;
}

bool SafetyKeys::Run (CommandsCls* commands, const juce::KeyPress& key)
{
    if (commands == nullptr)
        return false;
    const int id = FindSafetyCommand (*commands, key);
    if (id == 0)
        return false;
    commands->RunCommand (id, nullptr);
    return true;
}

bool SafetyKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Escape also closes the pop-up; any other safety key is used up here.
    return Run (table, key) && ! key.isKeyCode (juce::KeyPress::escapeKey);
}
