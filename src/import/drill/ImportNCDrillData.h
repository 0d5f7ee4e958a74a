#pragma once

#include <juce_core/juce_core.h>

struct SettingsStruct;

/** The options of the NC drill (Excellon) import: one record per import,
    filled from the settings entries "importNCDrill_..." when the import
    command opens its dialog, edited in place by the dialog, whose detection
    sets the reading options from the file, and copied whole by the
    converter. The reading options (units, zeros, digits) are never stored:
    they come from the file each time.

    A plain value record; lengths in millimetres and feeds in mm/min whatever
    the "units" setting says. */
struct ImportNCDrillData
{
    juce::File File;

    // How the file is read.
    bool Millimeters = true;           ///< coordinates and diameters in mm (false: inches)
    bool KeepLeadingZeros = true;      ///< coordinates without '.' carry their leading zeros
    bool KeepTrailingZeros = true;     ///< ... and their trailing zeros
    int FormatInteger = 0;             ///< digits before the implied point; 0 unknown
    int FormatDecimal = 0;             ///< digits after it; 0 unknown

    // How the holes are drilled.
    double FeedSpeed = 0.0;            ///< mm/min
    double PlungeSpeed = 0.0;          ///< mm/min
    double SafeHeight = 0.0;           ///< mm, rapid moves between holes
    double StartHeight = 0.0;          ///< mm, where each plunge starts
    double CutHeight = 0.0;            ///< mm, the depth of the holes
    bool UseToolChange = false;
    bool UseToolChangeOffset = false;
    bool UseSpindle = true;
    bool UseFlood = false;
    bool UseMist = false;
    bool Mirror = false;               ///< mirror the holes in X
    double SizeX = 0.0;                ///< mm, the board width of the mirror; 0: the holes' width
    double SizeY = 0.0;                ///< mm, kept and passed on
    double SpindleSpeed = -1.0;        ///< rpm; -1 starts the spindle without S

    /** The thirteen persisted fields from their settings entries (a flag is
        true when its integer is above 0). */
    void FillFrom (const SettingsStruct& s);
    static ImportNCDrillData FromSettings (const SettingsStruct& s, const juce::File& file);
    /** The inverse copy of the persisted fields, flags as 0 or 1. */
    void StoreInto (SettingsStruct& s) const;

    /** The correction the dialog makes before it shows the record: the
        tool-change offset needs the tool change. */
    void Adjust();

    bool operator== (const ImportNCDrillData& other) const;
    bool operator!= (const ImportNCDrillData& other) const { return ! (*this == other); }
};
