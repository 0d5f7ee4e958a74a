/*
 * Evaluates a call node, handling three control forms here and passing other names to the built-in
 * table. The constructor settles the form once from the name; Evaluate switches on it and wraps
 * the resulting number in a new constant. Arguments are evaluated one call level deeper, so deep
 * nesting ends in an error at the depth limit. The control forms evaluate an argument only when
 * its turn comes, while a built-in receives a complete list of values.
 */
#include "expression/terms/FunctionTerm.h"

#include "core/StringUtils.h"
#include "expression/ErrorException.h"
#include "expression/NumberConversions.h"
#include "expression/builtins/BuiltInTable.h"
#include "expression/terms/LeafTerms.h"

#include <algorithm>
#include <cmath>

namespace Corvantix::ExpressionUtils
{
namespace
{
bool sameNameNoCase (const std::string& a, const char* b)
{
    return Corvantix::StrCompareNoCase (a, b) == 0;
}
}

// The name is matched ignoring case, so "IF" is as lazy as "if", and a table row with one of these
// three names would not be reached from Evaluate.
FunctionTerm::FunctionTerm (const std::string& n, std::string* text)
    : name (n), resultText (text), form (Form::builtIn)
{
    if (sameNameNoCase (name, "if"))
        form = Form::ifForm;
    else if (sameNameNoCase (name, "for"))
        form = Form::forForm;
    else if (sameNameNoCase (name, "exec"))
        form = Form::execForm;
}

void FunctionTerm::AddArgument (TermRef argument)
{
    // The height has to be read before the move, which leaves the handle null. A call with only
    // leaf arguments has height 2; an argument of height 3 raises it to 4.
    SetHeight (std::max (GetHeight(), argument->GetHeight() + 1));
    arguments.push_back (std::move (argument));
}

double FunctionTerm::argumentNumber (size_t index, Scope& scope, int depth)
{
    // A text argument yields NaN, so a text as the condition of "if" selects the second argument.
    return arguments[index]->Evaluate (scope, depth + 1)->GetNumber();
}

TermRef FunctionTerm::Evaluate (Scope& scope, int depth)
{
    if (depth > maxCallDepth)
        throw ErrorException ("Recursive symbol references");

    double value = 0.0;
    switch (form)
    {
        case Form::ifForm:   value = evaluateIf (scope, depth); break;
        case Form::forForm:  value = evaluateFor (scope, depth); break;
        case Form::execForm:
            for (size_t i = 0; i < arguments.size(); ++i)
                value = argumentNumber (i, scope, depth);
            break;
        case Form::builtIn:  value = evaluateBuiltIn (scope, depth); break;
    }
    return TermRef (new ConstantTerm (value));
}

double FunctionTerm::evaluateIf (Scope& scope, int depth)
{
    if (arguments.size() < 2 || arguments.size() > 3)
        throw ErrorException ("Function 'if' expects 2 or 3 parameters.");

    // NaN counts as true; the threshold of "if" is 1e-6, not the 1e-13 of the operators.
    const double condition = argumentNumber (0, scope, depth);
    if (! (std::fabs (condition) < 1e-6))
        return argumentNumber (1, scope, depth);
    return arguments.size() == 3 ? argumentNumber (2, scope, depth) : 0.0;
}

double FunctionTerm::evaluateFor (Scope& scope, int depth)
{
    if (arguments.size() != 4)
        throw ErrorException ("Function 'for' expects 4 parameters.");

    // The arguments stand as start, condition, step, body, yet the body at index 3 runs before the
    // step at index 2. The step's value is dropped, and a loop without a pass gives 0.
    argumentNumber (0, scope, depth);
    double result = 0.0;
    // The 100th pass runs its body and step and then fails: at most 99 passes complete.
    for (int passesLeft = 100;;)
    {
        if (ToInt32Round (argumentNumber (1, scope, depth)) < 1)
            break;
        result = argumentNumber (3, scope, depth);
        argumentNumber (2, scope, depth);
        if (--passesLeft == 0)
            throw ErrorException ("Function 'for' exceeded limit.");
    }
    return result;
}

double FunctionTerm::evaluateBuiltIn (Scope& scope, int depth)
{
    std::vector<ArgValue> values;
    values.reserve (arguments.size());
    for (auto& argument : arguments)
        values.push_back (argument->Evaluate (scope, depth + 1)->GetValue());

    std::string unusedText;
    std::string& text = resultText != nullptr ? *resultText : unusedText;

    if (builtIn == nullptr)
    {
        // Looked up after the arguments have run, so an unknown name fails only once their side
        // effects have happened.
        builtIn = BuiltInTable::Find (name);
        if (builtIn == nullptr)
            throw ErrorException ("Unknown function '" + name + "'.");
    }
    return BuiltInTable::Run (*builtIn, scope, values, text);
}

double FunctionTerm::CallBuiltIn (Scope& scope, const std::string& name,
                                  const std::vector<ArgValue>& args, std::string& resultText)
{
    const auto* row = BuiltInTable::Find (name);
    if (row == nullptr)
        throw ErrorException ("Unknown function '" + name + "'.");
    return BuiltInTable::Run (*row, scope, args, resultText);
}
}
