/*
 * Converts the CSV and DXF export options between the settings record, which keeps each switch as
 * a number, and the records the dialogs edit. A switch is on for values above 0 and goes back as 1
 * or 0; the target file is passed in by the caller and not stored.
 */
#include "import/export/ExportOptions.h"

#include "settings/SettingsStruct.h"

ExportCSVData ExportCSVData::FromSettings (const SettingsStruct& s, const juce::File& file)
{
    ExportCSVData d;
    d.File = file;
    d.UseAxisNames = s.exportCSV_UseAxisNames > 0;
    // The reader keeps the code between 1 and 255; a record made otherwise is clamped here too.
    d.Separator = (uint8_t) juce::jlimit (1, 255, (int) s.exportCSV_Separator);
    d.SkipUnusedValue = s.exportCSV_SkipUnusedValue > 0;
    d.SkipSameValue = s.exportCSV_SkipSameValue > 0;
    return d;
}

void ExportCSVData::StoreInto (SettingsStruct& s) const
{
    s.exportCSV_UseAxisNames = UseAxisNames ? 1 : 0;
    // Stored without a clamp: a 0 comes back from FromSettings as 1.
    s.exportCSV_Separator = Separator;
    s.exportCSV_SkipUnusedValue = SkipUnusedValue ? 1 : 0;
    s.exportCSV_SkipSameValue = SkipSameValue ? 1 : 0;
}

ExportDXFData ExportDXFData::FromSettings (const SettingsStruct& s, const juce::File& file)
{
    ExportDXFData d;
    d.File = file;
    d.InterpolateArcs = s.exportDXF_InterpolateArcs > 0;
    d.Force2D = s.exportDXF_Force2D > 0;
    return d;
}

void ExportDXFData::StoreInto (SettingsStruct& s) const
{
    s.exportDXF_InterpolateArcs = InterpolateArcs ? 1 : 0;
    s.exportDXF_Force2D = Force2D ? 1 : 0;
}
