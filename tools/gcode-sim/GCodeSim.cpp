// gcode-sim: the interpreter without a machine or a user interface.
//
//   gcode-sim [--settings FILE] [--tools FILE] PROGRAM
//       loads PROGRAM as File/Open does, runs it to the end against a machine
//       standing at zero and prints every motion command record, one a line.
//   gcode-sim [--settings FILE] [--tools FILE] --quiet PROGRAM
//       only loads and simulates, as File/Open does, collecting the toolpath,
//       and prints one summary line: lines, records, seconds.
//   gcode-sim [--settings FILE] [--tools FILE] --plan [--quiet] PROGRAM
//       runs the records through the trajectory planner and prints one line per
//       sample period (time, nine positions, nine velocities), or with --quiet one
//       summary line (planned seconds, samples, largest speed and acceleration as
//       a fraction of the axis limit, largest deviation from the programmed path).
//
// With --scripts the M-codes M2 to M6 and the measuring subroutines G65 P100
// to P192 run their built-in texts, as in the application; without it they
// are the interpreter's plain codes and unknown subroutines.
//
// On the first error the system's error text goes to standard error and the
// exit code is 1. Nothing is written to disk: the tool table is read without
// remembering its file and no parameters file is attached.

#include "PlanOutput.h"
#include "RecordPrinter.h"
#include "ZeroMachine.h"

#include "core/FileUtils.h"
#include "core/NumberUtils.h"
#include "core/TextEncoding.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "toolpath/GCode_Vertices.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    int usage()
    {
        std::fputs ("usage: gcode-sim [--settings FILE] [--tools FILE] [--scripts] [--plan] [--quiet] PROGRAM\n", stderr);
        return 2;
    }

    int reportError (const Interpreter::ErrorInfoCls& errors)
    {
        std::string text = errors.FormatMessage (true);
        if (text.empty())
            text = "Error in G code";
        std::fprintf (stderr, "%s\n", text.c_str());
        return 1;
    }

    std::string formatSeconds (double seconds)
    {
        return Corvantix::FormatDouble (seconds, 3, false);
    }
}

int main (int argc, char** argv)
{
    std::string settingsPath, toolsPath, programPath;
    bool quiet = false;
    bool plan = false;
    bool scripts = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--settings" && i + 1 < argc)
            settingsPath = argv[++i];
        else if (a == "--tools" && i + 1 < argc)
            toolsPath = argv[++i];
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--plan")
            plan = true;
        else if (a == "--scripts")
            scripts = true;
        else if (! a.empty() && a[0] == '-')
            return usage();
        else if (programPath.empty())
            programPath = a;
        else
            return usage();
    }
    if (programPath.empty())
        return usage();

    Interpreter::BuildCodeRowIndexes();

    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File programFile = cwd.getChildFile (juce::String::fromUTF8 (programPath.c_str()));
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

    Corvantix::ExpressionUtils::Evaluator evaluator;
    ZeroMachine machine;
    Interpreter::ProgramCls program;
    // First: the modal state starts from the settings record it is linked to.
    program.ApplySettings (profileFolder.getFullPathName().toWideCharPointer(), MySettings);
    program.modalState.Reset (true, true, true);
    program.modalState.SetMachineStateProvider (&machine);
    program.modalState.RegisterSystemParameters();
    evaluator.AddSymbolProvider (&program.modalState);
    program.SetExpressionEvaluator (&evaluator);
    Corvantix::BuiltInScriptSource builtInScripts;
    if (scripts)
        program.SetBuiltInScripts (&builtInScripts);

    if (! toolsPath.empty())
    {
        FILE* f = Corvantix::FOpen (toolsPath, "r");
        if (f == nullptr)
        {
            std::fprintf (stderr, "Tool table can not be read: %s\n", toolsPath.c_str());
            return 2;
        }
        program.modalState.toolTable.LoadFromFile (f); // reads and closes; the path is not kept
    }

    const std::wstring wide = programFile.getFullPathName().toWideCharPointer();

    if (quiet && ! plan)
    {
        // The program's own toolpath store, as a load in the program fills it.
        GCode_Vertices toolpath;
        toolpath.SetViewSettings (ToolpathViewSettings::FromRecord (MySettings));
        toolpath.SetDepthRange ([&program] (double& zMin, double& zMax) {
            zMin = program.extents[6][2];
            zMax = program.extents[7][2];
            return true;
        });
        const auto start = std::chrono::steady_clock::now();
        program.LoadFromFile (nullptr, nullptr, &toolpath, true, wide);
        program.WaitForLoad();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (! program.success)
            return reportError (program.messages);

        std::printf ("%d lines, %d records, %d vertices, %s seconds\n", program.lineCount, program.recordCount,
                     toolpath.GetVertexCount(), formatSeconds (seconds).c_str());
        if (program.stopLine != 0 || program.loopCutoffs != 0)
            std::fprintf (stderr, "stopped by a limit: line limit %d, loop cut-offs %d\n", program.stopLine, program.loopCutoffs);
        return 0;
    }

    program.LoadFromFile (nullptr, nullptr, nullptr, true, wide);
    program.WaitForLoad();
    if (! program.success)
        return reportError (program.messages);

    // The run on the (simulated) machine, as the motion engine drives it.
    program.messages.Clear();
    if (plan)
        return RunPlan (program.runner, program.messages, quiet, stdout);

    RecordPrinter printer (stdout);
    Interpreter::InterpreterCls& runner = program.runner;
    runner.SetSinks (&printer, nullptr);

    int r = runner.InitInterp (false, nullptr);
    while (r == 0)
        r = runner.NextInterp();
    if (r == -1)
        r = runner.Finish();

    std::fflush (stdout);
    if (r == 1 || program.messages.HasError())
        return reportError (program.messages);
    return 0;
}
