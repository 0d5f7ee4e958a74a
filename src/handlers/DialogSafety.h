#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/ModalBoxOwner.h"

#include <utility>

class CommandsCls;
class CommandStateSource;

/** Emergency Stop, Stop and Pause while a modal dialog of the handlers is
    open (the file chooser, the loop count). A modal dialog blocks the main
    window's mouse and keys; with this the toolbar buttons of the three
    commands still take their clicks, and their keys act from inside the
    dialog while the machine runs: Emergency Stop then only sets the stop
    (never clears it), Stop and Pause run as from the menu. With the machine
    idle the keys stay the dialog's (Escape cancels, Backspace edits). The
    dialog's own closing keys (plain Escape and Return) always stay its own,
    and a held key acts once: its auto-repeat runs nothing. */
class DialogSafety : public juce::KeyListener
{
public:
    DialogSafety (CommandsCls& commands, CommandStateSource& facts) : commands (commands), facts (facts) {}

    /** A toolbar button of one of the three commands, or a part of one. */
    static bool IsSafetyTarget (const juce::Component* target);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

private:
    CommandsCls& commands;
    CommandStateSource& facts;
};

/** A modal window of the framework (Window) that lets the safety commands
    through, opened above the window it belongs to. */
template <typename Window>
class SafetyModalWindow : public OwnedModalBox<Window>
{
public:
    template <typename... Args>
    SafetyModalWindow (CommandsCls& commands, CommandStateSource& facts, Args&&... args)
        : OwnedModalBox<Window> (std::forward<Args> (args)...), safety (commands, facts)
    {
        this->addKeyListener (&safety);
    }

    ~SafetyModalWindow() override { this->removeKeyListener (&safety); }

    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        return DialogSafety::IsSafetyTarget (target) || Window::canModalEventBeSentToComponent (target);
    }

private:
    DialogSafety safety;
};
