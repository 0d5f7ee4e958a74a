#pragma once

#include "widgets/Comp_BasePanel.h"

#include <functional>
#include <memory>
#include <vector>

/** A value panel with a list of extra controls below its header (the rows of
    the feed and spindle override panels) that its icon button shows and
    hides. A control is shown exactly when the controls are shown and the
    control is in use. The panel reports its header height while the controls
    are hidden and 0 while it is hidden itself. It owns its controls. */
class Comp_BasePanelOvrd : public Comp_BasePanel
{
public:
    /** What the panel needs of one control row (the override strip derives from it). */
    class Control : public Comp_Base
    {
    public:
        using Comp_Base::Comp_Base;
        /** Whether the panel shows this row when its controls are shown. */
        virtual bool IsInUse() const = 0;
    };

    using ControlFactory = std::function<std::unique_ptr<Control> (int index)>;

    /** Makes count controls, numbered from 0, with the panel's text colour. */
    Comp_BasePanelOvrd (int count, const ControlFactory& makeControl);
    ~Comp_BasePanelOvrd() override;

    void ShowControls (bool show, bool layOutParent);
    bool IsShowingControls() const noexcept { return showControls; }
    int GetControlCount() const noexcept { return (int) controls.size(); }
    Control* GetControl (int index) const;

    void RefreshUI() override {}
    int GetPreferredHeight() override;
    void SetTextColour (juce::Colour colour) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

private:
    void applyVisibility();

    std::vector<std::unique_ptr<Control>> controls;
    bool showControls = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_BasePanelOvrd)
};
