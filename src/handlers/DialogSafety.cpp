/*
 * Lets the emergency stop, stop and pause commands through while a modal dialog is open.
 * keyPressed filters a key in steps, from the dialog's closing keys through the running check to
 * the held-key check, before it runs a command; keyStateChanged keeps the record of held keys
 * current.
 */
#include "handlers/DialogSafety.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandID.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "panels/SafetyKeys.h"
#include "shell/keys/BoxKeys.h"
#include "shell/keys/HeldKeys.h"
#include "text/ButtonDefinition.h"
#include "widgets/MyToolbarButton.h"

namespace
{
bool isSafetyCommand (int id) noexcept
{
    return id == CommandIds::emergencyStop || id == CommandIds::stop || id == CommandIds::pause;
}
}

bool DialogSafety::IsSafetyTarget (const juce::Component* target)
{
    // The nearest enclosing toolbar button decides alone; ancestors beyond it are not examined,
    // and a null target gives false.
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
        if (auto* button = dynamic_cast<const MyToolbarButton*> (c))
            return button->GetAction() == ButtonActionCommand && isSafetyCommand ((int) button->GetItemId());
    return false;
}

bool DialogSafety::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (BoxKeys::IsClosingKey (key))
        return false;
    const int id = SafetyKeys::FindSafetyCommand (commands, key);
    if (id == 0 || ! IsControllerRunning (facts))
        return false;
    // A repeat is consumed, not passed on, so the dialog does not act on it either.
    if (HeldKeys::IsRepeat (key))
        return true;
    if (id == CommandIds::emergencyStop)
    {
        CommandArgsStruct on;
        on.type = CommandArgsStruct::typeNumber;
        on.value = 1.0;
        commands.RunCommand (id, &on);
    }
    else
        commands.RunCommand (id, nullptr);
    return true;
}

bool DialogSafety::keyStateChanged (bool, juce::Component*)
{
    HeldKeys::ForgetReleased();
    return false;
}
