/*
 * Copies unit and curve tolerance from the settings; any non-zero unit becomes 1.
 */
#include "import/ImportSettings.h"

#include "settings/SettingsStruct.h"

ImportSettings ImportSettings::From (const SettingsStruct& s)
{
    ImportSettings r;
    r.OutputUnits = s.units != 0 ? 1 : 0;
    r.CurveTolerance = s.curveTolerance;
    return r;
}
