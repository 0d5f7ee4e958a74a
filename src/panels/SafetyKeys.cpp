/*
 * Lets a pop-up run three commands from the keyboard. keyPressed first leaves editing keys to a
 * text field, then Run rules out the box's closing keys, looks the key up in the command table and
 * runs the command unless the key is repeating. Returning true consumes the key, false passes it
 * on.
 */
#include "panels/SafetyKeys.h"

#include "commands/CommandsCls.h"
#include "shell/keys/BoxKeys.h"
#include "shell/keys/HeldKeys.h"
#include "text/KeyCodes.h"

int SafetyKeys::FindSafetyCommand (const CommandsCls& commands, const juce::KeyPress& key)
{
    // The same key code as the main window's shortcut lookup.
    const auto shortcut = KeyCodes::MakeShortcut (key.getKeyCode(), key.getModifiers().withoutMouseButtons().getRawFlags());
    const int id = commands.FindCommandByKey (shortcut);
    // Keys bound to other commands give 0, so they do nothing through this listener.
    return id == emergencyStopCommand || id == stopCommand || id == pauseCommand ? id : 0;
}

bool SafetyKeys::Run (CommandsCls* commands, const juce::KeyPress& key)
{
    if (commands == nullptr || BoxKeys::IsBoxKey (key))
        return false;
    const int id = FindSafetyCommand (*commands, key);
    if (id == 0)
        return false;
    if (! HeldKeys::IsRepeat (key))
        commands->RunCommand (id, nullptr);
    // A repeat is consumed too, or a held key would go on to the next listener.
    return true;
}

bool SafetyKeys::IsTextEditingKey (const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();
    // Shift+A is text, while Ctrl+A and Alt+A are not and may be safety keys.
    if (c >= ' ' && ! key.getModifiers().isCtrlDown() && ! key.getModifiers().isAltDown())
        return true;
    // Only the key code is compared, so Ctrl+Left still belongs to the field.
    for (int code : { juce::KeyPress::backspaceKey, juce::KeyPress::deleteKey, juce::KeyPress::leftKey,
                      juce::KeyPress::rightKey, juce::KeyPress::homeKey, juce::KeyPress::endKey })
        if (key.getKeyCode() == code)
            return true;
    return false;
}

bool SafetyKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (inTextField && IsTextEditingKey (key))
        return false;
    // The pop-up's own closing keys are never safety keys here (Run).
    return Run (table, key);
}

bool SafetyKeys::keyStateChanged (bool, juce::Component*)
{
    HeldKeys::ForgetReleased();
    // Nothing is consumed here, so other listeners still hear of the change.
    return false;
}
