/*
 * Runs the modal search dialog of the program listing. Show locks the user interface, puts the
 * text box component into a form and a window, and returns at once; the modal callback finishes
 * the work later. OK hands the text to the listing through OnOK, and the search itself starts from
 * the callback, which releases the lock first and runs closed last.
 */
#include "windows/Comp_FindString.h"

#include "globals/MyGlobalsCls.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "windows/Comp_GCode.h"

namespace
{
constexpr int dialogWidth = 400, dialogHeight = 132;
constexpr int topGap = 17, boxX = 10, boxWidth = 368;
}

Comp_FindString::Comp_FindString (Comp_GCode* l) : Comp_WithButtons (false, false), listing (l)
{
    setName ("Find");
    setSize (dialogWidth, dialogHeight);
    SetTitle (MyGlobals.Translate ("DlgFind/Find"));
    text.SetCaption ({});
    text.SetText ({});
    text.SetListener (this);
    text.setInputRestrictions (maxLength);
    // Return and Escape reach the dialog: OK and Cancel.
    text.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (text);
}

void Comp_FindString::OnOK()
{
    if (listing != nullptr)
        listing->SetFindText (text.getText());
}

void Comp_FindString::ResizedContent (juce::Rectangle<int>& area)
{
    if (area.getHeight() <= topGap - 1)
        area.removeFromTop (area.getHeight());
    else
        area.removeFromTop (topGap);
    const int h = juce::jmin (area.getHeight(), (int) text.preferredHeight);
    text.setBounds (boxX, area.getY(), boxWidth, h);
    area.removeFromTop (h);
}

juce::DocumentWindow* Comp_FindString::Show (Comp_GCode* listing, std::function<void()> closed)
{
    MyGlobals.SetLock (true);
    auto* form = new Form_Comp (new Comp_FindString (listing), true);
    auto* window = new MyDocumentWindow (form, true, false, false, false, 0, 0, false);
    window->setName (form->GetTitle());
    window->setVisible (true);
    // The listing can be deleted while the dialog is open; the safe pointer then turns null and
    // the search is skipped, while the lock is still released and closed still runs.
    juce::Component::SafePointer<Comp_GCode> target (listing);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([target, closed] (int result) {
        MyGlobals.SetLock (false);
        if (result == Comp_WithButtons::resultOk && target != nullptr)
            target->FindNext (true);
        if (closed)
            closed();
    }));
    return window;
}
