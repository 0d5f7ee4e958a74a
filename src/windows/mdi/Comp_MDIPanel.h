#pragma once

#include "windows/mdi/Comp_MDI.h"

#include <functional>

/** The small holder of the MDI line: the line takes the bottom strip of the
    panel at its preferred height (its line count times the text size). The
    G-code listing places it under the listing and is told through the
    layout request when the line's height may have changed. Message thread. */
class Comp_MDIPanel : public juce::Component
{
public:
    Comp_MDIPanel();

    Comp_MDI& GetMDI() noexcept { return mdi; }
    int GetPreferredHeight() const { return mdi.GetPreferredHeight(); }
    /** Applies the line's appearance and lays the panel out again. */
    void UpdateAppearance();
    /** Who lays the panel out again when the line's height changes (the
        G-code listing); by default the panel's parent. */
    void SetLayoutRequest (std::function<void()> request) { layoutRequest = std::move (request); }

    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    void requestLayout();

    Comp_MDI mdi;
    std::function<void()> layoutRequest;
};
