#pragma once

#include "panels/Comp_FeedPanel.h"
#include "panels/Comp_SpindlePanel.h"

/** The speed block of the left column: the feed panel over the spindle
    panel, each shown as its setting says; the block hides itself when both
    are hidden. */
class Comp_SpeedPanels : public Comp_Base
{
public:
    Comp_SpeedPanels();
    ~Comp_SpeedPanels() override;

    Comp_FeedPanel& GetFeedPanel() noexcept { return feed; }
    Comp_SpindlePanel& GetSpindlePanel() noexcept { return spindle; }

    void UpdateAppearance() override;
    void RefreshUI() override;
    int GetPreferredHeight() override;
    void resized() override;

private:
    Comp_FeedPanel feed;
    Comp_SpindlePanel spindle;
    /** The height last asked of the column, so that a strip shown or hidden re-lays it out once. */
    int requestedHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_SpeedPanels)
};
