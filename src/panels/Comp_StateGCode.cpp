/*
 * Builds a block of three code displays and colours them from the settings. The constructor hands
 * each display to AddDisplay and keeps a plain pointer to it, which UpdateAppearance uses later.
 * Texts and layout follow once all three are added.
 */
#include "panels/Comp_StateGCode.h"

#include "panels/Comp_ValueGCodes.h"
#include "panels/Comp_ValueMCodes.h"
#include "panels/Comp_ValueOtherCodes.h"
#include "settings/SettingsStruct.h"

Comp_StateGCode::Comp_StateGCode()
{
    gcodes = static_cast<Comp_ValueGCodes*> (AddDisplay (std::make_unique<Comp_ValueGCodes>()));
    mcodes = static_cast<Comp_ValueMCodes*> (AddDisplay (std::make_unique<Comp_ValueMCodes>()));
    others = static_cast<Comp_ValueOtherCodes*> (AddDisplay (std::make_unique<Comp_ValueOtherCodes>()));
    UpdateTexts();
    LayoutChildren();
}

Comp_StateGCode::~Comp_StateGCode() = default;

void Comp_StateGCode::UpdateAppearance()
{
    // The casts bring three different display types to one pointer type for the loop.
    for (Comp_Base* d : { (Comp_Base*) gcodes, (Comp_Base*) mcodes, (Comp_Base*) others })
    {
        d->SetMainColour (juce::Colours::transparentBlack);
        d->SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
        d->SetTextColour (juce::Colour (MySettings.uiStateColorValue));
        d->SetValueColour (juce::Colour (MySettings.uiStateColorLabel));
        d->repaint();
    }
}
