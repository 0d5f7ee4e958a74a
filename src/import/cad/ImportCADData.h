#pragma once

#include <juce_core/juce_core.h>

struct SettingsStruct;

/** The options of the three drawing imports (DXF, HPGL/PLT, SVG): one record
    per import run, filled from the settings entries "importCAD_..." when the
    import command opens its dialog, edited in place by the dialog, copied
    back into the settings on OK and copied whole by the converter.

    A plain value record. Lengths are millimetres, feeds millimetres per
    minute, delays seconds and the spindle speed revolutions per minute
    whatever Units says; the dialog converts lengths and feeds for display
    only. The initialisers are the record's own defaults; a fresh profile's
    settings defaults (which an operator sees first) differ in a few fields
    and come from FromSettings. */
struct ImportCADData
{
    juce::File File;
    /** "DXF", "HPGL/PLT" or "SVG": the dialog's title. */
    juce::String FormatName;

    /** Unit of the drawing's coordinates: 0 millimetres, 1 inches. */
    int Units = 0;
    double Scale = 1.0;
    /** 0 as drawn; 1 top left, 2 top right, 3 centre, 4 bottom left, 5 bottom right to X0 Y0. */
    int Origin = 0;
    int Loops = 1;
    bool InterpolateArcs = false;
    bool Smooth = false;
    bool SortShapes = true;
    bool SortReverseShapes = false;
    bool ProcessShapes = false;
    bool ShapePath = true;
    bool ShapeStroke = false;
    bool ShapeFill = false;
    bool ShapeUnion = false;
    double ShapeOffset = 0.0;         ///< mm
    bool ShapeOffsetRound = false;
    double FeedSpeed = 0.0;           ///< mm/min
    double PlungeSpeed = 0.0;         ///< mm/min
    bool UseToolChange = false;
    bool UseToolChangeOffset = false;
    bool UseToolChangePause = false;
    /** 0 2D (heights from the options), 1 3D (depth from each vertex). */
    int Mode = 1;
    bool UseUVW = false;
    /** 3D axis order: 0 XYZ, 1 ZXY, 2 YZX. */
    int Plane = 0;
    bool SafeHeightEnabled = true;
    double SafeHeight = 0.0;          ///< mm
    double StartHeight = 0.0;         ///< mm
    double StepDown = 0.0;            ///< mm
    double CutHeight = 0.0;           ///< mm
    bool TabEnabled = false;
    double TabDistance = 0.0;         ///< mm
    double TabSize = 0.0;             ///< mm
    bool TangKnifeEnabled = false;
    bool UseSpindle = true;
    double SpindleSpeed = 24000.0;    ///< rpm
    bool UseFlood = false;
    bool UseMist = false;

    /** The four groups that act at every plunge and retract. */
    bool BottomOffSpindle = false, BottomOffFlood = false, BottomOffMist = false;
    double BottomOffDelay = 0.0;      ///< s
    bool BottomOffPause = false;
    bool TopOffSpindle = false, TopOffFlood = false, TopOffMist = false;
    double TopOffDelay = 0.0;
    bool TopOffPause = false;
    bool TopOnSpindle = false, TopOnFlood = false, TopOnMist = false;
    double TopOnDelay = 0.0;
    bool TopOnPause = false;
    bool BottomOnSpindle = false, BottomOnFlood = false, BottomOnMist = false;
    double BottomOnDelay = 0.0;
    bool BottomOnPause = false;

    /** Every field from Units to BottomOnPause from its settings entry (a
        flag is true when its integer is not 0); File and FormatName stay. */
    void FillFrom (const SettingsStruct& s);
    /** The record of these settings, for the file and format given. */
    static ImportCADData FromSettings (const SettingsStruct& s, const juce::File& file, const juce::String& formatName);
    /** The inverse copy: every field from Units to BottomOnPause, flags as 0 or 1. */
    void StoreInto (SettingsStruct& s) const;

    /** The adjustments the dialog makes before it shows the record: the reverse
        option needs sorting, the tool-change offset needs the tool change, tabs
        are 2D only, the UVW and plane choices 3D only, and UVW keeps plane 0. */
    void Adjust();

    bool operator== (const ImportCADData& other) const;
    bool operator!= (const ImportCADData& other) const { return ! (*this == other); }
};
