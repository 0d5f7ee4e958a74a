#pragma once

#include "core/NameValueCls.h"
#include "expression/Evaluator.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseCls.h"
#include "interpreter/run/SubsCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <string>
#include <vector>

namespace ParserTest
{

/** The lines of a string list, for comparisons. */
inline std::vector<std::string> Items (const Corvantix::StringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back (list.GetAt (i));
    return out;
}

/** A line parser that keeps the last statement the expression evaluator
    reported, so that tests can see the text an EXPR[...] handed over. */
class RecordingParser : public Interpreter::LineParseCls
{
public:
    using LineParseCls::LineParseCls;
    void OnResult (const std::string& statement, const std::string&, double) override { seen = statement; }
    void OnError (const std::string& statement, const std::string& message) override
    {
        seen = statement;
        lastError = message;
    }
    std::string seen, lastError;
};

/** Records the index that a write to a bound named value carried. */
struct IndexRecorder : Corvantix::NameValueCls::LookupCls
{
    double ReadValue (int32_t, int32_t index) override { lastIndex = index; return 0.0; }
    int WriteValue (int32_t, int32_t index, uint8_t, double) override { lastIndex = index; return 1; }
    int lastIndex = -99;
};

/** A parser over a program held in a line store, with its error record, a
    real modal state as working state and the expression evaluator. */
struct Parser
{
    Interpreter::ErrorInfoCls errors;
    Interpreter::ModalStateCls state;
    Interpreter::LineListCls lines;
    Interpreter::SubsCls subs;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    RecordingParser parser { &errors, &subs };

    Parser()
    {
        Interpreter::BuildCodeRowIndexes();
        parser.SetLineList (&lines);
        parser.SetExpressionEvaluator (&evaluator);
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
    const Interpreter::LineParseCls::Block& block() const { return parser.GetBlock(); }
    double global (const std::string& name) { return state.parameters.GetValue (name, true, true, -1); }
    Corvantix::NameValueCls& locals() { return parser.GetCalls().GetCurrent()->Locals; }

    int sinkToken = 0;
};

} // namespace ParserTest
