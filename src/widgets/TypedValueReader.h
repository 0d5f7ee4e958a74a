#pragma once

#include <juce_core/juce_core.h>

/** Turns what an operator typed into a value box into a number: either as an
    expression of the program's expression language, or as a plain number.

    An expression runs in the program's evaluator when one is installed (so
    that it sees the program's variables and parameters), otherwise in an
    evaluator made for that one evaluation. A failed expression is never
    swallowed: its message comes back with the result, for the widget to show,
    and goes to the log as an expression error report. Message thread. */
class TypedValueReader
{
public:
    struct Result
    {
        bool ok = false;
        double value = 0.0;
        /** The evaluator's message when ok is false. */
        juce::String error;
    };

    /** Evaluates the text with every ',' read as '.'. */
    static Result Evaluate (const juce::String& text);

    /** The plain reading: leading blanks and '+' signs dropped, then the
        longest beginning of "0123456789.,-" characters with ',' read as '.';
        0 when that holds no number. */
    static double ReadPlainNumber (const juce::String& text);
};
