/*
 * Formats the remaining codes of the modal state on each refresh, but only while showing;
 * UpdateTexts sets the caption, first from the constructor.
 */
#include "panels/Comp_ValueOtherCodes.h"

#include "globals/MyGlobalsCls.h"
#include "panels/ActiveCodesText.h"

Comp_ValueOtherCodes::Comp_ValueOtherCodes() : Comp_BaseText (true)
{
    UpdateTexts();
}

Comp_ValueOtherCodes::~Comp_ValueOtherCodes() = default;

void Comp_ValueOtherCodes::UpdateTexts()
{
    SetCaption (Corvantix::Translate ("Wnd/GCode/Other Codes") + ":");
}

void Comp_ValueOtherCodes::RefreshUI()
{
    if (isShowing())
        SetText (ActiveCodesText::OtherCodes (MyGlobals.program.modalState));
}
