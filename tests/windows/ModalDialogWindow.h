#pragma once

// An options dialog in the program's dialog window, modal, as the import and
// export commands show it, for the tests that drive it with real input.
#include "../widgets/input/XDo.h"

#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <gtest/gtest.h>

namespace CorvantixTest
{
/** Builds Dialog over the record in a window of the given size at (40, 40)
    and enters its modal state; result receives the modal result. */
template <class Dialog, class Record>
struct ModalDialogWindow
{
    ModalDialogWindow (Record& record, int width, int height)
    {
        dialog = new Dialog (&record);
        auto* form = new Form_Comp (dialog, true);
        window = new MyDocumentWindow (form, false, false, false, false, width, height, false);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }));
        XDo::Pump (300);
    }
    ~ModalDialogWindow()
    {
        if (auto* w = window.getComponent())
            delete w;
        XDo::Pump (50);
    }
    ModalDialogWindow (const ModalDialogWindow&) = delete;
    ModalDialogWindow& operator= (const ModalDialogWindow&) = delete;

    /** Runs the message loop until the window has closed (at most 5 s). */
    bool WaitClosed()
    {
        for (int i = 0; i < 50 && result < 0; ++i)
            XDo::Pump (100);
        return result >= 0;
    }

    juce::Component::SafePointer<Dialog> dialog;
    juce::Component::SafePointer<MyDocumentWindow> window;
    int result = -1;
};

/** A click on the box of one button of a toggle or radio group, as an operator clicks it. */
inline void ClickButton (MyRadioButton& group, int index = 0)
{
    ASSERT_NE (group.GetButton (index), nullptr);
    auto& button = *group.GetButton (index);
    ASSERT_TRUE (XDo::Click (button, { 9, button.getHeight() / 2 }));
}

/** Types text into the slider's text box and confirms it with Return. */
inline void TypeIntoSlider (MySlider& slider, const juce::String& text)
{
    ASSERT_TRUE (XDo::ClickCentre (*slider.GetTextBox()));
    ASSERT_TRUE (XDo::Type (text));
    ASSERT_TRUE (XDo::Key ("Return"));
}
}
