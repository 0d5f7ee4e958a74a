#pragma once

#include "shell/FormContent.h"
#include "shell/Form_Dlg.h"

/** The frame component inside every dialog and tool window: it wraps the real
    content (a panel or dialog), gives it the window's margins, passes on the
    hook that runs once the window is shown, and supplies the window title. It
    may own its content (deleted with the frame) or leave it to its creator.

    Typical use: the owner sizes the content, wraps it in a Form_Comp, makes a
    MyDocumentWindow of the form's size with the form as content, names the
    window with GetTitle, shows it, calls InitWindow and runs the modal loop.
    Message thread only. */
class Form_Comp : public Form_Dlg
{
public:
    /** Applies the current look to the content, shows it and takes its size. */
    Form_Comp (FormContent* content, bool ownsContent);
    ~Form_Comp() override;

    FormContent* GetContent() const noexcept { return content; }
    /** The content's title; empty without a content. */
    juce::String GetTitle() const;

    void InitWindow() override;
    void resized() override;

private:
    FormContent* content = nullptr;
    bool ownsContent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Form_Comp)
};
