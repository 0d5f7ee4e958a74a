#pragma once

#include "interpreter/exec/ErrorInfoCls.h"
#include "interpreter/source/GMCodeTables.h"
#include "interpreter/source/LineParseCls.h"
#include "interpreter/source/SimpleParameterTable.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ParserTest
{

/** A working state for the line parser: global parameters with some names
    refusing writes (as machine-bound read-only values do), named texts and the
    modal values the parser reads. */
class FakeState : public Interpreter::ParserStateIf
{
public:
    struct Globals : Interpreter::SimpleParameterTable
    {
        std::set<std::string> readOnly;
        bool SetValue (const std::string& name, bool metric, bool noAngle, double value, int index, bool binding) override
        {
            if (readOnly.count (name) > 0)
                return false;
            lastIndex = index;
            return SimpleParameterTable::SetValue (name, metric, noAngle, value, index, binding);
        }
        double GetValue (const std::string& name, bool metric, bool noAngle, int index) override
        {
            lastIndex = index;
            return SimpleParameterTable::GetValue (name, metric, noAngle, index);
        }
        int lastIndex = -99;
    };

    int units = 0, plane = 0, motion = 800, tool = 0, lineResets = 0;
    Globals globals;
    std::map<std::string, std::string> texts;

    int GetUnits() override { return units; }
    int GetPlane() override { return plane; }
    int GetMotionMode() override { return motion; }
    int GetSelectedTool() override { return tool; }
    void ResetLineValue() override { ++lineResets; }
    Interpreter::ParameterTableIf& GetParameters() override { return globals; }
    bool GetNamedText (const std::string& name, std::string& text) override
    {
        const auto it = texts.find (name);
        if (it == texts.end())
            return false;
        text = it->second;
        return true;
    }
    double ToMachineAxis (double value, int axis) override { return value + 100.0 * axis; }
    double ToWorkAxis (double value, int axis) override { return value - 100.0 * axis; }
};

/** A parser over a program held in a line store, with its error record. */
struct Parser
{
    Interpreter::ErrorInfoCls errors;
    FakeState state;
    Interpreter::LineListCls lines;
    Interpreter::LineParseCls parser { &errors };

    Parser()
    {
        Interpreter::BuildCodeRowIndexes();
        parser.SetLineList (&lines);
    }

    /** Starts a run over the given lines; live makes the run drive a (fake) machine. */
    void start (const std::vector<std::string>& program, bool live = false)
    {
        lines.Clear();
        for (const auto& l : program)
            lines.AddLine (l);
        errors.Clear();
        // The parser only tests the sink pointer; it never calls it.
        auto* sink = live ? reinterpret_cast<Interpreter::InterpreterCmdCls*> (&sinkToken) : nullptr;
        parser.BeginWithState (&state, sink, nullptr);
    }

    /** Parses one line as a whole program: gives ParseLine's result. */
    int line (const std::string& text, bool live = false)
    {
        start ({ text }, live);
        return parser.ParseLine();
    }

    /** Runs lines until the end or an error; gives the last result. */
    int run (const std::vector<std::string>& program, bool live = false)
    {
        start (program, live);
        for (int guard = 0; guard < 10000; ++guard)
        {
            const int r = parser.ParseLine();
            if (r != 0)
                return r;
        }
        return 99;
    }

    std::string message() const { return errors.GetMessage(); }
    const Interpreter::LineParseCls::Block& block() const { return parser.Blk; }
    double global (const std::string& name) { return state.globals.GetValue (name, true, true, -1); }

    int sinkToken = 0;
};

} // namespace ParserTest
