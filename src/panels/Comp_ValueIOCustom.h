#pragma once

#include "panels/Comp_ValueIO.h"

#include <memory>
#include <vector>

/** A freely composed lamp row ("ER,,ES", "O1", "_mypar|2"): controller
    flags, single port bits and named parameters, laid out from the right
    edge in the order written; an empty item is a half gap. Also the status
    lamp row of the main form. */
class Comp_ValueIOCustom : public Comp_ValueIO
{
public:
    Comp_ValueIOCustom();
    ~Comp_ValueIOCustom() override;

    /** Builds the row; size 0 keeps the current LED size. */
    void SetLedList (const juce::String& list, int size);
    int GetRowWidth() const noexcept { return rowWidth; }
    /** The lamps from the right edge leftwards; null entries are gaps. */
    const std::vector<std::unique_ptr<Comp_LED>>& GetRowLamps() const noexcept { return row; }

    void SetLedSize (int size) override;
    void RefreshUI() override;
    void resized() override;

private:
    void computeRowWidth();

    std::vector<std::unique_ptr<Comp_LED>> row;
    int rowWidth = 0;
};
