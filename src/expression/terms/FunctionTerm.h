#pragma once

#include "expression/terms/Term.h"

#include <string>
#include <vector>

namespace Corvantix::ExpressionUtils
{
struct BuiltInRow;

/** A call name(arguments...).

    "if" and "for" evaluate their arguments lazily and "exec" runs them in
    order; every other name goes, with all arguments evaluated left to right,
    to the built-in function library through CallBuiltIn. A call always gives a
    number; text-producing built-ins write their text into the result text of
    the evaluator run that parsed the call. */
class FunctionTerm : public Term
{
public:
    /** Nesting of calls beyond which symbols, assignments and calls fail with
        "Recursive symbol references". */
    static constexpr int maxCallDepth = 256;

    /** resultText belongs to the evaluator run (not owned). */
    FunctionTerm (const std::string& name, std::string* resultText);

    void AddArgument (TermRef argument);
    size_t GetArgumentCount() const noexcept { return arguments.size(); }

    TermRef Evaluate (Scope& scope, int depth) override;
    std::string GetToken() const override { return name; }

    /** The dispatcher of the built-in functions: runs the built-in whose name
        matches (letter case ignored) and gives its number, or throws
        Corvantix::ErrorException with the built-in's message, or with
        "Unknown function '<name>'." for a name that is no built-in. */
    static double CallBuiltIn (Scope& scope, const std::string& name,
                               const std::vector<ArgValue>& args, std::string& resultText);

private:
    enum class Form { builtIn, ifForm, forForm, execForm };

    double argumentNumber (size_t index, Scope& scope, int depth);
    double evaluateIf (Scope& scope, int depth);
    double evaluateFor (Scope& scope, int depth);
    double evaluateBuiltIn (Scope& scope, int depth);

    std::string name;
    std::vector<TermRef> arguments;
    std::string* resultText;
    Form form;
    /** The built-in found at the first call, kept for later evaluations of this tree. */
    const BuiltInRow* builtIn = nullptr;
};
}
