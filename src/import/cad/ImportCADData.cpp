/*
 * Copies the import options between the record and the settings, and compares two records, by
 * expanding one field list with a different macro for each job. A persisted field missing from
 * that list would be neither loaded, stored nor compared. File and FormatName are not in the list,
 * so FromSettings and the comparison handle them by hand.
 */
#include "import/cad/ImportCADData.h"

#include "settings/SettingsStruct.h"

// Every persisted field once, in the record's order: its kind (INT, DOUBLE or
// FLAG) and its name, which is the settings entry's name after "importCAD_".
#define CORVANTIX_IMPORT_CAD_FIELDS(INT, DOUBLE, FLAG) \
    INT (Units) DOUBLE (Scale) INT (Origin) INT (Loops) \
    FLAG (InterpolateArcs) FLAG (Smooth) FLAG (SortShapes) FLAG (SortReverseShapes) \
    FLAG (ProcessShapes) FLAG (ShapePath) FLAG (ShapeStroke) FLAG (ShapeFill) FLAG (ShapeUnion) \
    DOUBLE (ShapeOffset) FLAG (ShapeOffsetRound) DOUBLE (FeedSpeed) DOUBLE (PlungeSpeed) \
    FLAG (UseToolChange) FLAG (UseToolChangeOffset) FLAG (UseToolChangePause) \
    INT (Mode) FLAG (UseUVW) INT (Plane) FLAG (SafeHeightEnabled) \
    DOUBLE (SafeHeight) DOUBLE (StartHeight) DOUBLE (StepDown) DOUBLE (CutHeight) \
    FLAG (TabEnabled) DOUBLE (TabDistance) DOUBLE (TabSize) FLAG (TangKnifeEnabled) \
    FLAG (UseSpindle) DOUBLE (SpindleSpeed) FLAG (UseFlood) FLAG (UseMist) \
    FLAG (BottomOffSpindle) FLAG (BottomOffFlood) FLAG (BottomOffMist) DOUBLE (BottomOffDelay) FLAG (BottomOffPause) \
    FLAG (TopOffSpindle) FLAG (TopOffFlood) FLAG (TopOffMist) DOUBLE (TopOffDelay) FLAG (TopOffPause) \
    FLAG (TopOnSpindle) FLAG (TopOnFlood) FLAG (TopOnMist) DOUBLE (TopOnDelay) FLAG (TopOnPause) \
    FLAG (BottomOnSpindle) FLAG (BottomOnFlood) FLAG (BottomOnMist) DOUBLE (BottomOnDelay) FLAG (BottomOnPause)

void ImportCADData::FillFrom (const SettingsStruct& s)
{
#define READ_VALUE(name) name = s.importCAD_##name;
#define READ_FLAG(name) name = s.importCAD_##name != 0;
    CORVANTIX_IMPORT_CAD_FIELDS (READ_VALUE, READ_VALUE, READ_FLAG)
#undef READ_VALUE
#undef READ_FLAG
}

ImportCADData ImportCADData::FromSettings (const SettingsStruct& s, const juce::File& file, const juce::String& formatName)
{
    ImportCADData d;
    d.File = file;
    d.FormatName = formatName;
    d.FillFrom (s);
    return d;
}

// Flags are normalised on the way: a setting of 5 loads as true and is stored back as 1.
void ImportCADData::StoreInto (SettingsStruct& s) const
{
#define STORE_INT(name) s.importCAD_##name = (int32_t) name;
#define STORE_DOUBLE(name) s.importCAD_##name = name;
#define STORE_FLAG(name) s.importCAD_##name = name ? 1 : 0;
    CORVANTIX_IMPORT_CAD_FIELDS (STORE_INT, STORE_DOUBLE, STORE_FLAG)
#undef STORE_INT
#undef STORE_DOUBLE
#undef STORE_FLAG
}

// Any Mode other than 1 counts as 2D here. The UVW test comes last, after 2D has cleared the flag,
// so it matters only in 3D: Mode 1 with UseUVW and Plane 2 ends with Plane 0 and TabEnabled false.
void ImportCADData::Adjust()
{
    if (! SortShapes)
        SortReverseShapes = false;
    if (! UseToolChange)
        UseToolChangeOffset = false;
    if (Mode == 1)
        TabEnabled = false;
    else
    {
        UseUVW = false;
        Plane = 0;
    }
    if (UseUVW)
        Plane = 0;
}

// Doubles are compared exactly, with no tolerance, so the smallest change makes two records
// differ, and a NaN field makes a record unequal even to itself.
bool ImportCADData::operator== (const ImportCADData& o) const
{
    if (File != o.File || FormatName != o.FormatName)
        return false;
#define SAME(name) if (name != o.name) return false;
    CORVANTIX_IMPORT_CAD_FIELDS (SAME, SAME, SAME)
#undef SAME
    return true;
}
