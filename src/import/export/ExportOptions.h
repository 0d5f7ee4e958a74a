#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct SettingsStruct;

/** The options of the CSV export of the loaded program's path, as its dialog
    edits them. The export command fills the record from the settings before
    the dialog opens and stores it back when the operator confirms. */
struct ExportCSVData
{
    juce::File File;
    bool UseAxisNames = true;
    uint8_t Separator = 9;        ///< character code: 9 tab, 32 space, 59 semicolon from the dialog
    bool SkipUnusedValue = true;
    bool SkipSameValue = true;

    static ExportCSVData FromSettings (const SettingsStruct& s, const juce::File& file);
    void StoreInto (SettingsStruct& s) const;
};

/** The options of the DXF export, as its dialog edits them. */
struct ExportDXFData
{
    juce::File File;
    bool InterpolateArcs = false;
    bool Force2D = false;

    static ExportDXFData FromSettings (const SettingsStruct& s, const juce::File& file);
    void StoreInto (SettingsStruct& s) const;
};
