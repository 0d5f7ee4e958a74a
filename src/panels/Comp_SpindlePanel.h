#pragma once

#include "panels/Comp_BasePanelSlider.h"

#include <functional>

/** The spindle panel: the spindle speed chosen for display and, shown by its
    icon, the spindle override strip. A changed override is stored in the
    settings and handed to the spindle update, which re-sends the speed to a
    ready controller. */
class Comp_SpindlePanel : public Comp_BasePanelOvrd,
                          public Comp_BasePanelSlider::SliderListener
{
public:
    Comp_SpindlePanel();
    ~Comp_SpindlePanel() override;

    Comp_BasePanelSlider* GetStrip() const;
    /** Re-sends the spindle speed after an override change; unset: nothing is sent. */
    void SetSpindleUpdate (std::function<void()> update) { spindleUpdate = std::move (update); }

    void UpdateAppearance() override;
    void RefreshUI() override;
    void OverrideValueChanged (Comp_BasePanelSlider* strip, double value) override;

private:
    std::function<void()> spindleUpdate;
    juce::MemoryBlock iconData;
    juce::Colour iconColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_SpindlePanel)
};
