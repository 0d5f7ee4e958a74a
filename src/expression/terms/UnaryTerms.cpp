/*
 * Evaluates the two prefix operators by computing the operand's number and returning a new
 * constant. The depth is passed on unchanged because it counts calls, not operators.
 */
#include "expression/terms/UnaryTerms.h"

#include "expression/terms/LeafTerms.h"

#include <cmath>

namespace Corvantix::ExpressionUtils
{
Negate::Negate (TermRef op) : operand (std::move (op))
{
    // Reads the member, since op is null once moved from.
    SetHeight (operand->GetHeight() + 1);
}

TermRef Negate::Evaluate (Scope& scope, int depth)
{
    const double x = operand->Evaluate (scope, depth)->GetNumber();
    return TermRef (new ConstantTerm (-x));
}

LogicNot::LogicNot (TermRef op) : operand (std::move (op))
{
    SetHeight (operand->GetHeight() + 1);
}

TermRef LogicNot::Evaluate (Scope& scope, int depth)
{
    const double x = operand->Evaluate (scope, depth)->GetNumber();
    return TermRef (new ConstantTerm (std::fabs (x) < 1e-13 ? 1.0 : 0.0));
}
}
