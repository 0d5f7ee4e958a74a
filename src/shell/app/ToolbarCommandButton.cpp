/*
 * Sizes and paints a toolbar button that shows its caption, with colours read from the global
 * settings at each paint. Measuring and painting both scale the font by 0.32, so the width
 * reserved for the caption matches the text drawn later.
 */
#include "shell/app/ToolbarCommandButton.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/Fonts.h"

ToolbarCommandButton::ToolbarCommandButton (int itemId, int commandId, const juce::String& caption,
                                            const juce::String& tooltip)
    : juce::ToolbarItemComponent (itemId, caption, true), command (commandId)
{
    setTooltip (tooltip);
    setName (caption);
}

bool ToolbarCommandButton::getToolbarItemSizes (int thickness, bool vertical, int& preferredSize, int& minSize,
                                                int& maxSize)
{
    // Captions stand in for the icons: a horizontal bar gives a button the
    // room its caption needs, a vertical one the bar's thickness.
    const auto font = Corvantix::CreateUIFont ((float) thickness * 0.32f);
    // The 10 extra pixels cover the 3 that painting leaves free on each side. At thickness 40, a
    // caption 70 wide gives a button of 80, and one 20 wide still gets 40.
    const int textWidth = font.getStringWidth (getButtonText()) + 10;
    preferredSize = vertical ? thickness : juce::jmax (thickness, textWidth);
    minSize = maxSize = preferredSize;
    return true;
}

void ToolbarCommandButton::paintButtonArea (juce::Graphics& g, int width, int height, bool isMouseOver, bool isMouseDown)
{
    const juce::Colour colour (MySettings.uiToolbarColorBtn);
    const auto area = juce::Rectangle<int> (width, height).reduced (2).toFloat();
    // Both fills are translucent, so a toggled button still shows hovering and pressing.
    if (getToggleState())
        g.setColour (juce::Colour (MySettings.uiToolbarColorBtnActive).withAlpha (0.35f)), g.fillRoundedRectangle (area, 3.0f);
    if (isMouseOver || isMouseDown)
        g.setColour (colour.withAlpha (isMouseDown ? 0.3f : 0.15f)), g.fillRoundedRectangle (area, 3.0f);
    g.setColour (isEnabled() ? colour : colour.withAlpha (0.4f));
    g.setFont (Corvantix::CreateUIFont ((float) juce::jmin (width, height) * 0.32f));
    g.drawFittedText (getButtonText(), juce::Rectangle<int> (width, height).reduced (3), juce::Justification::centred, 2);
}
