#pragma once

#include "widgets/Comp_Base.h"
#include "widgets/MyTextButton.h"

/** The base of every dialog: a filled panel with OK and Cancel along the
    bottom right, Return for OK and Escape for Cancel (Escape even when the
    Cancel button is hidden), and the closing of the dialog window with its
    result: 2 for OK, 1 for Cancel; the window's close button runs OnCancel
    and closes with 0.

    In apply mode, with the setting "uiDialogOptionApply" on, the buttons read
    "Apply" and "Close" and OK keeps the window open. A dialog marked for it
    redraws the program after OK when "uiAutoRedraw1" is on. Derived dialogs
    read their widgets in OnOK and lay them out in ResizedContent. Message
    thread only. */
class Comp_WithButtons : public Comp_Base, public juce::Button::Listener, public juce::KeyListener
{
public:
    static constexpr int resultOk = 2;
    static constexpr int resultCancel = 1;

    Comp_WithButtons (bool redrawAfterOk, bool applyMode, bool showOk, bool showCancel, int buttonWidth,
                      int buttonHeight);
    Comp_WithButtons (bool redrawAfterOk, bool applyMode);
    ~Comp_WithButtons() override;

    /** OK was pressed. */
    virtual void OnOK() = 0;
    /** Cancel was pressed (also Escape, and the window's close button). */
    virtual void OnCancel() {}
    /** Another button the dialog listens to was clicked. */
    virtual void OnOtherButton (juce::Button* button) { juce::ignoreUnused (button); }
    /** Keys other than plain Return and Escape. */
    virtual bool OnKeyPressed (const juce::KeyPress& key, juce::Component* originator)
    {
        juce::ignoreUnused (key, originator);
        return false;
    }
    /** Lays the dialog's own widgets out in the area above the buttons. */
    virtual void ResizedContent (juce::Rectangle<int>& area) = 0;

    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    using juce::Component::keyPressed;

    int GetPreferredHeight() override { return -1; }
    void UpdateAppearance() override { Comp_Base::UpdateAppearance(); }
    void OnWindowCloseButton() override { OnCancel(); }
    void resized() override;

    /** Millimetres to what the user interface shows (inches with "units" 1). */
    static double ToDisplayUnits (double millimetres);
    static double FromDisplayUnits (double displayValue);
    /** "in" or "mm". */
    static juce::String GetUnitsSuffix();

    MyTextButton& GetOkButton() noexcept { return okButton; }
    MyTextButton& GetCancelButton() noexcept { return cancelButton; }
    int GetButtonWidth() const noexcept { return buttonWidth; }
    int GetButtonHeight() const noexcept { return buttonHeight; }
    /** Whether the program is to be redrawn after OK (with "uiAutoRedraw1" on). */
    bool IsRedrawAfterOk() const noexcept { return redrawAfterOk; }

protected:
    /** Called from OnOK when it refused the values: the window stays open. */
    void KeepOpenAfterOk() noexcept { keepOpen = true; }

private:
    bool isApplying() const;
    void closeWindow (int result);

    bool redrawAfterOk = false;
    bool applyMode = false;
    bool keepOpen = false;
    int buttonWidth = 70;
    int buttonHeight = 26;
    MyTextButton okButton;
    MyTextButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_WithButtons)
};
