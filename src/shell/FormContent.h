#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a dialog frame (Form_Comp) and its window (MyDocumentWindow) need of
    the panel they show: its title, re-applying the look, the hook that runs
    once the window is visible, and the close button of the window's title bar.
    The panel base of the widget library derives from it, so the shell frames
    panels without depending on the parts above it. */
class FormContent : public juce::Component
{
public:
    ~FormContent() override = default;

    /** The title that names the window. */
    virtual juce::String GetTitle() const = 0;
    /** Re-applies fonts and colours from the settings. */
    virtual void UpdateAppearance() {}
    /** Called once the window showing the content is visible (a dialog makes
        its window resizable and sets its limits here). */
    virtual void InitWindow() {}
    /** The window's close button was pressed; the window closes with result 0
        afterwards. A dialog with OK and Cancel buttons runs its Cancel hook. */
    virtual void OnWindowCloseButton() {}
};
