// The statement table: each row of tests/data/expression/*.statements is one
// text run by a fresh Evaluator, with its expected value or exact error
// message, optionally the result text, and optionally a second text run
// afterwards in the same evaluator (to see what the first one left behind).
#include "expression/Evaluator.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
// Collects what one evaluator reports. Result text and error are overwritten each time, so they
// describe the latest callback of their kind, also across the second text of a row.
struct Recorder : Corvantix::ExpressionUtils::Callback
{
    void OnResult (const std::string& statement, const std::string& text, double) override
    {
        statements.push_back (statement);
        resultText = text;
    }
    void OnError (const std::string& statement, const std::string& message) override
    {
        errorStatement = statement;
        errorMessage = message;
    }

    std::vector<std::string> statements;
    std::string resultText, errorStatement, errorMessage;
};

// One table row with the place it came from, for failure messages. The columns are: text, expected
// outcome, result text, second text, outcome of the second text. Only the first two are required.
struct Row
{
    std::string file;
    int line = 0;
    std::vector<std::string> columns;
};

// Cells are split at tabs and line ends, so these characters must be written as escapes. An
// unknown escape such as \q keeps its backslash, as does a backslash at the very end.
std::string unescape (const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '\\' && i + 1 < s.size())
        {
            const char n = s[i + 1];
            if (n == 't') { out += '\t'; ++i; continue; }
            if (n == 'n') { out += '\n'; ++i; continue; }
            if (n == '\\') { out += '\\'; ++i; continue; }
            // Built with an explicit length, because appending the literal "\0" would stop at its
            // terminator and add nothing.
            if (n == '0') { out += std::string (1, '\0'); ++i; continue; }
        }
        out += s[i];
    }
    return out;
}

std::vector<Row> readRows (const std::string& name)
{
    std::vector<Row> rows;
    std::ifstream file (std::string (CORVANTIX_TEST_DATA_DIR) + "/expression/" + name);
    EXPECT_TRUE (file.good()) << name;
    std::string line;
    // Counts skipped lines too, so the number in a failure message is the real line of the table.
    for (int number = 1; std::getline (file, line); ++number)
    {
        if (line.empty() || line[0] == '#')
            continue;
        Row row { name, number, {} };
        std::stringstream fields (line);
        std::string field;
        // getline yields no field after a trailing tab, so an empty last column vanishes. The
        // marker "<empty>" in the result text column gets around that.
        while (std::getline (fields, field, '\t'))
            row.columns.push_back (unescape (field));
        rows.push_back (row);
    }
    return rows;
}

/** Expected values: a number (nan, inf, -inf included), "~x" for x within a
    relative 1e-12, "!message" for an exact error message, "*" for anything. */
void expectOutcome (const std::string& where, const std::string& expected, bool ok, double value,
                    const std::string& error)
{
    // Accepts success as well as failure and leaves the value unchecked.
    if (expected == "*")
        return;
    if (! expected.empty() && expected[0] == '!')
    {
        EXPECT_FALSE (ok) << where;
        EXPECT_EQ (error, expected.substr (1)) << where;
        // A failed run must set the value to 0; the caller starts it at -12345 so that an
        // untouched value shows up.
        EXPECT_EQ (value, 0.0) << where;
        return;
    }

    EXPECT_TRUE (ok) << where << " failed with: " << error;
    // For "~1000" the allowed gap is 1000 * 1e-12, about 1e-9. The extra 1e-15 leaves some room
    // when the expected value is 0.
    const bool approx = ! expected.empty() && expected[0] == '~';
    const std::string number = approx ? expected.substr (1) : expected;
    double want = 0;
    if (number == "nan")
        want = std::nan ("");
    else if (number == "inf")
        want = INFINITY;
    else if (number == "-inf")
        want = -INFINITY;
    else
    {
        std::istringstream in (number);
        // Keeps the point as decimal separator whatever global locale the test process runs under.
        in.imbue (std::locale::classic());
        in >> want;
        ASSERT_FALSE (in.fail()) << where << ": bad expected value " << expected;
    }

    // NaN compares unequal to everything, itself included, so it needs its own check before the
    // comparisons.
    if (std::isnan (want))
        EXPECT_TRUE (std::isnan (value)) << where << " gave " << value;
    else if (approx)
        EXPECT_NEAR (value, want, std::fabs (want) * 1e-12 + 1e-15) << where;
    else
    {
        EXPECT_EQ (value, want) << where;
        // 0.0 and -0.0 compare equal, so a lost minus sign on zero is seen only here.
        EXPECT_EQ (std::signbit (value), std::signbit (want)) << where << " (sign of zero)";
    }
}

// Runs each row in a new evaluator, so no symbol leaks from one row to the next and the order of
// rows does not matter.
void runTable (const std::string& name)
{
    const auto rows = readRows (name);
    EXPECT_FALSE (rows.empty()) << name;
    for (const auto& row : rows)
    {
        // Column 0 exists for each row, since readRows drops empty lines and anything else yields
        // at least one field.
        const std::string where = row.file + ":" + std::to_string (row.line) + " [" + row.columns[0] + "]";
        // A failed ASSERT returns from the function, so a row with too few columns ends its table
        // and the rows below it do not run.
        ASSERT_GE (row.columns.size(), 2u) << where;

        Corvantix::ExpressionUtils::Evaluator evaluator;
        Recorder recorder;
        double value = -12345;
        std::string error = "stale";
        const bool ok = evaluator.Execute (row.columns[0], value, error, &recorder);
        expectOutcome (where, row.columns[1], ok, value, error);
        if (! ok)
        {
            // The callback must hear the same message as the caller, even where the expected
            // outcome is "*".
            EXPECT_EQ (recorder.errorMessage, error) << where;
        }

        if (row.columns.size() > 2 && row.columns[2] != "*")
        {
            EXPECT_EQ (recorder.resultText, row.columns[2] == "<empty>" ? std::string() : row.columns[2])
                << where << " (result text)";
        }

        // Needs both the second text and its outcome; a row with a second text alone does not run
        // it.
        if (row.columns.size() > 4)
        {
            double after = -12345;
            std::string afterError;
            // Runs in the same evaluator on purpose, so it sees the symbols and state that the
            // first text left, also after a failure.
            const bool afterOk = evaluator.Execute (row.columns[3], after, afterError, &recorder);
            expectOutcome (where + " then [" + row.columns[3] + "]", row.columns[4], afterOk, after, afterError);
        }
    }
}
}

TEST (ExpressionStatements, Grammar)          { runTable ("grammar.statements"); }
TEST (ExpressionStatements, Operators)        { runTable ("operators.statements"); }
TEST (ExpressionStatements, ControlForms)     { runTable ("control.statements"); }
TEST (ExpressionStatements, NumberBuiltIns)   { runTable ("numbers.statements"); }
TEST (ExpressionStatements, TextBuiltIns)     { runTable ("text.statements"); }
TEST (ExpressionStatements, DeviceBuiltIns)   { runTable ("devices.statements"); }
