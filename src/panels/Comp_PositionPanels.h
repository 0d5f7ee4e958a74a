#pragma once

#include "panels/Comp_PositionPanel.h"
#include "panels/Comp_PositionPanelGCode.h"

#include <array>
#include <memory>

/** The stack of axis panels of one position tab: nine panels of one kind,
    shown in the rows that "uiPositionAxisOrder" names. The panels of one
    refresh all read the same positions, taken once per tick. */
class Comp_PositionPanels : public juce::Component,
                            public UIState
{
public:
    static constexpr int axisCount = 9;

    explicit Comp_PositionPanels (int kind);
    ~Comp_PositionPanels() override;

    int GetKind() const noexcept { return kind; }
    Comp_PositionPanel* GetAxisPanel (int index) const;
    void SetShowDoubleValue (bool show);
    bool IsShowDoubleValue() const noexcept { return showDoubleValue; }
    void SetCommands (CommandsCls* table);
    /** G-code kind: where the selected line's position comes from. */
    void SetLinePositionSource (const Comp_PositionPanelGCode::LinePositionFn& source);

    void UpdateAppearance();
    void RefreshUI() override;
    /** Refreshes the placed panels from one set of positions. */
    void RefreshFrom (const Comp_PositionPanel::Snapshot& positions);
    void resized() override;

private:
    int kind;
    std::array<std::unique_ptr<Comp_PositionPanel>, axisCount> panels;
    bool showDoubleValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_PositionPanels)
};
