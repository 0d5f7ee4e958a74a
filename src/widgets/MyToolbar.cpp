/*
 * Paints a toolbar's frame from the current settings and supplies the gaps and separators between
 * its buttons. The frame style picks one edge line, a rounded outline or a filled rounded
 * rectangle, and values outside 1 to 6 draw nothing. A spacer reports its sizes to the toolbar's
 * layout in proportion to the bar's thickness, and it paints a line only when its bar flag is not
 * 0.
 */
#include "widgets/MyToolbar.h"

#include "settings/SettingsStruct.h"
#include "shell/look/DrawingHelpers.h"

#include <cmath>

MyToolbar::MyToolbar (int t, int style) : thickness (t), frameStyle (style) {}

void MyToolbar::paint (juce::Graphics& g)
{
    const SettingsStruct& s = MySettings;
    const juce::Colour outline (s.uiColorOutline);
    const int w = getWidth(), h = getHeight(), g2 = s.uiGap2;
    // Side lines start uiGap2 below the top, and top and bottom lines start that far from the
    // left: height 30 and gap 4 leave 26. The jmax keeps a bar smaller than the gap from giving a
    // negative length.
    const juce::Rectangle<int> alongY (0, g2, w, juce::jmax (0, h - g2));
    const juce::Rectangle<int> alongX (g2, 0, juce::jmax (0, w - g2), h);
    switch (frameStyle)
    {
        case 1: Corvantix::DrawLineLeft (g, alongY, outline); break;
        case 2: Corvantix::DrawLineRight (g, alongY, outline); break;
        case 3: Corvantix::DrawLineTop (g, alongX, outline); break;
        case 4: Corvantix::DrawLineBottom (g, alongX, outline); break;
        case 5:
            Corvantix::DrawRoundedRectOutline (g, getLocalBounds(), outline, (float) s.uiOutlineRadius, (float) s.uiOutlineThick);
            break;
        case 6:
            Corvantix::DrawRoundedRectFilled (g, getLocalBounds(), outline, findColour (juce::Toolbar::backgroundColourId),
                                              (float) s.uiOutlineRadius, (float) s.uiOutlineThick);
            break;
        default: break;
    }
}

//==============================================================================
MyToolbar::Spacer::Spacer (int itemId, int barFlag, float sizeOfThickness)
    : juce::ToolbarItemComponent (itemId, {}, false), size (sizeOfThickness), bar (barFlag)
{
    setWantsKeyboardFocus (false);
}

bool MyToolbar::Spacer::getToolbarItemSizes (int thicknessOfBar, bool, int& preferredSize, int& minSize, int& maxSize)
{
    // The wide range lets the layout stretch or squeeze a flexible gap: at thickness 30 it asks
    // for 60 but accepts 4 to 32768.
    if (size <= 0.0f)
    {
        preferredSize = 2 * thicknessOfBar;
        minSize = 4;
        maxSize = 32768;
        return true;
    }
    maxSize = juce::roundToInt ((float) thicknessOfBar * size);
    // At thickness 30 and size 0.5 the maximum is 15; a plain gap may shrink to 4, while a
    // separator stays at 15.
    minSize = bar != 0 ? maxSize : juce::jmin (4, maxSize);
    preferredSize = maxSize;
    if (getEditingMode() == editableOnPalette)
        preferredSize = maxSize = thicknessOfBar / (bar != 0 ? 3 : 2);
    return true;
}

void MyToolbar::Spacer::paint (juce::Graphics& g)
{
    if (bar == 0)
        return;
    g.setColour (findColour (juce::Toolbar::separatorColourId, true));
    const float w = (float) getWidth(), h = (float) getHeight();
    // The separator crosses the bar, so a vertical toolbar gets a horizontal line; it covers the
    // middle 80 percent.
    if (isToolbarVertical())
        g.drawLine (w * 0.1f, h * 0.5f, w * 0.9f, h * 0.5f, 1.0f);
    else
        g.drawLine (w * 0.5f, h * 0.1f, w * 0.5f, h * 0.9f, 1.0f);
}
