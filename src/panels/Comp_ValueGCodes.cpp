/*
 * Shows the active G-codes of the program's modal state, rebuilding the text on each refresh while
 * the display is on screen.
 */
#include "panels/Comp_ValueGCodes.h"

#include "globals/MyGlobalsCls.h"
#include "panels/ActiveCodesText.h"

Comp_ValueGCodes::Comp_ValueGCodes() : Comp_BaseText (true)
{
    UpdateTexts();
}

Comp_ValueGCodes::~Comp_ValueGCodes() = default;

void Comp_ValueGCodes::UpdateTexts()
{
    SetCaption (Corvantix::Translate ("Wnd/GCode/Active G-Codes") + ":");
}

void Comp_ValueGCodes::RefreshUI()
{
    if (isShowing())
        SetText (ActiveCodesText::GCodes (MyGlobals.program.modalState));
}
