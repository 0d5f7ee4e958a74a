/*
 * Runs the common life of a dialog: button captions, layout, keys and closing. Clicks and the
 * plain Return and Escape keys meet in buttonClicked, which calls the derived dialog's OnOK or
 * OnCancel first and closes the window afterwards. Whether OK closes depends on the keepOpen flag,
 * which OnOK may set, and on apply mode.
 */
#include "widgets/Comp_WithButtons.h"

#include "core/AppServices.h"
#include "settings/SettingsStruct.h"
#include "shell/gfx/MyDocumentWindow.h"

namespace
{
constexpr int minButtonWidth = 70, maxButtonWidth = 140;
constexpr int minButtonHeight = 26, maxButtonHeight = 70;
constexpr int buttonGap = 10;
constexpr int bottomGap = 9;
constexpr double mmPerInch = 25.4;
}

Comp_WithButtons::Comp_WithButtons (bool redraw, bool apply, bool showOk, bool showCancel, int width, int height)
    : Comp_Base (frameFilled),
      redrawAfterOk (redraw),
      applyMode (apply),
      buttonWidth (juce::jlimit (minButtonWidth, maxButtonWidth, width)),
      buttonHeight (juce::jlimit (minButtonHeight, maxButtonHeight, height))
{
    for (auto* b : { &okButton, &cancelButton })
    {
        // The buttons never take the focus, so a click on one does not pull it away from the
        // dialog's input widgets.
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    setWantsKeyboardFocus (true);
    // The dialog is its own key listener; JUCE passes keys a focused child leaves unused up to its
    // parents, so they get here.
    addKeyListener (this);

    // The captions are fixed here, while a click on OK reads the setting again.
    const bool applying = isApplying();
    okButton.setButtonText (Corvantix::Translate (applying ? "Apply" : "OK"));
    cancelButton.setButtonText (Corvantix::Translate (applying ? "Close" : "Cancel"));
    if (showOk)
    {
        okButton.addListener (this);
        addAndMakeVisible (okButton);
    }
    if (showCancel)
    {
        cancelButton.addListener (this);
        addAndMakeVisible (cancelButton);
    }
    if (showOk || showCancel)
        SetInsetBottom (buttonHeight + bottomGap);
}

Comp_WithButtons::Comp_WithButtons (bool redraw, bool apply)
    : Comp_WithButtons (redraw, apply, true, true, minButtonWidth, minButtonHeight)
{
}

Comp_WithButtons::~Comp_WithButtons()
{
    removeKeyListener (this);
    // Removing a listener that was never added does nothing in JUCE, so buttons left out need no
    // test.
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

bool Comp_WithButtons::isApplying() const
{
    return MySettings.uiDialogOptionApply != 0 && applyMode;
}

void Comp_WithButtons::resized()
{
    auto area = getLocalBounds();
    if (GetFrameStyle() == frameFilled)
    {
        const int m = MySettings.uiGap + (int) (MySettings.uiOutlineThick * 0.5f);
        area = area.reduced (m);
    }
    auto strip = area.removeFromBottom (juce::jmin (buttonHeight, area.getHeight()));
    // Buttons are placed from the right. With the strip ending at 300 and a width of 70, Cancel
    // starts at 220 and OK at 140; without Cancel, OK takes 220.
    int x = strip.getRight();
    if (cancelButton.isVisible())
    {
        x -= buttonWidth + buttonGap;
        cancelButton.setBounds (x, strip.getY(), buttonWidth, buttonHeight);
    }
    if (okButton.isVisible())
    {
        x -= buttonWidth + buttonGap;
        okButton.setBounds (x, strip.getY(), buttonWidth, buttonHeight);
    }
    ResizedContent (area);
}

bool Comp_WithButtons::keyPressed (const juce::KeyPress& key, juce::Component* originator)
{
    const bool plain = key.getModifiers().withoutMouseButtons() == juce::ModifierKeys();
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Calls the handler directly rather than through the button, so both keys work even when
        // their button is not shown.
        buttonClicked (&cancelButton);
        return true;
    }
    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        buttonClicked (&okButton);
        return true;
    }
    return OnKeyPressed (key, originator);
}

void Comp_WithButtons::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // Cleared before each OnOK; otherwise one refused OK would keep the window open after a
        // later valid one.
        keepOpen = false;
        OnOK();
        if (keepOpen)
            return;
        // The program redraw that IsRedrawAfterOk asks for is run by the
        // command handlers, which see the result 2.
        if (isApplying())
            return;
        closeWindow (resultOk);
        return;
    }
    if (button == &cancelButton)
    {
        // Runs while the window is still open, so the dialog can undo its changes before closing.
        OnCancel();
        closeWindow (resultCancel);
        return;
    }
    OnOtherButton (button);
}

// Without a parent window nothing happens.
void Comp_WithButtons::closeWindow (int result)
{
    if (auto* window = FindParentWindow())
        window->CloseWithResult (result);
}

// With inches selected 50.8 becomes 2, and FromDisplayUnits turns 2 back into 50.8. Any "units"
// value other than 1 means millimetres.
double Comp_WithButtons::ToDisplayUnits (double millimetres)
{
    return MySettings.units == 1 ? millimetres / mmPerInch : millimetres;
}

double Comp_WithButtons::FromDisplayUnits (double displayValue)
{
    return MySettings.units == 1 ? displayValue * mmPerInch : displayValue;
}

juce::String Comp_WithButtons::GetUnitsSuffix()
{
    return MySettings.units == 1 ? "in" : "mm";
}
