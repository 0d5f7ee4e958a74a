#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/ModalBoxOwner.h"

/** The motion engine's alert: a framework alert window with the message, an
    OK button that answers Return (result 1) and a caption-less button that
    answers Escape (result 0, which ends the run). The text can be replaced
    while it is open, so that a repeated error updates it instead of stacking
    windows. It opens above the window it belongs to. Message thread only. */
class MotionEngineDlg : public OwnedModalBox<juce::AlertWindow>,
                        private juce::Button::Listener
{
public:
    static constexpr int resultOk = 1;
    static constexpr int resultEscape = 0;

    MotionEngineDlg (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);
    ~MotionEngineDlg() override;

    void SetMessageText (const juce::String& text);
    /** Clicks the Escape button, as the Escape key does. */
    void PressEscape();

private:
    void buttonClicked (juce::Button* button) override;

    juce::TextButton escapeButton;
};
