#pragma once

#include "expression/terms/ArgValue.h"

#include <string>
#include <vector>

namespace Corvantix::ExpressionUtils
{
class Scope;

/** What a built-in function gets for one call. */
struct BuiltInCall
{
    Scope& scope;
    const std::vector<ArgValue>& args;
    /** The evaluator run's result text; only text-producing built-ins write it. */
    std::string& resultText;
    /** The built-in's own name, as its messages spell it. */
    const char* name;

    size_t Count() const noexcept { return args.size(); }
    double Number (size_t i) const noexcept { return args[i].Number; }
    const std::string& Text (size_t i) const noexcept { return args[i].Text; }

    /** Throws the common sentences: "Function 'x' expects 'Value' parameter 2."
        (position > 0) or "... 'Value' parameter." (position 0). */
    [[noreturn]] void FailKind (bool wantText, size_t position) const;
    /** Throws "Function '<name>' " + rest. */
    [[noreturn]] void Fail (const std::string& rest) const;
};

using BuiltInFunction = double (*) (BuiltInCall& call);

/** One built-in function and the checks the dispatcher makes before it runs.

    The count rule is minArgs..maxArgs (-1: no bound; equal bounds: an exact
    count). Kinds are checked first to last: one letter per position in kinds
    ('V' a number, 'S' a text, '*' either), with the numbered sentence; the
    arguments after those take moreKind ('V' checked with the sentence without
    position, '*' unchecked). A built-in whose checks follow no such pattern
    sets ownChecks and makes them itself. */
struct BuiltInRow
{
    const char* name;
    int minArgs;
    int maxArgs;
    const char* kinds;
    char moreKind;
    /** Empties the result text before any check, so a failed call leaves it empty. */
    bool emptiesResultText;
    bool ownChecks;
    BuiltInFunction function;
};

/** A run of rows, as one source file of built-ins supplies them. */
struct BuiltInGroup
{
    const BuiltInRow* rows;
    size_t count;
};

/** The library of built-in functions: every group of rows, looked up by name
    without regard to ASCII letter case. Names are unique across the groups,
    so the order in which they are searched does not change the outcome. */
class BuiltInTable
{
public:
    /** The row whose name matches, or null. */
    static const BuiltInRow* Find (const std::string& name);

    /** Makes the row's checks and runs it; throws Corvantix::ErrorException
        with the row's message when a check fails. */
    static double Run (const BuiltInRow& row, Scope& scope, const std::vector<ArgValue>& args,
                       std::string& resultText);
};

/** The groups, one per source file (numbers, time and logic; text, colour and
    digests; sound, MIDI, camera and jog; the machine; programs and scripts;
    the download). */
BuiltInGroup GetNumberBuiltIns();
BuiltInGroup GetTextBuiltIns();
BuiltInGroup GetDeviceBuiltIns();
BuiltInGroup GetMachineBuiltIns();
BuiltInGroup GetProgramBuiltIns();
BuiltInGroup GetUrlBuiltIns();
}
