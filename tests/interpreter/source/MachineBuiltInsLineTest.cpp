// The machine built-ins of the expressions as a G-code line hands them to the
// evaluator, over the recording services of the expression tests.
#include "ParserFixture.h"

#include "expression/builtins/FakeMachineServices.h"

#include <gtest/gtest.h>

using MachineTest::FakeMachineServices;

TEST (MachineBuiltInsInProgramLines, ValuesAndMessagesReachTheLine)
{
    FakeMachineServices machine;
    machine.inches = true;
    ParserTest::Parser p;
    p.evaluator.SetMachineServices (&machine);
    constexpr bool live = true;

    ASSERT_EQ (p.line ("[EXPR[mmtounit(25.4)]]", live), 0) << p.message();
    EXPECT_NEAR (p.global ("_expr"), 1.0, 1e-12);
    ASSERT_EQ (p.line ("[EXPR[0 + out(3, 1) + tomachine(1, 1)]]", live), 0) << p.message();
    EXPECT_EQ (p.global ("_expr"), 1 + 201);
    ASSERT_EQ (machine.outputs.size(), 1u);
    EXPECT_EQ (machine.outputs[0].index, 3);

    EXPECT_EQ (p.line ("[EXPR[out(3)]]", live), 1);
    EXPECT_EQ (p.message(), "Function 'out' expects 2 parameters.");
    EXPECT_EQ (p.line ("[EXPR[jog(1, 2, 3)]]", live), 1);
    EXPECT_EQ (p.message(), "Function 'jog' expects 4 or 10 parameters.");
    EXPECT_EQ (machine.outputs.size(), 1u);
}

// A line of a run that drives no machine (the load's preview, where ACTIVE[]
// is 0) neither acts on the machine nor waits; the same line of a machine run
// does both.
TEST (MachineBuiltInsInProgramLines, APreviewLineActsOnNothingAndWaitsForNothing)
{
    FakeMachineServices machine;
    ParserTest::Parser p;
    p.evaluator.SetMachineServices (&machine);
    const std::string line = "[EXPR[0 + start() + out(3, 1) + cmd('Machine.Start') + startfn('a.nc')"
                             " + startcode('G0 X1') + msg('m') + sleep(1e9)]]";

    ASSERT_EQ (p.line (line), 0) << p.message();
    EXPECT_EQ (p.global ("_expr"), 1) << "only the sleep's own answer";
    EXPECT_TRUE (machine.calls.empty() && machine.outputs.empty() && machine.commands.empty()
                 && machine.started.empty() && machine.messages.empty());

    ASSERT_EQ (p.line ("[EXPR[stop()]]"), 0) << "a stop is never held back";
    EXPECT_EQ (machine.calls, std::vector<std::string> { "stop" });

    machine.calls.clear();
    ASSERT_EQ (p.line ("[EXPR[0 + start() + out(3, 1) + cmd('Machine.Start') + startfn('a.nc')"
                       " + startcode('G0 X1') + msg('m') + sleep(0)]]", true), 0) << p.message();
    EXPECT_EQ (p.global ("_expr"), 6);
    EXPECT_EQ (machine.calls, std::vector<std::string> { "start" });
    EXPECT_EQ (machine.outputs.size(), 1u);
    EXPECT_EQ (machine.commands.size(), 1u);
    EXPECT_EQ (machine.started, (std::vector<std::string> { "file:a.nc", "code:G0 X1" }));
    EXPECT_EQ (machine.messages, std::vector<std::string> { "m" });
}
