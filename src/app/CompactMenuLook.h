#pragma once

#include "shell/look/MyLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a main-window menu that is too long to fit beside the menu bar
    at the title size, even in columns: the program's look with smaller items
    (their font follows their height), so that the whole menu opens below the
    bar on a small screen. Message thread. */
class CompactMenuLook : public MyLookAndFeel
{
public:
    /** The height of the items in pixels; the menu colours are taken from the
        program's look at the same time, as they may have changed since. */
    void SetItemHeight (int pixels);
    int GetItemHeight() const noexcept { return itemHeight; }

    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

private:
    int itemHeight = 24;
};
