#pragma once

#include "widgets/Comp_BaseValue.h"

#include <string>

/** A state display of one named parameter, optionally one element of it,
    chosen by a fixed index or by the value of another parameter
    ("name|2", "name|indexname"). Lengths show in inches when the units
    setting says so. Message thread only. */
class Comp_ValueParam : public Comp_BaseValue
{
public:
    static constexpr int noIndex = -1;
    static constexpr int indexFromParameter = -2;

    Comp_ValueParam();
    ~Comp_ValueParam() override;

    void SetParam (const juce::String& reference);
    juce::String GetReference() const { return reference; }
    const std::string& GetKey() const noexcept { return key; }
    int GetIndex() const noexcept { return index; }
    const std::string& GetIndexKey() const noexcept { return indexKey; }
    /** The index a refresh reads with: the fixed one, or the index parameter's value rounded (-1 when unusable). */
    int ResolveIndex() const;

    void RefreshUI() override;

private:
    juce::String reference;
    std::string key;
    int index = noIndex;
    std::string indexKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_ValueParam)
};
