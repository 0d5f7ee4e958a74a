/*
 * Makes a heading from a value display by emptying the value and enlarging the caption font by 2,
 * in bold.
 */
#include "panels/Comp_ValueLabel.h"

Comp_ValueLabel::Comp_ValueLabel()
{
    auto f = GetCaptionLabel().getFont();
    SetCaptionHeight (f.getHeight() + 2.0f);
    SetValueText ({});
}

Comp_ValueLabel::~Comp_ValueLabel() = default;

void Comp_ValueLabel::SetCaptionHeight (float height)
{
    auto f = GetCaptionLabel().getFont();
    f.setHeight (height);
    f.setBold (true);
    GetCaptionLabel().setFont (f);
}

void Comp_ValueLabel::RefreshUI()
{
    // Hidden headings skip the refresh.
    if (isShowing())
        Comp_BaseValue::RefreshUI();
}
