#pragma once

#include "../state/FakeMachineStateProvider.h"

#include "expression/Evaluator.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/exec/PositionCollectorCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"
#include "settings/SettingsDefaults.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace RunTest
{

/** The settings record at its defaults, once per process (the record is zero until
    read); a run takes its values through its options. */
inline void DefaultSettings()
{
    static std::once_flag once;
    std::call_once (once, [] { CorvantixTest::ReadSettingsInto (MySettings); });
}

/** A command sink that keeps copies of what it takes and can refuse offers. */
class RecordingSink : public Interpreter::InterpreterCmdCls
{
public:
    int AddCmd (MotionCmd::Data* record) override
    {
        ++offers;
        if (record != nullptr)
            offeredLines.push_back (record->line);
        if (refuse.load() > 0)
        {
            --refuse;
            return 0;
        }
        records.push_back (*record);
        return 1;
    }

    std::vector<int> Types() const
    {
        std::vector<int> t;
        for (const auto& r : records)
            t.push_back (r.type);
        return t;
    }

    std::vector<MotionCmd::Data> records;
    std::vector<int> offeredLines;
    std::atomic<int> refuse { 0 };
    int offers = 0;
};

/** A runner over a program in memory with a modal state, a fake machine at
    zero and the expression evaluator. */
struct Runner
{
    Interpreter::ErrorInfoCls errors;
    Interpreter::ModalStateCls state;
    Interpreter::ModalStateCls stored;
    CorvantixTest::FakeMachineStateProvider machine;
    Interpreter::LineListCls lines;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    Interpreter::InterpreterCls runner { &errors };
    RecordingSink sink;
    Interpreter::PositionCollectorCls preview;

    Runner()
    {
        DefaultSettings();
        Interpreter::BuildCodeRowIndexes();
        state.Reset (true, true, true);
        stored.valid = false;
        runner.SetLineList (&lines);
        runner.SetModalState (&state, &stored);
        runner.SetExpressionEvaluator (&evaluator);
        Interpreter::LineParseCls::Options o;
        o.EventScripts = false;
        o.Settings = Interpreter::RunSettings::FromRecord (MySettings);
        runner.SetOptions (o);
    }

    void Program (const std::vector<std::string>& text)
    {
        runner.GetSubs().Clear();
        lines.Clear();
        for (const auto& l : text)
            lines.AddLine (l);
        errors.Clear();
    }

    /** Runs the program on the fake machine with the recording sink; the final result. */
    int Machine (const std::vector<std::string>& text, int guard = 100000)
    {
        Program (text);
        state.SetMachineStateProvider (&machine);
        runner.SetSinks (&sink, nullptr);
        int r = runner.InitInterp (true, nullptr);
        while (r == 0 && --guard > 0)
            r = runner.NextInterp();
        if (r == -1)
            r = runner.Finish();
        return r;
    }

    /** Runs the program to the end without motion, into the preview collector. */
    int Simulate (const std::vector<std::string>& text)
    {
        Program (text);
        runner.SetSinks (nullptr, &preview);
        runner.GetOptions().NoStartCheckA = true;
        return runner.RunToEnd (true);
    }

    Interpreter::LineParseCls& Parser() { return runner.GetParser(); }
    std::string Message() const { return errors.GetMessage(); }
};

} // namespace RunTest
