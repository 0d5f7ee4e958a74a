#pragma once

struct SettingsStruct;

/** The few program settings that the importers read besides their own option
    records, taken as values when an import starts: the importers never read
    the global settings record. */
struct ImportSettings
{
    /** The program's unit, the "units" setting: 0 millimetres (G21), 1 inches (G20). */
    int OutputUnits = 0;
    /** "curveTolerance": the chord error allowed where arcs and curves become
        straight segments, in millimetres. */
    double CurveTolerance = 0.05;

    static ImportSettings From (const SettingsStruct& s);
};
