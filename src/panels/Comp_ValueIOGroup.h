#pragma once

#include "controllers/IOGroupInfo.h"
#include "widgets/Comp_Base.h"
#include "widgets/Comp_LED.h"

#include <memory>
#include <vector>

/** A group of the controller's own I/O description: lamps (kind 4) and
    double-width analog lamps (kind 5) with their labels, small gaps (1),
    lamp-step gaps (2) and row breaks (3), laid out from the right edge. A
    group with a collapsed row count shows that many rows until a double
    click shows all. */
class Comp_ValueIOGroup : public Comp_Base
{
public:
    explicit Comp_ValueIOGroup (const IOGroupInfo& info);
    ~Comp_ValueIOGroup() override;

    int GetGroupId() const noexcept { return groupId; }
    int GetRowsShown() const noexcept { return rowsShown; }
    int GetTotalRows() const noexcept { return totalRows; }
    int GetLampCount() const noexcept { return (int) lamps.size(); }
    Comp_LED* GetLamp (int i) const;
    juce::String GetCaption() const { return caption.getText(); }

    int GetPreferredHeight() override;
    void UpdateAppearance() override;
    void UpdateTexts() override;
    void SetValueColour (juce::Colour colour) override;
    void RefreshUI() override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    int entryCount() const;

    int groupId;
    juce::String name;
    int collapsedRows;
    IOGroupInfo::Entry entries[IOGroupInfo::maxEntries];
    juce::Label caption;
    std::vector<std::unique_ptr<Comp_LED>> lamps;
    int rowsShown = 1;
    int totalRows = 1;
    int ledSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_ValueIOGroup)
};
