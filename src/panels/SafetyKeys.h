#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CommandsCls;

/** The keys of Emergency Stop, Stop and Pause inside the panels' pop-ups
    (value editors, the jog pop-up) and the program's boxes. A pop-up is
    modal, so the main window's shortcuts never hear a key typed there; the
    pop-up hands these three commands' keys to the command table itself, so
    that they act while the pop-up is open. A box's own closing keys (plain
    Escape and Return, BoxKeys) only close it, even when one of them is a
    safety key. In a text field the keys that edit the text (characters,
    BackSpace, Delete, the caret keys) stay the field's, even when one of
    them is bound to a safety command. A held key acts once: its
    auto-repeat runs nothing (HeldKeys). */
class SafetyKeys : public juce::KeyListener
{
public:
    static constexpr int emergencyStopCommand = 349, stopCommand = 351, pauseCommand = 352;

    enum class Field { none, text };

    explicit SafetyKeys (CommandsCls* commands, Field field = Field::none) : table (commands), inTextField (field == Field::text) {}

    /** A key a text field uses for editing: a character, BackSpace, Delete or a caret key. */
    static bool IsTextEditingKey (const juce::KeyPress& key);

    /** The safety command bound to the key, or 0. */
    static int FindSafetyCommand (const CommandsCls& commands, const juce::KeyPress& key);
    /** Runs the key's safety command; true when the key is a safety key here
        (not a box's own closing key), also for a held key's repeat, which
        runs nothing. */
    static bool Run (CommandsCls* commands, const juce::KeyPress& key);

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;

private:
    CommandsCls* table;
    bool inTextField = false;
};
