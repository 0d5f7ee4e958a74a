/*
 * Tells whether a key press belongs to an open modal box, and keeps the one listener pointer that
 * all callers share.
 */
#include "shell/keys/BoxKeys.h"

namespace
{
// Not owned: whoever installs the listener must set null before destroying it.
juce::KeyListener* safetyListener = nullptr;
}

bool BoxKeys::IsClosingKey (const juce::KeyPress& key)
{
    return (key.isKeyCode (juce::KeyPress::escapeKey) || key.isKeyCode (juce::KeyPress::returnKey))
        && ! key.getModifiers().withoutMouseButtons().isAnyModifierKeyDown();
}

bool BoxKeys::IsBoxOpen()
{
    // A mere query must not create the manager; without one no box is open.
    auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
    return modal != nullptr && modal->getNumModalComponents() > 0;
}

bool BoxKeys::IsBoxKey (const juce::KeyPress& key)
{
    return IsClosingKey (key) && IsBoxOpen();
}

void BoxKeys::SetSafetyListener (juce::KeyListener* listener)
{
    safetyListener = listener;
}

juce::KeyListener* BoxKeys::GetSafetyListener()
{
    return safetyListener;
}
