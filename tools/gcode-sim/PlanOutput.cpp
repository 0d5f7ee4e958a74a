/*
 * Feeds a program's motion records to the trajectory planner on demand: the planner asks for a
 * record, and the interpreter is stepped only while the queue is empty. RecordQueue is the
 * runner's sink and holds copies until the planner takes them, oldest first. One listener follows
 * the samples, either a plain summary or SamplePrinter, which prints each sample and keeps the
 * same sums. RunPlan then makes the exit code from the interpreter's result first and the
 * planner's final state second.
 */
#include "PlanOutput.h"

#include "core/NumberUtils.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "motioncmd/MotionCmd.h"
#include "motion/PlanSimulatorCls.h"
#include "motion/PlanSummaryCls.h"

#include <deque>
#include <string>

namespace
{
    /** Takes the runner's records one at a time for the planner. */
    class RecordQueue : public Interpreter::InterpreterCmdCls
    {
    public:
        int AddCmd (MotionCmd::Data* record) override
        {
            // Null records and records of type 0 are dropped, so they never reach the planner. The
            // rest are stored by value, so a queued record does not depend on the caller's storage
            // after this returns.
            if (record != nullptr && record->type != 0)
                records.push_back (*record);
            return 1;
        }
        std::deque<MotionCmd::Data> records;
    };

    /** Prints every sample, one line each. */
    class SamplePrinter : public PlanSummaryCls
    {
    public:
        SamplePrinter (int capacity, std::FILE* f) : PlanSummaryCls (capacity), out (f) {}

        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
        {
            line.clear();
            line += Corvantix::FormatDouble (s.time, 6, false);
            for (double p : s.position)
            {
                line += ' ';
                line += Corvantix::FormatDouble (p, 6, false);
            }
            for (double v : s.velocity)
            {
                line += ' ';
                line += Corvantix::FormatDouble (v, 6, false);
            }
            line += '\n';
            std::fputs (line.c_str(), out);
            // The base class gathers the sums; without this call the samples would print but the
            // totals would miss them.
            PlanSummaryCls::PlanSampleDone (sim, s);
        }

    private:
        std::FILE* out;
        std::string line;
    };

    /** The operator's message for a planner state that ends a run early, or null. */
    const char* StateMessage (MotionInterp::StateEnum s)
    {
        switch (s)
        {
            case MotionInterp::stateZeroSpeed: return "Can not move with zero speed.";
            case MotionInterp::stateLimit: return "Machine limit reached.";
            case MotionInterp::stateSyncFailed: return "Synchronization failed.";
            case MotionInterp::stateCallbackFailed: return "Connection with controller failed.";
            case MotionInterp::stateNoBegin: return "Can not move from unknown position.";
            case MotionInterp::stateEnd: return nullptr;
            // Only stateEnd counts as success, so a state without its own case still gives a
            // message and exit code 1.
            default: return "The run did not reach its end.";
        }
    }

    const char axisLetters[] = "XYZABCUVW";
}

int RunPlan (Interpreter::InterpreterCls& runner, Interpreter::ErrorInfoCls& messages, bool quiet, std::FILE* out)
{
    RecordQueue queue;
    runner.SetSinks (&queue, nullptr);
    int result = runner.InitInterp (false, nullptr);
    bool runnerDone = result != 0;

    // The planner pulls records; the runner is stepped whenever it needs more.
    auto source = [&] (MotionCmd::Data& record) {
        // One step may queue no record, one or several, hence the loop. When NextInterp answers
        // -1, Finish runs and its result replaces the -1; whatever it queues is still handed out,
        // because the queue is tested again below.
        while (queue.records.empty() && ! runnerDone)
        {
            result = runner.NextInterp();
            if (result == -1)
                result = runner.Finish();
            if (result != 0)
                runnerDone = true;
        }
        if (queue.records.empty())
            return false;
        record = queue.records.front();
        queue.records.pop_front();
        return true;
    };

    PlanSimulatorCls sim (MySettings, MySettings.motionEngineBuffer);
    SamplePrinter printer (sim.GetRing().GetCapacity(), out);
    PlanSummaryCls summary (sim.GetRing().GetCapacity());
    const auto run = sim.Run (source, quiet ? static_cast<PlanSimulatorCls::Listener*> (&summary) : &printer);
    const PlanSummaryCls& sums = quiet ? summary : static_cast<const PlanSummaryCls&> (printer);

    if (quiet)
    {
        std::string text = Corvantix::FormatDouble (sums.plannedSeconds, 3, false) + " s planned, "
                         + std::to_string (sums.samples) + " samples, speed "
                         + Corvantix::FormatDouble (sums.maxSpeedRatio, 3, false) + " of limit";
        // A negative index means that no axis holds the maximum, and the letter is left out; index
        // 2 adds " (Z)".
        if (sums.maxSpeedAxis >= 0)
            text += std::string (" (") + axisLetters[sums.maxSpeedAxis] + ")";
        text += ", acceleration " + Corvantix::FormatDouble (sums.maxAccelRatio, 3, false) + " of limit";
        if (sums.maxAccelAxis >= 0)
            text += std::string (" (") + axisLetters[sums.maxAccelAxis] + ")";
        text += ", deviation " + Corvantix::FormatDouble (sums.maxDeviation, 6, false) + "\n";
        std::fputs (text.c_str(), out);
    }
    std::fflush (out);

    // Checked before the planner state: after an interpreter error the source merely runs dry,
    // which the planner can't tell from the program's end.
    if (result == 1 || messages.HasError())
    {
        std::string text = messages.FormatMessage (true);
        std::fprintf (stderr, "%s\n", text.empty() ? "Error in G code" : text.c_str());
        return 1;
    }
    if (const char* message = StateMessage (run.state))
    {
        std::fprintf (stderr, "%s\n", message);
        return 1;
    }
    return 0;
}
