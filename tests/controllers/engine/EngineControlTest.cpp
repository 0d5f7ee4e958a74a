// Pause, resume, stop, feed override changes and emergency stops at random
// moments of a loop of runs on the simulator: the machine comes to rest on
// the programmed path, resumes from where it rested, and every record reaches
// the controller exactly once, in order.

#include "EngineTestSupport.h"

#include <cmath>
#include <random>

using namespace EngineTest;

namespace
{
    /** A square of four sides with an output switched on each corner, run in
        exact-stop mode so that the path is the square itself. */
    const std::string squareProgram =
        "G21 G90 G61 G0 X0 Y0 Z0\n" // 1, exact stop: the corners are not rounded
        "G1 X12 F2400\n"            // 2
        "M62 P1 Q1\n"               // 3
        "G1 Y12\n"                  // 4
        "M62 P2 Q1\n"               // 5
        "G1 X0\n"                   // 6
        "M62 P3 Q1\n"               // 7
        "G1 Y0\n"                   // 8
        "M62 P4 Q1\n"               // 9
        "M30\n";                    // 10

    /** Distance of (x, y) from the square's outline. */
    double distanceFromSquare (double x, double y)
    {
        const double dx = std::min (std::fabs (x), std::fabs (x - 12.0));
        const double dy = std::min (std::fabs (y), std::fabs (y - 12.0));
        const bool insideX = x >= -1e-6 && x <= 12.0 + 1e-6;
        const bool insideY = y >= -1e-6 && y <= 12.0 + 1e-6;
        if (insideX && insideY)
            return std::min (dx, dy);
        return std::hypot (insideX ? 0.0 : dx, insideY ? 0.0 : dy);
    }
}

TEST_F (Engine, InterruptionsAtRandomMomentsKeepThePathAndTheRecords)
{
    MySettings.motionMaxSpeed = 60.0;
    Start();
    Load (squareProgram);

    std::mt19937 random (20240611u);
    const int runs = 6;
    for (int run = 0; run < runs; ++run)
    {
        // Every run starts at the origin.
        if (std::hypot (MachineAxis (0), MachineAxis (1)) > 1e-6)
        {
            ASSERT_TRUE (engine->StartCode (nullptr, "G90 G0 X0 Y0", false, nullptr));
            ASSERT_TRUE (WaitIdle());
        }
        sim->ClearCalls();
        MachineStatus.outputs.store (0);
        std::atomic<int> ended { 0 };
        ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1)) << run;

        const bool estopRun = run % 3 == 2;
        const int interruptions = estopRun ? 1 : 2;
        for (int k = 0; k < interruptions && ended.load() == 0; ++k)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100 + (int) (random() % 400)));
            engine->GetControlBlock().SetFeedOverride (0.5 + (random() % 10) / 10.0);

            if (estopRun)
            {
                machine.SetEStop (1);
                ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 3000)) << run;
                ASSERT_TRUE (WaitFor ([&] { return MachineStatus.speed.load() == 0.0; }, 1000));
                EXPECT_LT (distanceFromSquare (MachineAxis (0), MachineAxis (1)), 2e-3) << run;
                machine.SetEStop (0);
                break;
            }

            if (! engine->RequestPause())
                continue;
            if (! WaitFor ([&] { return engine->GetControlRequest() == MotionControlBlock::requestPaused || ended.load() > 0; }))
                FAIL() << "the pause was never acknowledged";
            if (ended.load() > 0)
                break;
            ASSERT_TRUE (WaitFor ([&] { return machine.IsBuffEmpty(); }));
            const double px = MachineAxis (0), py = MachineAxis (1);
            EXPECT_LT (distanceFromSquare (px, py), 2e-3) << "at rest on the path, run " << run;
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            EXPECT_EQ (MachineAxis (0), px) << "nothing moves while paused";

            if (run % 3 == 1 && k == 1)
            {
                ASSERT_TRUE (engine->RequestStop());
                break;
            }
            const size_t before = sim->Calls().size();
            ASSERT_TRUE (engine->RequestResume());
            ASSERT_TRUE (WaitFor ([&] { return sim->Calls().size() > before + 2 || ended.load() > 0; }));
            // The first moves after the resume start where the machine rested.
            for (size_t i = before; i < std::min (before + 3, sim->Calls().size()); ++i)
            {
                const auto c = sim->Calls()[i];
                if (c.name == "Move")
                {
                    EXPECT_LT (std::hypot (c.steps[0] / 1000.0 - px, c.steps[1] / 1000.0 - py), 0.2) << run;
                    break;
                }
            }
        }

        ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 60000)) << run;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_EQ (ended.load(), 1) << run;
        engine->GetControlBlock().SetFeedOverride (1.0);

        // No record lost or repeated: the outputs came once each, in order,
        // and the move lines never went back.
        const auto calls = sim->Calls();
        std::vector<int> outputs;
        int lastLine = -1;
        for (const auto& c : calls)
        {
            if (c.name == "Output")
                outputs.push_back (c.a);
            if (c.name == "Move" && c.line >= 0)
            {
                EXPECT_GE (c.line, lastLine) << run;
                lastLine = c.line;
            }
        }
        for (size_t i = 0; i < outputs.size(); ++i)
            EXPECT_EQ (outputs[i], (int) i + 1) << run;
        const bool completed = ! estopRun && run % 3 != 1;
        if (completed)
        {
            EXPECT_EQ (outputs.size(), 4u) << run;
            EXPECT_NEAR (MachineAxis (0), 0.0, 1e-3);
            EXPECT_NEAR (MachineAxis (1), 0.0, 1e-3);
        }
        EXPECT_LT (distanceFromSquare (MachineAxis (0), MachineAxis (1)), 2e-3) << run;
    }
}
