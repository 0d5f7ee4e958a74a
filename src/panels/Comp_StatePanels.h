#pragma once

#include "widgets/Comp_Base.h"

#include <memory>
#include <vector>

/** One state panel: a vertical stack of displays (and gaps of 15 pixels)
    inside a tab of the state tab. It owns its displays; its refresh reaches
    only the visible ones. */
class Comp_StatePanels : public juce::Component,
                         public UIState
{
public:
    Comp_StatePanels();
    ~Comp_StatePanels() override;

    virtual void UpdateTexts();
    virtual int GetPreferredHeight();
    virtual void LayoutChildren();
    virtual void UpdateAppearance() {}
    void RefreshUI() override;
    void resized() override;

    /** The entries from the top; null entries are gaps. */
    int GetEntryCount() const noexcept { return (int) entries.size(); }
    Comp_Base* GetEntry (int index) const;
    /** Appends a display (added as a visible child) and answers it. */
    Comp_Base* AddDisplay (std::unique_ptr<Comp_Base> display);
    void AddGap();
    void DeleteDisplays();

private:
    std::vector<std::unique_ptr<Comp_Base>> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_StatePanels)
};
