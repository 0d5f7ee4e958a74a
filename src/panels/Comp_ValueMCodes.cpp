/*
 * Shows the active M codes of the interpreter's modal state, formatted anew on each refresh while
 * showing; the caption follows the translation through UpdateTexts.
 */
#include "panels/Comp_ValueMCodes.h"

#include "globals/MyGlobalsCls.h"
#include "panels/ActiveCodesText.h"

Comp_ValueMCodes::Comp_ValueMCodes() : Comp_BaseText (true)
{
    UpdateTexts();
}

Comp_ValueMCodes::~Comp_ValueMCodes() = default;

void Comp_ValueMCodes::UpdateTexts()
{
    SetCaption (Corvantix::Translate ("Wnd/GCode/Active M-Codes") + ":");
}

void Comp_ValueMCodes::RefreshUI()
{
    if (isShowing())
        SetText (ActiveCodesText::MCodes (MyGlobals.program.modalState));
}
