#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/ModalBoxOwner.h"

#include <utility>
#include <vector>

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
    through, opened above the window it belongs to. Its keys reach the
    listener from whatever inside it has the keyboard focus: a text field
    takes Backspace and the letters before its window sees them, so the
    listener also sits on each part of the window that takes the focus (the
    ones there when it is made, and any it focuses later), and is taken off
    them again when the window goes. */
template <typename Window>
class SafetyModalWindow : public OwnedModalBox<Window>, private juce::FocusChangeListener
{
public:
    template <typename... Args>
    SafetyModalWindow (CommandsCls& commands, CommandStateSource& facts, Args&&... args)
        : OwnedModalBox<Window> (std::forward<Args> (args)...), safety (commands, facts)
    {
        this->addKeyListener (&safety);
        listenOnFocusable (*this);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    ~SafetyModalWindow() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        // Parts of the window may be the caller's and outlive it (a file browser).
        for (auto& part : listened)
            if (part != nullptr)
                part->removeKeyListener (&safety);
        this->removeKeyListener (&safety);
    }

    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        return DialogSafety::IsSafetyTarget (target) || Window::canModalEventBeSentToComponent (target);
    }

private:
    void listenOn (juce::Component& part)
    {
        for (auto& known : listened)
            if (known == &part)
                return;
        part.addKeyListener (&safety);
        listened.push_back (&part);
    }

    void listenOnFocusable (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getWantsKeyboardFocus())
                listenOn (*child);
            listenOnFocusable (*child);
        }
    }

    void globalFocusChanged (juce::Component* focused) override
    {
        if (focused != nullptr && this->isParentOf (focused))
            listenOn (*focused);
    }

    DialogSafety safety;
    std::vector<juce::Component::SafePointer<juce::Component>> listened;
};
