// Expression evaluation with and without parsing, and the cube solver.
#include "expression/Evaluator.h"
#include "expression/cube/CubeSolver.h"
#include "expression/cube/CubieCube.h"
#include "expression/parser/Parser.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Corvantix::ExpressionUtils;

namespace
{
const char* const statement = "a = 2 * sin(x) + 1";

std::vector<std::string> scrambledStates (int count)
{
    // The fixed seed gives the same scrambles in every run, so timings of different builds
    // compare.
    std::mt19937 random (42);
    std::vector<std::string> states;
    for (int i = 0; i < count; ++i)
    {
        CubieCube cube;
        // The remainder is taken while the random number is still unsigned, which keeps the move
        // index within 0 to 5.
        for (int m = 0; m < 30; ++m)
            cube.Multiply (CubieCube::BasicMove (int (random() % 6)));
        states.push_back (cube.ToFacelets());
    }
    return states;
}
}

// First in the file: the first solve of the process builds the tables.
static void BM_CubeFirstSolveBuildsTables (benchmark::State& state)
{
    const auto states = scrambledStates (1);
    for (auto _ : state)
        benchmark::DoNotOptimize (CubeSolve (states[0], nullptr));
}
// Limited to one iteration because a second pass would find the tables built and time an ordinary
// solve.
BENCHMARK (BM_CubeFirstSolveBuildsTables)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_CubeSolve (benchmark::State& state)
{
    const auto states = scrambledStates (64);
    // An untimed solve, so that the tables exist before the loop even when a filter runs this
    // benchmark alone.
    CubeSolve (states[0], nullptr);
    size_t i = 0;
    // Cycles through the 64 states, since one scramble may be much easier than another; pass 65
    // takes the first state again.
    for (auto _ : state)
        benchmark::DoNotOptimize (CubeSolve (states[i++ % states.size()], nullptr));
}
BENCHMARK (BM_CubeSolve)->Unit (benchmark::kMillisecond);

static void BM_ExpressionEvaluateParsed (benchmark::State& state)
{
    Scope scope;
    scope.SetSymbol ("x", false, 0.5);
    std::string input = statement, text, error, resultText;
    TermRef tree;
    // Parsed once before the loop, so the passes time only the walk over the finished tree.
    ParseStatement (tree, input, text, error, &resultText);
    for (auto _ : state)
        benchmark::DoNotOptimize (EvaluateTerm (tree, scope));
}
BENCHMARK (BM_ExpressionEvaluateParsed);

static void BM_ExpressionParseAndEvaluate (benchmark::State& state)
{
    Evaluator evaluator;
    evaluator.SetSymbolValue ("x", false, 0.5);
    double value = 0;
    std::string error;
    for (auto _ : state)
    {
        // Takes the text again on each pass, so parsing is part of the time, unlike in
        // BM_ExpressionEvaluateParsed.
        evaluator.Execute (statement, value, error);
        benchmark::DoNotOptimize (value);
    }
}
BENCHMARK (BM_ExpressionParseAndEvaluate);

static void BM_ExpressionParseOnly (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string input = statement, text, error, resultText;
        TermRef tree;
        ParseStatement (tree, input, text, error, &resultText);
        benchmark::DoNotOptimize (tree.Get());
    }
}
BENCHMARK (BM_ExpressionParseOnly);
