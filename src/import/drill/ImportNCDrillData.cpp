/*
 * Moves the drill options between settings and record and compares records through one field list,
 * expanded with different macros for each job, so a field added to the list joins all three.
 */
#include "import/drill/ImportNCDrillData.h"

#include "settings/SettingsStruct.h"

// Every persisted field once, in the settings' order: its kind and its name,
// which is the settings entry's name after "importNCDrill_".
#define CORVANTIX_IMPORT_NCDRILL_FIELDS(DOUBLE, FLAG) \
    DOUBLE (FeedSpeed) DOUBLE (PlungeSpeed) DOUBLE (SafeHeight) DOUBLE (StartHeight) DOUBLE (CutHeight) \
    FLAG (UseToolChange) FLAG (UseToolChangeOffset) FLAG (UseSpindle) FLAG (UseFlood) FLAG (UseMist) \
    FLAG (Mirror) DOUBLE (SizeX) DOUBLE (SizeY)

void ImportNCDrillData::FillFrom (const SettingsStruct& s)
{
#define READ_VALUE(name) name = s.importNCDrill_##name;
#define READ_FLAG(name) name = s.importNCDrill_##name > 0;
    CORVANTIX_IMPORT_NCDRILL_FIELDS (READ_VALUE, READ_FLAG)
#undef READ_VALUE
#undef READ_FLAG
}

ImportNCDrillData ImportNCDrillData::FromSettings (const SettingsStruct& s, const juce::File& file)
{
    // Fields outside the list keep their defaults; FormatInteger and FormatDecimal start at 0,
    // which leaves the detection free to choose the digits.
    ImportNCDrillData d;
    d.File = file;
    d.FillFrom (s);
    return d;
}

void ImportNCDrillData::StoreInto (SettingsStruct& s) const
{
#define STORE_DOUBLE(name) s.importNCDrill_##name = name;
// An entry of 2 reads as true and goes back as 1.
#define STORE_FLAG(name) s.importNCDrill_##name = name ? 1 : 0;
    CORVANTIX_IMPORT_NCDRILL_FIELDS (STORE_DOUBLE, STORE_FLAG)
#undef STORE_DOUBLE
#undef STORE_FLAG
}

void ImportNCDrillData::Adjust()
{
    // Switching the tool change on again does not bring the offset back.
    if (! UseToolChange)
        UseToolChangeOffset = false;
}

bool ImportNCDrillData::operator== (const ImportNCDrillData& o) const
{
    // These fields are not in the list, so each needs its own test here.
    if (File != o.File || Millimeters != o.Millimeters || KeepLeadingZeros != o.KeepLeadingZeros
        || KeepTrailingZeros != o.KeepTrailingZeros || FormatInteger != o.FormatInteger
        || FormatDecimal != o.FormatDecimal || SpindleSpeed != o.SpindleSpeed)
        return false;
// Doubles compare exactly; a NaN makes even a record and its copy unequal.
#define SAME(name) if (name != o.name) return false;
    CORVANTIX_IMPORT_NCDRILL_FIELDS (SAME, SAME)
#undef SAME
    return true;
}
