/*
 * Keeps the MDI line on the panel's bottom edge; a height change reported by the line goes to the
 * outer layout first, then resized places the line.
 */
#include "windows/mdi/Comp_MDIPanel.h"

Comp_MDIPanel::Comp_MDIPanel()
{
    setName ("MDIPanel");
    addAndMakeVisible (mdi);
    mdi.SetLayoutRequest ([this] { requestLayout(); });
}

void Comp_MDIPanel::requestLayout()
{
    if (layoutRequest)
        layoutRequest();
    else if (auto* parent = getParentComponent())
        parent->resized();
    resized();
}

void Comp_MDIPanel::UpdateAppearance()
{
    mdi.ApplyAppearance();
    mdi.resized();
    resized();
    repaint();
}

void Comp_MDIPanel::resized()
{
    // The cap keeps y from going negative: height 30, preferred 50 gives h 30 at y 0.
    const int h = juce::jmin (mdi.GetPreferredHeight(), getHeight());
    mdi.setBounds (0, getHeight() - h, getWidth(), h);
}
