#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/ModalBoxOwner.h"

class CommandsCls;

/** The warning box of an MDI text that could not run: modal for input, but
    shown asynchronously, so that the message thread never waits in it (the
    refresh, the log and the command timers go on). Emergency Stop, Stop and
    Pause act in it by their keys; Escape and Return close it and do nothing
    else, whatever command they are bound to. It counts as
    an open message box of the global object while shown. Without a display
    the text goes to the log instead. It opens above the main window.
    Message thread. */
class MdiWarningBox : public OwnedModalBox<juce::AlertWindow>
{
public:
    /** Shows the box and returns at once; the box deletes itself when closed. */
    static MdiWarningBox* Show (CommandsCls* commands, const juce::String& title, const juce::String& message);

    ~MdiWarningBox() override;

    const juce::String& GetMessageText() const noexcept { return messageText; }

private:
    MdiWarningBox (CommandsCls* commands, const juce::String& title, const juce::String& message);

    class Keys;
    std::unique_ptr<Keys> keys;
    juce::String messageText;
};
