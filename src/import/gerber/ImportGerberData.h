#pragma once

#include <juce_core/juce_core.h>

struct SettingsStruct;

/** The options of the Gerber import: one record per import run, filled from
    the settings entries "importGerber_..." when the import command opens its
    dialog, edited in place by the dialog, copied back into the settings on OK
    and copied whole by the converter.

    A plain value record. Lengths are millimetres and feeds millimetres per
    minute whatever the "units" setting says; the dialog converts them for
    display only. The initialisers are the record's own defaults; the
    settings' defaults (what an operator sees first) come from FromSettings. */
struct ImportGerberData
{
    juce::File File;

    double FeedSpeed = 0.0;            ///< mm/min
    double PlungeSpeed = 0.0;          ///< mm/min
    double SafeHeight = 0.0;           ///< mm
    double StartHeight = 0.0;          ///< mm
    bool UseToolChange = false;
    bool UseToolChangeOffset = false;
    bool Mirror = false;
    /** Board width of the mirror; 0: mirror about the file's own X zero. */
    double PCBSizeX = 0.0;
    double PCBSizeY = 0.0;             ///< kept and passed on, not used
    bool UseSpindle = true;
    double SpindleSpeed = -1.0;        ///< rpm
    bool UseFlood = false;
    bool UseMist = false;

    /** Which objects count as copper: regions, tracks, flashed pads, pad holes. */
    bool UsePolygons = true;
    bool UseTracks = true;
    bool UsePads = true;
    bool UsePadsWithHoles = true;

    /** Pads whose centres are spot-marked, by aperture kind. */
    bool MarkPadsCircle = false, MarkPadsRectangle = false, MarkPadsOval = false, MarkPadsPolygon = false,
         MarkPadsOther = false;
    double MarkPadsCutHeight = 0.0;
    bool MarkPadsPause = false;
    int MarkPadsToolNumber = 0;

    /** Pads whose centres are drilled, by aperture kind. */
    bool DrillPadsCircle = false, DrillPadsRectangle = false, DrillPadsOval = false, DrillPadsPolygon = false,
         DrillPadsOther = false;
    double DrillPadsCutHeight = 0.0;
    bool DrillPadsPause = false;
    int DrillPadsToolNumber = 0;

    /** The cutting path: isolation contours, track centre lines or track outlines. */
    bool CutModeIsolation = true;
    bool CutModeCenterline = false;
    bool CutModeOutline = false;
    int CutModePasses = 1;
    double CutModeCutHeight = 0.0;
    bool CutModePause = false;
    int CutModeToolNumber = 0;
    double CutModeToolDiameter = 0.0;  ///< mm

    /** Clearing of the copper between the isolation and the board border. */
    bool ClearCopperEnabled = false;
    bool ClearCopperOutline = true;
    double ClearCopperBorder = 0.0;    ///< mm
    double ClearCopperCutHeight = 0.0;
    bool ClearCopperPause = false;
    int ClearCopperToolNumber = 0;
    double ClearCopperToolDiameter = 0.0;   ///< mm

    /** Every field but File from its settings entry (a flag is true when its
        integer is above 0). */
    void FillFrom (const SettingsStruct& s);
    static ImportGerberData FromSettings (const SettingsStruct& s, const juce::File& file);
    /** The inverse copy: every field but File, flags as 0 or 1. */
    void StoreInto (SettingsStruct& s) const;

    /** The corrections the dialog makes before it shows the record: the
        tool-change offset needs the tool change, pad holes need the pads. */
    void Adjust();

    bool operator== (const ImportGerberData& other) const;
    bool operator!= (const ImportGerberData& other) const { return ! (*this == other); }
};
