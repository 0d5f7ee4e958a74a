/*
 * Implements the leaves of the expression tree: numbers and texts stand for themselves, while a
 * symbol reads the scope and returns a fresh constant. Folding makes a new term and leaves the old
 * one unchanged for its other handles.
 */
#include "expression/terms/LeafTerms.h"

#include "expression/ErrorException.h"
#include "expression/Scope.h"
#include "expression/terms/FunctionTerm.h"

#include <cmath>
#include <limits>

namespace Corvantix::ExpressionUtils
{
TermRef ConstantTerm::BuildNegate()
{
    return TermRef (new ConstantTerm (-value));
}

TermRef ConstantTerm::BuildLogicNot()
{
    return TermRef (new ConstantTerm (std::fabs (value) < 1e-13 ? 1.0 : 0.0));
}

double StringTerm::GetNumber() const
{
    return std::numeric_limits<double>::quiet_NaN();
}

ArgValue StringTerm::GetValue() const
{
    ArgValue v;
    v.Kind = ArgValue::text;
    v.Text = text;
    return v;
}

TermRef StringTerm::BuildNegate()
{
    return TermRef (new StringTerm (text));
}

TermRef SymbolTerm::Evaluate (Scope& scope, int depth)
{
    // An argument's depth is one above its call's, so a symbol at depth 257 fails.
    if (depth > FunctionTerm::maxCallDepth)
        throw ErrorException ("Recursive symbol references");
    return TermRef (new ConstantTerm (scope.GetSymbol (name)));
}
}
