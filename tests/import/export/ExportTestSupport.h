#pragma once

#include "expression/Evaluator.h"
#include "import/export/ProgramExport.h"
#include "interpreter/exec/PositionCollectorCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsStruct.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace ExportTest
{
/** A program in memory with the modal state and evaluator a loaded program
    has, and the setup an export takes from them. */
struct Program
{
    Program()
    {
        static std::once_flag once;
        std::call_once (once, [] {
            CorvantixTest::ReadSettingsInto (MySettings);
            Interpreter::BuildCodeRowIndexes();
        });
        state.Reset (true, true, true);
        state.RegisterSystemParameters();
        evaluator.AddSymbolProvider (&state);
        setup.lines = &lines;
        setup.modalState = &state;
        setup.options.EventScripts = false;
        setup.options.Settings = Interpreter::RunSettings::FromRecord (MySettings);
        setup.evaluator = &evaluator;
    }

    explicit Program (const std::vector<std::string>& text) : Program() { Set (text); }

    void Set (const std::vector<std::string>& text)
    {
        lines.Clear();
        for (const auto& l : text)
            lines.AddLine (l);
    }

    /** The points the interpreter reports for the program, as the exporters get them. */
    std::vector<struct Interpreter::PositionCollectorCls::Point> Toolpath()
    {
        Interpreter::PositionCollectorCls collector;
        ProgramExportResult r;
        ProgramExport::Run (setup, collector, true, r);
        return collector.GetPoints();
    }

    Interpreter::LineListCls lines;
    Interpreter::ModalStateCls state;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    ProgramExportSetup setup;
};

/** Gives the run the limits a loaded program's preview has (the settings'
    loop and time limits, a line limit small enough for the test programs). */
inline void WithPreviewLimits (Program& p)
{
    p.setup.options.LoopLimit = MySettings.uiLoopLimit;
    p.setup.options.LineLimit = 200;
    p.setup.options.TimeLimit = MySettings.uiTimeLimit;
}

/** Loops of 300 passes of 0.1 mm along X: more passes than the preview's
    loop limit, more lines than its line limit above. */
inline std::vector<std::vector<std::string>> LongLoops()
{
    return { { "G21 G91 G17", "G0 X0", "o100 repeat [300]", "G1 X0.1 F100", "o100 endrepeat", "M30" },
             { "G21 G91 G17", "G0 X0", "#1 = 0", "o101 while [#1 lt 300]", "G1 X0.1 F100", "#1 = [#1 + 1]",
               "o101 endwhile", "M30" } };
}

/** Programs that never end: a loop with a move, a loop without one, and a
    main program that restarts itself. */
inline std::vector<std::vector<std::string>> EndlessPrograms()
{
    return { { "G21 G91", "G0 X0", "o100 while [1]", "G1 X0.1 F100", "o100 endwhile", "M30" },
             { "G21 G91", "G0 X0", "G1 X1 F100", "o100 while [1]", "#1 = [#1 + 1]", "o100 endwhile", "M30" },
             { "G21 G91", "G0 X0", "G1 X1 F100", "M99" } };
}

/** The POLYLINE entities of an R12 drawing as this system writes them. */
struct DxfVertex
{
    double x = 0, y = 0, z = 0, bulge = 0;
    int flags = 0;
};

struct DxfPolyline
{
    std::string layer;
    int flags = 0;
    double elevation = 0;
    std::vector<DxfVertex> vertices;
};

struct DxfDrawing
{
    bool complete = false;   ///< ends with EOF
    std::vector<DxfPolyline> polylines;
};

inline DxfDrawing ReadDxf (const juce::File& file)
{
    DxfDrawing d;
    const auto lines = juce::StringArray::fromLines (file.loadFileAsString());
    DxfPolyline* polyline = nullptr;
    DxfVertex* vertex = nullptr;
    for (int i = 0; i + 1 < lines.size(); i += 2)
    {
        const int code = lines[i].trim().getIntValue();
        const juce::String value = lines[i + 1].trim();
        if (code == 0)
        {
            vertex = nullptr;
            if (value == "POLYLINE")
            {
                d.polylines.emplace_back();
                polyline = &d.polylines.back();
            }
            else if (value == "VERTEX" && polyline != nullptr)
            {
                polyline->vertices.emplace_back();
                vertex = &polyline->vertices.back();
            }
            else if (value == "SEQEND")
                polyline = nullptr;
            else if (value == "EOF")
                d.complete = true;
            continue;
        }
        if (vertex != nullptr)
        {
            if (code == 10) vertex->x = value.getDoubleValue();
            if (code == 20) vertex->y = value.getDoubleValue();
            if (code == 30) vertex->z = value.getDoubleValue();
            if (code == 42) vertex->bulge = value.getDoubleValue();
            if (code == 70) vertex->flags = value.getIntValue();
        }
        else if (polyline != nullptr)
        {
            if (code == 8) polyline->layer = value.toStdString();
            if (code == 30) polyline->elevation = value.getDoubleValue();
            if (code == 70) polyline->flags = value.getIntValue();
        }
    }
    return d;
}
} // namespace ExportTest
