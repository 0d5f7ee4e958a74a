#pragma once

#include "panels/Comp_BasePanelSlider.h"

/** The feed panel: the current path speed (units per minute) and, shown by
    its icon, the feed and traverse override strips. The overrides live in
    the settings, where the planner reads them; the strips follow the
    settings on every refresh, so a change made elsewhere shows at once. */
class Comp_FeedPanel : public Comp_BasePanelOvrd,
                       public Comp_BasePanelSlider::SliderListener
{
public:
    Comp_FeedPanel();
    ~Comp_FeedPanel() override;

    Comp_BasePanelSlider* GetStrip (int index) const;

    void UpdateAppearance() override;
    void RefreshUI() override;
    void OverrideValueChanged (Comp_BasePanelSlider* strip, double value) override;

private:
    juce::MemoryBlock iconData;
    juce::Colour iconColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_FeedPanel)
};
