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

    ASSERT_EQ (p.line ("[EXPR[mmtounit(25.4)]]"), 0) << p.message();
    EXPECT_NEAR (p.global ("_expr"), 1.0, 1e-12);
    ASSERT_EQ (p.line ("[EXPR[0 + out(3, 1) + tomachine(1, 1)]]"), 0) << p.message();
    EXPECT_EQ (p.global ("_expr"), 1 + 201);
    ASSERT_EQ (machine.outputs.size(), 1u);
    EXPECT_EQ (machine.outputs[0].index, 3);

    EXPECT_EQ (p.line ("[EXPR[out(3)]]"), 1);
    EXPECT_EQ (p.message(), "Function 'out' expects 2 parameters.");
    EXPECT_EQ (p.line ("[EXPR[jog(1, 2, 3)]]"), 1);
    EXPECT_EQ (p.message(), "Function 'jog' expects 4 or 10 parameters.");
    EXPECT_EQ (machine.outputs.size(), 1u);
}
