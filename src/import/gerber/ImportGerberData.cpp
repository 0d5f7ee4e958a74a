/*
 * Copies the import options between the record and the settings, and compares two records. One
 * list of fields is expanded with different macros for reading, storing and comparing, so a field
 * added to it takes part in all three. Its name must exist in both structures, otherwise the code
 * does not compile. File stands outside the list and is handled by hand.
 */
#include "import/gerber/ImportGerberData.h"

#include "settings/SettingsStruct.h"

// Every persisted field once, in the settings' order: its kind (INT, DOUBLE or
// FLAG) and its name, which is the settings entry's name after "importGerber_".
#define CORVANTIX_IMPORT_GERBER_FIELDS(INT, DOUBLE, FLAG) \
    DOUBLE (FeedSpeed) DOUBLE (PlungeSpeed) DOUBLE (SafeHeight) DOUBLE (StartHeight) \
    FLAG (UseToolChange) FLAG (UseToolChangeOffset) FLAG (Mirror) DOUBLE (PCBSizeX) DOUBLE (PCBSizeY) \
    FLAG (UseSpindle) DOUBLE (SpindleSpeed) FLAG (UseFlood) FLAG (UseMist) \
    FLAG (UsePolygons) FLAG (UseTracks) FLAG (UsePads) FLAG (UsePadsWithHoles) \
    FLAG (MarkPadsCircle) FLAG (MarkPadsRectangle) FLAG (MarkPadsOval) FLAG (MarkPadsPolygon) FLAG (MarkPadsOther) \
    DOUBLE (MarkPadsCutHeight) FLAG (MarkPadsPause) INT (MarkPadsToolNumber) \
    FLAG (DrillPadsCircle) FLAG (DrillPadsRectangle) FLAG (DrillPadsOval) FLAG (DrillPadsPolygon) FLAG (DrillPadsOther) \
    DOUBLE (DrillPadsCutHeight) FLAG (DrillPadsPause) INT (DrillPadsToolNumber) \
    FLAG (CutModeIsolation) FLAG (CutModeCenterline) FLAG (CutModeOutline) INT (CutModePasses) \
    DOUBLE (CutModeCutHeight) FLAG (CutModePause) INT (CutModeToolNumber) DOUBLE (CutModeToolDiameter) \
    FLAG (ClearCopperEnabled) FLAG (ClearCopperOutline) DOUBLE (ClearCopperBorder) DOUBLE (ClearCopperCutHeight) \
    FLAG (ClearCopperPause) INT (ClearCopperToolNumber) DOUBLE (ClearCopperToolDiameter)

void ImportGerberData::FillFrom (const SettingsStruct& s)
{
// The settings hold a flag as a number: 1 or 2 reads as true, 0 or −1 as false.
#define READ_VALUE(name) name = s.importGerber_##name;
#define READ_FLAG(name) name = s.importGerber_##name > 0;
    CORVANTIX_IMPORT_GERBER_FIELDS (READ_VALUE, READ_VALUE, READ_FLAG)
#undef READ_VALUE
#undef READ_FLAG
}

ImportGerberData ImportGerberData::FromSettings (const SettingsStruct& s, const juce::File& file)
{
    ImportGerberData d;
    d.File = file;
    d.FillFrom (s);
    return d;
}

void ImportGerberData::StoreInto (SettingsStruct& s) const
{
// Storing brings a flag to 0 or 1, so an entry of 2 that was read goes back as 1.
#define STORE_INT(name) s.importGerber_##name = (int32_t) name;
#define STORE_DOUBLE(name) s.importGerber_##name = name;
#define STORE_FLAG(name) s.importGerber_##name = name ? 1 : 0;
    CORVANTIX_IMPORT_GERBER_FIELDS (STORE_INT, STORE_DOUBLE, STORE_FLAG)
#undef STORE_INT
#undef STORE_DOUBLE
#undef STORE_FLAG
}

void ImportGerberData::Adjust()
{
    // Both switches are only ever lowered here, so a second call changes nothing.
    if (! UseToolChange)
        UseToolChangeOffset = false;
    if (! UsePads)
        UsePadsWithHoles = false;
}

bool ImportGerberData::operator== (const ImportGerberData& o) const
{
    if (File != o.File)
        return false;
// Doubles are compared exactly, without a tolerance, and a NaN makes a record differ even from
// itself.
#define SAME(name) if (name != o.name) return false;
    CORVANTIX_IMPORT_GERBER_FIELDS (SAME, SAME, SAME)
#undef SAME
    return true;
}
