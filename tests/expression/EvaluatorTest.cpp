// The evaluator's entry points, its scope and symbol providers, and the
// limits that keep hostile texts from overflowing the stack.
#include "expression/Evaluator.h"

#include "expression/ErrorException.h"
#include "expression/parser/Parser.h"
#include "expression/terms/FunctionTerm.h"
#include "expression/terms/LeafTerms.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace Corvantix::ExpressionUtils;

namespace
{
// Keeps the callbacks in the order they arrive, results and errors apart. Both lists share one
// record type, so for an error the message sits in text and value is a plain 0. Assigning {} to a
// recorder empties both lists between runs.
struct Recorder : Callback
{
    struct Result { std::string statement, text; double value; };

    void OnResult (const std::string& statement, const std::string& text, double value) override
    {
        results.push_back ({ statement, text, value });
    }
    void OnError (const std::string& statement, const std::string& message) override
    {
        errors.push_back ({ statement, message, 0.0 });
    }

    std::vector<Result> results, errors;
};

/** Answers for names that begin with "_", as the interpreter's parameters do. */
struct ParameterProvider : SymbolProvider
{
    // At least one character must follow the underscore, so "_" alone is refused here and stays an
    // ordinary symbol of the evaluator.
    bool HasSymbol (const std::string& name) override { return name.size() >= 2 && name[0] == '_'; }
    bool GetSymbol (const std::string& name, double& value) override
    {
        // Counted before the lookup, so a read that finds nothing counts as well. A count of 0
        // therefore proves that the evaluator never asked.
        ++reads;
        const auto found = values.find (name);
        // A name without a value gives NaN and false. A stored NaN or infinity is reported as
        // false in the same way.
        value = found != values.end() ? found->second : std::nan ("");
        return std::isfinite (value);
    }
    void SetSymbol (const std::string& name, double value) override { values[name] = value; }

    std::map<std::string, double> values;
    int reads = 0;
};

// Repeats open, then writes middle, then repeats close: ("abs(", 2, "x", ")") gives "abs(abs(x))".
// With an empty close it builds prefix chains such as "a=a=1".
std::string nested (const std::string& open, int depth, const std::string& middle, const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += middle;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}
}

TEST (ExpressionEvaluator, ReportsEachStatementAndItsText)
{
    Evaluator evaluator;
    Recorder recorder;
    double value = 0;
    std::string error;

    // The outer blanks and the separators are gone from the reported statements, and value is that
    // of the last statement, here 2 * 3.
    EXPECT_TRUE (evaluator.Execute ("  a=2; b=a*3  ", value, error, &recorder));
    EXPECT_EQ (value, 6);
    ASSERT_EQ (recorder.results.size(), 2u);
    EXPECT_EQ (recorder.results[0].statement, "a=2");
    EXPECT_EQ (recorder.results[0].value, 2);
    EXPECT_EQ (recorder.results[1].statement, "b=a*3");

    recorder = {};
    // An empty text still runs as one empty statement with the value 0, so a callback hears
    // exactly one result.
    EXPECT_TRUE (evaluator.Execute ("", value, error, &recorder));
    ASSERT_EQ (recorder.results.size(), 1u);
    EXPECT_EQ (recorder.results[0].statement, "");
    EXPECT_EQ (value, 0);

    recorder = {};
    // The second semicolon closes an empty statement of its own, which is reported and brings the
    // value back from 1 to 0. Nothing after that last semicolon counts as a third statement.
    EXPECT_TRUE (evaluator.Execute ("a=1;;", value, error, &recorder));
    EXPECT_EQ (recorder.results.size(), 2u);
    EXPECT_EQ (value, 0);
}

TEST (ExpressionEvaluator, StopsAtTheFailingStatement)
{
    Evaluator evaluator;
    Recorder recorder;
    // Starts at 7 so that the 0 expected below can only come from the failing call.
    double value = 7;
    std::string error;

    EXPECT_FALSE (evaluator.Execute ("a=5; 1+; c=1", value, error, &recorder));
    EXPECT_EQ (value, 0);
    EXPECT_EQ (error, "Expected expression after \"+\"");
    ASSERT_EQ (recorder.errors.size(), 1u);
    // A parse error reports everything from the failing statement to the end of the text, with a
    // closing semicolon added. "c=1" is therefore part of the reported text although it never ran.
    EXPECT_EQ (recorder.errors[0].statement, "1+; c=1;");
    EXPECT_EQ (recorder.errors[0].text, error);
    ASSERT_EQ (recorder.results.size(), 1u);
    double c = 0;
    // Asking for a symbol that was never set succeeds and gives NaN, so the return value does not
    // tell whether the symbol exists. Here the NaN shows that "c=1" was not reached.
    EXPECT_TRUE (evaluator.GetSymbolValue ("c", c));
    EXPECT_TRUE (std::isnan (c));
    double a = 0;
    evaluator.GetSymbolValue ("a", a);
    // Statements before the failing one keep their effect; an error does not roll back
    // assignments.
    EXPECT_EQ (a, 5);

    recorder = {};
    // A statement that opens with a symbol name and goes on with an operator is refused. That is
    // why other texts in these tests wrap such sums in parentheses, as in "(.y + _)".
    EXPECT_FALSE (evaluator.Execute ("a=5; b+1", value, error, &recorder));
    EXPECT_EQ (error, "Syntax error: \"b+1;\"");
    EXPECT_EQ (recorder.errors.at (0).statement, "b+1;");

    // An evaluation error reports the statement without its separator.
    recorder = {};
    EXPECT_FALSE (evaluator.Execute ("x = 1; log(0); y = 2", value, error, &recorder));
    EXPECT_EQ (error, "Function 'log' expects parameter larger than zero.");
    EXPECT_EQ (recorder.errors.at (0).statement, "log(0)");
}

TEST (ExpressionEvaluator, DefaultCallbackAndEvaluate)
{
    Evaluator evaluator;
    Recorder fallback;
    evaluator.SetCallback (&fallback);
    double value = 0;

    // No callback is handed over, so the error goes to the one set as default.
    EXPECT_FALSE (evaluator.Evaluate ("sin()", value));
    ASSERT_EQ (fallback.errors.size(), 1u);
    EXPECT_EQ (fallback.errors[0].text, "Function 'sin' expects 1 parameters.");

    Recorder own;
    // A callback given with the call replaces the default one instead of adding to it, so fallback
    // hears nothing of this result.
    EXPECT_TRUE (evaluator.Evaluate ("2 + 2", value, &own));
    EXPECT_EQ (value, 4);
    EXPECT_EQ (own.results.size(), 1u);
    EXPECT_EQ (fallback.results.size(), 0u);

    EXPECT_TRUE (evaluator.EvaluateW (L"r = 3 * 1.5", value));
    EXPECT_EQ (value, 4.5);
    std::string error;
    // The wide text comes back in the message as narrow text, so the letter must survive the
    // conversion to match the narrow literal.
    EXPECT_FALSE (evaluator.ExecuteW (L"\u00e4 = 1", value, error, nullptr));
    EXPECT_EQ (error, "Syntax error: \"\u00e4 = 1;\"");
}

TEST (ExpressionEvaluator, ProvidersAnswerFirstExceptForDotNames)
{
    Evaluator evaluator;
    ParameterProvider provider;
    evaluator.AddSymbolProvider (&provider);
    double value = 0;

    // The assignment lands in the provider, not in the evaluator's own table, because the provider
    // claims the name.
    EXPECT_TRUE (evaluator.Evaluate ("_x = 4", value));
    EXPECT_EQ (provider.values["_x"], 4);

    // A value in the own table under a provider's name is shadowed by the provider.
    evaluator.SetSymbolValue ("_x", false, 99);
    evaluator.GetSymbolValue ("_x", value);
    EXPECT_EQ (value, 4);

    // "." names never reach the providers; "_" alone is not a provider name.
    provider.reads = 0;
    EXPECT_TRUE (evaluator.Evaluate (".y = 2; _ = 3; (.y + _)", value));
    EXPECT_EQ (value, 5);
    // Reset just before the run, the counter covers these three statements only: neither writing
    // nor reading ".y" and "_" led to a GetSymbol call.
    EXPECT_EQ (provider.reads, 0);
    EXPECT_EQ (provider.values.count (".y"), 0u);

    // The empty name reads as 0, unlike an unset name, which reads as NaN.
    EXPECT_TRUE (evaluator.GetSymbolValue ("", value));
    EXPECT_EQ (value, 0);

    // Clearing empties the evaluator's own table only. ".y" is gone afterwards, while "_x" still
    // answers 4 because that value lives in the provider.
    evaluator.ClearSymbols();
    evaluator.GetSymbolValue (".y", value);
    EXPECT_TRUE (std::isnan (value));
    evaluator.GetSymbolValue ("_x", value);
    EXPECT_EQ (value, 4);
}

TEST (ExpressionEvaluator, SymbolNamesAreCaseSensitive)
{
    Evaluator evaluator;
    double value = 0;
    EXPECT_TRUE (evaluator.Evaluate ("Abc = 1; abc = 2; (Abc * 10 + abc)", value));
    // Two separate symbols give 1 * 10 + 2 = 12. If the names were folded into one, the second
    // assignment would win and the sum would be 22.
    EXPECT_EQ (value, 12);
}

TEST (ExpressionEvaluator, CallDepthLimit)
{
    Evaluator evaluator;
    double value = 0;
    std::string error;

    // 256 nested calls evaluate; a symbol inside 257 fails.
    EXPECT_TRUE (evaluator.Execute (nested ("abs(", 256, "-2", ")"), value, error)) << error;
    EXPECT_EQ (value, 2);
    // x was never set, yet the run succeeds; an unset symbol is no error at this depth or any
    // smaller one tried here.
    EXPECT_TRUE (evaluator.Execute (nested ("abs(", 256, "x", ")"), value, error)) << error;
    // Plain nesting is enough for this message; no symbol in the text refers to itself.
    EXPECT_FALSE (evaluator.Execute (nested ("abs(", 257, "x", ")"), value, error));
    EXPECT_EQ (error, "Recursive symbol references");
    EXPECT_FALSE (evaluator.Execute (nested ("exec(", 258, "1", ")"), value, error));
    EXPECT_EQ (error, "Recursive symbol references");
}

TEST (ExpressionEvaluator, HostileNestingIsRefusedWithoutCrashing)
{
    Evaluator evaluator;
    double value = 0;
    std::string error;

    // Each text nests through a different construct: parentheses, unary minus, logical not, calls
    // and chained assignments. A depth limit that left out one of them would let that text recurse
    // 100000 levels.
    for (const auto& text : { nested ("(", 100000, "1", ")"), std::string (100000, '-') + "1",
                              std::string (100000, '!') + "1", nested ("abs(", 100000, "1", ")"),
                              nested ("a=", 100000, "1", "") })
    {
        // Only the first 20 characters go into the failure message, as the texts run to hundreds
        // of thousands.
        EXPECT_FALSE (evaluator.Execute (text, value, error)) << text.substr (0, 20);
        EXPECT_EQ (error, "Expression nested too deeply");
    }

    // A long flat chain is as tall as it is long.
    std::string chain = "(1";
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    // The text holds a single pair of parentheses, so counting brackets would not catch it; the
    // height of the resulting tree has to be limited too.
    EXPECT_FALSE (evaluator.Execute (chain + ")", value, error));
    EXPECT_EQ (error, "Expression nested too deeply");

    // Within the limits deep texts still work.
    EXPECT_TRUE (evaluator.Execute (nested ("(", Parser::maxNesting - 1, "7", ")"), value, error)) << error;
    EXPECT_EQ (value, 7);
    std::string shortChain = "(0";
    for (int i = 0; i < 1000; ++i)
        shortChain += "+1";
    EXPECT_TRUE (evaluator.Execute (shortChain + ")", value, error)) << error;
    // 0 plus a thousand ones, so the value also shows that no link of the chain was lost.
    EXPECT_EQ (value, 1000);
}

TEST (ExpressionEvaluator, TermsFoldAndShare)
{
    // Literals fold at parse time; --a is the symbol itself.
    std::string input = "--a";
    std::string statement, error, resultText;
    TermRef tree;
    ParseStatement (tree, input, statement, error, &resultText);
    ASSERT_TRUE (tree);
    // The two signs cancel while parsing and leave no operator term around the symbol, which the
    // type of the root shows.
    EXPECT_NE (dynamic_cast<SymbolTerm*> (tree.Get()), nullptr);

    input = "-5";
    ParseStatement (tree, input, statement, error, &resultText);
    // A plain pointer into the tree: it is good only while tree keeps holding this term, so tree
    // must not be parsed into again before the checks below.
    auto* constant = dynamic_cast<ConstantTerm*> (tree.Get());
    ASSERT_NE (constant, nullptr);
    EXPECT_EQ (constant->GetNumber(), -5);
    // A constant made from a number carries that number as text with six decimals.
    EXPECT_EQ (constant->GetText(), "-5.000000");

    // Counts: a handle copy adds a reference, self-assignment keeps the term.
    TermRef a = TermRef::FromNumber (2.5);
    EXPECT_EQ (a->GetRefCount(), 1);
    TermRef b = a;
    EXPECT_EQ (a->GetRefCount(), 2);
    b = b;
    // Adding a reference without dropping the old one would read 3 here, and dropping without
    // adding would read 1.
    EXPECT_EQ (a->GetRefCount(), 2);
    b.Reset();
    EXPECT_EQ (a->GetRefCount(), 1);
    // The operators on handles build terms, and EvaluateTerm then computes them: 2.5 + 1 * 2.5 =
    // 5.
    const TermRef sum = a + TermRef::FromNumber (1) * a;
    EXPECT_EQ (EvaluateTerm (sum), 5);
    EXPECT_EQ (EvaluateTerm (-a), -2.5);
}

TEST (ExpressionEvaluator, CallBuiltInDispatchesAndEmptiesTextFirst)
{
    Scope scope;
    std::string text = "old";
    ArgValue number;
    number.Number = 16;
    // Built-in names match in any letter case. A purely numeric function such as this one leaves
    // the caller's text alone.
    EXPECT_EQ (FunctionTerm::CallBuiltIn (scope, "SqRt", { number }, text), 4);
    EXPECT_EQ (text, "old");

    try
    {
        // The text is emptied before the argument is checked, so "old" is gone although the call
        // throws for getting a number instead of a string.
        FunctionTerm::CallBuiltIn (scope, "sha256", { number }, text);
        FAIL();
    }
    catch (const Corvantix::ErrorException& e)
    {
        EXPECT_STREQ (e.what(), "Function 'sha256' expects 'String' parameter 1.");
    }
    EXPECT_EQ (text, "");

    EXPECT_THROW (FunctionTerm::CallBuiltIn (scope, "nothing", {}, text), Corvantix::ErrorException);
}

TEST (ExpressionEvaluator, ThreadsShareOneScope)
{
    Evaluator evaluator;
    ParameterProvider provider;
    // Registered before the threads start. It answers only for names with a leading underscore, so
    // "v0" to "v3" and "shared" never touch its unguarded map.
    evaluator.AddSymbolProvider (&provider);
    std::atomic<int> failures { 0 };

    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run; each
    // thread needs its own number for its symbol name.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
        {
            const std::string name = "v" + std::to_string (t);
            for (int i = 0; i < 300; ++i)
            {
                double value = 0;
                std::string error;
                // All threads write "shared", but the final value depends only on the thread's own
                // symbol. It must be 2 * i however the runs interleave, so 2 * 17 = 34 in round
                // 17.
                if (! evaluator.Execute (name + " = " + std::to_string (i) + "; shared = rand(); (" + name + " * 2)", value, error)
                    || value != 2.0 * i)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}
