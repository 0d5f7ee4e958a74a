/*
 * Gives an alert window a second, zero-sized button whose click ends the modal state with
 * resultEscape. OK is left to the alert window's own button handling.
 */
#include "shell/engine/MotionEngineDlg.h"

#include "core/AppServices.h"

MotionEngineDlg::MotionEngineDlg (const juce::String& title, const juce::String& message,
                                  juce::MessageBoxIconType icon)
    : OwnedModalBox<juce::AlertWindow> (title, message, icon)
{
    escapeButton.setWantsKeyboardFocus (false);
    escapeButton.setTriggeredOnMouseDown (false);
    escapeButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    escapeButton.addListener (this);
    escapeButton.setSize (0, 0);
    addChildComponent (escapeButton);

    addButton (Corvantix::Translate ("OK"), resultOk, juce::KeyPress (juce::KeyPress::returnKey));
}

MotionEngineDlg::~MotionEngineDlg()
{
    escapeButton.removeListener (this);
}

void MotionEngineDlg::SetMessageText (const juce::String& text)
{
    setMessage (text);
}

void MotionEngineDlg::PressEscape()
{
    // The click is posted, so the window is still modal when this returns; buttonClicked ends it
    // afterwards.
    escapeButton.triggerClick();
}

void MotionEngineDlg::buttonClicked (juce::Button* button)
{
    if (button == &escapeButton)
        exitModalState (resultEscape);
}
