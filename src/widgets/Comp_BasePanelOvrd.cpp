/*
 * A value panel whose icon button folds a column of rows in and out below the header. The
 * constructor fills the row list from a factory, and from then on one flag, showControls, steers
 * the rest: ShowControls sets it, applyVisibility turns it into row visibility, and
 * GetPreferredHeight and resized read it. The flag must therefore change before the parent lays
 * out again, which is the order ShowControls keeps.
 */
#include "widgets/Comp_BasePanelOvrd.h"

Comp_BasePanelOvrd::Comp_BasePanelOvrd (int count, const ControlFactory& makeControl)
    : Comp_BasePanel (frameLineBottom)
{
    for (int i = 0; i < count; ++i)
    {
        // A null from the factory leaves no gap: with count 3 and null for 1, GetControl (1)
        // returns the row made for 2.
        auto control = makeControl (i);
        if (control == nullptr)
            continue;
        control->SetTextColour (GetTextColour());
        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }
}

Comp_BasePanelOvrd::~Comp_BasePanelOvrd() = default;

Comp_BasePanelOvrd::Control* Comp_BasePanelOvrd::GetControl (int index) const
{
    return index >= 0 && index < GetControlCount() ? controls[(size_t) index].get() : nullptr;
}

void Comp_BasePanelOvrd::applyVisibility()
{
    for (auto& c : controls)
        c->setVisible (showControls && c->IsInUse());
}

void Comp_BasePanelOvrd::ShowControls (bool show, bool layOutParent)
{
    showControls = show;
    applyVisibility();
    if (layOutParent)
        if (auto* parent = getParentComponent())
            parent->resized();
}

int Comp_BasePanelOvrd::GetPreferredHeight()
{
    if (! isVisible())
        return 0;
    int h = Comp_Base::GetPreferredHeight();
    if (! showControls)
        return h;
    for (auto& c : controls)
        if (c->IsInUse())
            h += c->GetPreferredHeight();
    return h;
}

void Comp_BasePanelOvrd::SetTextColour (juce::Colour c)
{
    Comp_BasePanel::SetTextColour (c);
    for (auto& control : controls)
        control->SetTextColour (c);
}

void Comp_BasePanelOvrd::buttonClicked (juce::Button* button)
{
    if (button != &GetButton())
        return;
    ShowControls (! showControls, true);
}

void Comp_BasePanelOvrd::resized()
{
    Comp_BasePanel::resized();
    if (! showControls)
        return;
    auto r = getLocalBounds();
    r.removeFromTop (juce::jmin (Comp_Base::GetPreferredHeight(), r.getHeight()));
    for (auto& c : controls)
    {
        if (! c->isVisible())
            continue;
        // The header height comes off first, then each row takes its own. With a header of 60 and
        // two rows of 40, the rows start at y 62 and 102.
        const int h = c->GetPreferredHeight();
        c->setBounds (r.getX(), r.getY() + 2, r.getWidth(), h);
        r.removeFromTop (juce::jmin (h, r.getHeight()));
    }
}
