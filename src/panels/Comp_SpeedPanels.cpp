/*
 * Stacks a feed strip over a spindle strip and shows each according to its setting.
 * UpdateAppearance sets visibility first, then frames and layout, since those test which strips
 * are visible. When the height needed differs from the height given, the layout asks the parent to
 * lay itself out again.
 */
#include "panels/Comp_SpeedPanels.h"

#include "globals/MyGlobalsCls.h"

Comp_SpeedPanels::Comp_SpeedPanels() : Comp_Base (frameFilled)
{
    feed.SetFrameStyle (frameNone);
    spindle.SetFrameStyle (frameLineTop);
    addAndMakeVisible (feed);
    addAndMakeVisible (spindle);
    setName ("SpeedPanels");
    MyGlobals.stateManager.Register (this);
}

Comp_SpeedPanels::~Comp_SpeedPanels()
{
    MyGlobals.stateManager.Unregister (this);
}

void Comp_SpeedPanels::UpdateAppearance()
{
    SetMainColour (juce::Colour (MySettings.uiSpeedColorBack));
    SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
    // The casts give both panels one pointer type, which the braced list needs.
    for (Comp_BasePanelOvrd* p : { (Comp_BasePanelOvrd*) &feed, (Comp_BasePanelOvrd*) &spindle })
    {
        p->SetMainColour (juce::Colours::transparentBlack);
        p->SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
        p->UpdateAppearance();
    }
    feed.setVisible (MySettings.uiSpeedPanel != 0);
    spindle.setVisible (MySettings.uiSpindlePanel != 0);
    const bool both = feed.isVisible() && spindle.isVisible();
    setVisible (feed.isVisible() || spindle.isVisible());
    feed.SetFrameStyle (frameNone);
    // The line on top separates the strips, so it is dropped when only one is shown.
    spindle.SetFrameStyle (both ? frameLineTop : frameNone);
    resized();
}

void Comp_SpeedPanels::RefreshUI()
{
    if (feed.isVisible())
        feed.RefreshUI();
    if (spindle.isVisible())
        spindle.RefreshUI();
}

int Comp_SpeedPanels::GetPreferredHeight()
{
    const int f = feed.GetPreferredHeight(), s = spindle.GetPreferredHeight();
    return f + s + (feed.isVisible() && spindle.isVisible() ? (int) MySettings.uiGap2 : 0);
}

void Comp_SpeedPanels::resized()
{
    auto r = getLocalBounds();
    const int x = r.getX() + juce::jmin (r.getWidth(), (int) MySettings.uiGap);
    const int remaining = r.getRight() - x;
    const int w = remaining > 17 ? remaining - 18 : 0;
    int y = r.getY();
    // The room left below y, or 0 once a strip has passed the bottom: with 2 pixels left a gap of
    // 4 adds only 2.
    auto space = [&] { return juce::jmax (0, r.getBottom() - y); };
    if (feed.isVisible())
    {
        const int h = feed.GetPreferredHeight();
        feed.setBounds (x, y, w, h);
        y += h;
        y += juce::jmin ((int) MySettings.uiGap2, space());
    }
    if (spindle.isVisible())
        spindle.setBounds (x, y, w, spindle.GetPreferredHeight());

    // Strips shown or hidden change the block's height: the column lays itself out again.
    const int wanted = GetPreferredHeight();
    // The parent's layout can call this method again. requestedHeight is therefore stored before
    // the call, and the same height is not asked for twice, even when the parent grants less.
    if (wanted != getHeight() && wanted != requestedHeight)
        if (auto* column = getParentComponent())
        {
            requestedHeight = wanted;
            column->resized();
        }
}
