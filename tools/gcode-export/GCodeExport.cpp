// gcode-export: the path exports without a user interface.
//
//   gcode-export [--settings FILE] [--set KEY=VALUE]... [--format CSV|DXF] [--time-limit SECONDS] PROGRAM OUTPUT
//       reads PROGRAM, runs it to the end without a machine (from zero) with
//       the export options of the settings file (else a fresh profile's) and
//       writes its path to OUTPUT as File/Export CSV or Export DXF does: the
//       format comes from OUTPUT's extension or --format. --set changes one
//       export option of the settings: exportCSV_UseAxisNames,
//       exportCSV_Separator, exportCSV_SkipUnusedValue, exportCSV_SkipSameValue,
//       exportDXF_InterpolateArcs or exportDXF_Force2D (an integer).
//       The whole program runs, whatever the preview's limits; --time-limit
//       (a positive number, the command's bound when not given) fails the
//       export of a program that has not ended by then.
//
// A G-code error prints its text on standard error and exits with 1 (the
// file then holds the path up to the error, as the command leaves it); a
// file that cannot be written, and a program that has not ended within the
// time limit (no file is written then), exit with 1 too; usage errors and
// an unreadable settings file exit with 2.

#include "core/NumberUtils.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "import/export/GCode2CSV.h"
#include "import/export/GCode2Dxf.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "settings/SettingsStruct.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
int usage()
{
    std::fputs ("usage: gcode-export [--settings FILE] [--set KEY=VALUE]... [--format CSV|DXF] [--time-limit SECONDS]"
                " PROGRAM OUTPUT\n",
                stderr);
    return 2;
}

/** Sets one export option of the record; false for another key or a value that is no integer. */
bool setOption (SettingsStruct& s, const std::string& assignment)
{
    const juce::String text = juce::String::fromUTF8 (assignment.c_str());
    const juce::String key = text.upToFirstOccurrenceOf ("=", false, false);
    const juce::String value = text.fromFirstOccurrenceOf ("=", false, false);
    if (! text.contains ("=") || value.isEmpty() || ! value.containsOnly ("-0123456789"))
        return false;
    const int n = value.getIntValue();
    if (key == "exportCSV_UseAxisNames") s.exportCSV_UseAxisNames = n;
    else if (key == "exportCSV_Separator") s.exportCSV_Separator = juce::jlimit (1, 255, n);
    else if (key == "exportCSV_SkipUnusedValue") s.exportCSV_SkipUnusedValue = n;
    else if (key == "exportCSV_SkipSameValue") s.exportCSV_SkipSameValue = n;
    else if (key == "exportDXF_InterpolateArcs") s.exportDXF_InterpolateArcs = n;
    else if (key == "exportDXF_Force2D") s.exportDXF_Force2D = n;
    else return false;
    return true;
}
}

int main (int argc, char** argv)
{
    std::string settingsPath, formatName, programPath, outputPath;
    std::vector<std::string> assignments;
    int timeLimitMs = ProgramExportSetup::defaultTimeLimitMs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--settings" && i + 1 < argc)
            settingsPath = argv[++i];
        else if (a == "--time-limit" && i + 1 < argc)
        {
            double seconds = 0.0;
            if (! Corvantix::ParseDoubleStrict (juce::String::fromUTF8 (argv[++i]), seconds) || ! (seconds > 0.0)
                || seconds > 1.0e6)
                return usage();
            timeLimitMs = std::max (1, (int) std::lround (seconds * 1000.0));
        }
        else if (a == "--set" && i + 1 < argc)
            assignments.push_back (argv[++i]);
        else if (a == "--format" && i + 1 < argc)
            formatName = argv[++i];
        else if (! a.empty() && a[0] == '-')
            return usage();
        else if (programPath.empty())
            programPath = a;
        else if (outputPath.empty())
            outputPath = a;
        else
            return usage();
    }
    if (programPath.empty() || outputPath.empty())
        return usage();

    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File programFile = cwd.getChildFile (juce::String::fromUTF8 (programPath.c_str()));
    const juce::File output = cwd.getChildFile (juce::String::fromUTF8 (outputPath.c_str()));
    juce::String format = juce::String::fromUTF8 (formatName.c_str()).toUpperCase();
    if (format.isEmpty())
        format = output.getFileExtension().trimCharactersAtStart (".").toUpperCase();
    if (format != "CSV" && format != "DXF")
    {
        std::fprintf (stderr, "Unknown export format: %s (name CSV or DXF with --format)\n", format.toRawUTF8());
        return 2;
    }

    juce::File profileFolder = programFile.getParentDirectory();
    if (! settingsPath.empty())
    {
        const juce::File settingsFile = cwd.getChildFile (juce::String::fromUTF8 (settingsPath.c_str()));
        if (! MyGlobals.ReloadSettingsFrom (settingsFile))
        {
            std::fprintf (stderr, "Settings file can not be read: %s\n", settingsPath.c_str());
            return 2;
        }
        profileFolder = settingsFile.getParentDirectory();
    }
    else
    {
        MyGlobals.ReadSettings(); // every setting at its default
    }
    for (const auto& assignment : assignments)
        if (! setOption (MySettings, assignment))
        {
            std::fprintf (stderr, "Not an export option: %s\n", assignment.c_str());
            return 2;
        }
    Interpreter::BuildCodeRowIndexes();

    Corvantix::ExpressionUtils::Evaluator evaluator;
    Interpreter::ProgramCls program;
    program.ApplySettings (profileFolder.getFullPathName().toWideCharPointer(), MySettings);
    program.modalState.Reset (true, true, true);
    program.modalState.RegisterSystemParameters();
    evaluator.AddSymbolProvider (&program.modalState);
    program.SetExpressionEvaluator (&evaluator);
    if (program.lines.LoadFromFile (programFile.getFullPathName().toWideCharPointer()) <= 0
        || program.lines.GetLineCount() == 0)
    {
        std::fprintf (stderr, "Program can not be read or is empty: %s\n", programPath.c_str());
        return 2;
    }

    ProgramExportSetup setup;
    setup.lines = &program.lines;
    setup.modalState = &program.modalState;
    setup.subsPath = program.subsPath;
    setup.options = program.simulationOptions;
    setup.evaluator = &evaluator;
    setup.timeLimitMs = timeLimitMs;

    ProgramExportResult result;
    if (format == "CSV")
        result = GCode2CSV (ExportCSVData::FromSettings (MySettings, output), GCode2CSV::AxisOrderOf (MySettings)).Run (setup);
    else
        result = GCode2Dxf (ExportDXFData::FromSettings (MySettings, output)).Run (setup);

    if (result.IsStopped())
    {
        std::fprintf (stderr, "%s\n", result.error.c_str());
        return 1;
    }
    if (! result.IsWritten())
    {
        std::fprintf (stderr, "%s can not be written: %s\n", outputPath.c_str(), result.writeError.c_str());
        return 1;
    }
    if (! result.complete)
    {
        std::fprintf (stderr, "%s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
