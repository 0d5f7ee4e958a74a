/*
 * Derives a menu's font, item height and item width from the one height given to SetItemHeight,
 * and copies the menu colours from the default look, which must therefore be in place before that
 * call.
 */
#include "app/CompactMenuLook.h"

#include "shell/look/Fonts.h"

namespace
{
// The same proportions as the menus at the title size.
constexpr float fontDivisor = 1.4f;
} // namespace

void CompactMenuLook::SetItemHeight (int pixels)
{
    itemHeight = pixels;
    const auto& program = juce::LookAndFeel::getDefaultLookAndFeel();
    // When this look is itself the default there is nothing to copy from.
    if (&program == this)
        return;
    for (int id : { juce::PopupMenu::backgroundColourId, juce::PopupMenu::textColourId,
                    juce::PopupMenu::headerTextColourId, juce::PopupMenu::highlightedBackgroundColourId,
                    juce::PopupMenu::highlightedTextColourId })
        setColour (id, program.findColour (id));
}

juce::Font CompactMenuLook::getPopupMenuFont()
{
    return Corvantix::CreateUIFont ((float) itemHeight / fontDivisor);
}

void CompactMenuLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                 int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        MyLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
        return;
    }
    idealHeight = itemHeight;
    // One item height of room on each side: at 24 pixels, the text width plus 48.
    idealWidth = getPopupMenuFont().getStringWidth (text) + 2 * itemHeight;
}
