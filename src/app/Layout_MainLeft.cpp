/*
 * Stacks the position display, speed panels, state tab and jog panel in one column. Refresh brings
 * the panels in line with the settings and ends in resized(), which shares out the height: room
 * for the speed and jog panels is held back when the position rows are sized, and the state tab
 * takes what remains. A hidden speed or jog panel costs no height.
 */
#include "app/Layout_MainLeft.h"

#include "settings/SettingsStruct.h"

namespace
{
constexpr int stateTabMinimum = 88, tabBarRoom = 33;
}

Layout_MainLeft::Layout_MainLeft (CommandsCls* commands)
{
    setName ("MainLeft");
    positionTab.SetCommands (commands);
    jogPanel.SetCommands (commands);
    jogPanel.GetEmbeddedStrip().SetCommands (commands);
    addAndMakeVisible (positionTab);
    addAndMakeVisible (speedPanels);
    addAndMakeVisible (stateTab);
    addAndMakeVisible (jogPanel);
}

Layout_MainLeft::~Layout_MainLeft() = default;

void Layout_MainLeft::Refresh()
{
    positionTab.CreateTabs();
    stateTab.loadPanels();
    stateTab.RebuildIOPanels();
    jogPanel.UpdateAppearance();
    jogPanel.setVisible (MySettings.uiJogPanel > 0);
    positionTab.UpdateAppearance();
    stateTab.UpdateAppearance();
    speedPanels.UpdateAppearance();
    // Called directly because new settings can change preferred heights while the column's own
    // size stays the same, and then JUCE would not call it.
    resized();
}

void Layout_MainLeft::resized()
{
    const auto b = getLocalBounds();
    int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const int gap = MySettings.uiGap, gap2 = MySettings.uiGap2;
    const int jog = jogPanel.isVisible() ? jogPanel.GetPreferredHeight() + gap : 0;
    const int speed = speedPanels.isVisible() ? speedPanels.GetPreferredHeight() + gap : 0;
    const int row = positionTab.GetWorkPanels().GetAxisPanel (0)->GetPreferredHeight();
    // Six rows of 40 with gap2 2 ask for 6 * 42 + 33 = 285. With gap 4, jog 204 and speed 104, a
    // height of 900 leaves 500 and grants the 285; a height of 600 leaves 200, so the display is
    // cut to that.
    const int p = juce::jmax (0, juce::jmin (h - stateTabMinimum - gap - jog - speed, h,
                                             MySettings.uiPositionNoOfRows * (row + gap2) + tabBarRoom));
    positionTab.setBounds (x, y, w, p);
    y += p, h -= p;
    if (speedPanels.isVisible())
    {
        const int g = juce::jmin (gap, h);
        y += g, h -= g;
        const int s = juce::jmin (speed, h);
        speedPanels.setBounds (x, y, w, s);
        y += s, h -= s;
    }
    const int g = juce::jmin (gap, h);
    const int t = juce::jmax (0, juce::jmin (h - gap - jog, h - g));
    stateTab.setBounds (x, y + g, w, t);
    y += g + t, h -= g + t;
    if (jogPanel.isVisible())
    {
        const int g2 = juce::jmin (h, gap);
        y += g2, h -= g2;
        jogPanel.setBounds (x, y, w, juce::jmin (jogPanel.GetPreferredHeight(), h));
    }
}

void Layout_MainLeft::mouseDown (const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
}
