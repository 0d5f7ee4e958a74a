/*
 * Evaluates the two-operand nodes of a term tree. The shared Evaluate reduces both operands to
 * numbers, hands them to the Compute of the concrete operator and wraps the outcome in a new
 * ConstantTerm. Assign replaces that path: it evaluates only its right side and stores the number
 * in the Scope under the name on its left.
 */
#include "expression/terms/BinaryTerms.h"

#include "expression/ErrorException.h"
#include "expression/Scope.h"
#include "expression/terms/FunctionTerm.h"
#include "expression/terms/LeafTerms.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace Corvantix::ExpressionUtils
{
namespace
{
// Serves as the limit for both truth and equality: 1e-14 is false and 1e-13 is true.
constexpr double truthThreshold = 1e-13;

// NaN counts as true: only a magnitude below the threshold is false.
inline bool isTrue (double v) noexcept { return ! (std::fabs (v) < truthThreshold); }
// The exact comparison comes first for equal infinities, whose difference is NaN and would fail
// the tolerance test. NaN equals nothing, itself included.
inline bool isEqual (double l, double r) noexcept { return l == r || std::fabs (r - l) < truthThreshold; }
}

// Both operands must be non-empty. The height is read from the members because the parameters have
// been moved from; operands of heights 1 and 3 give 4, which the parser checks against its limit.
BinaryTerm::BinaryTerm (TermRef l, TermRef r) : left (std::move (l)), right (std::move (r))
{
    SetHeight (std::max (left->GetHeight(), right->GetHeight()) + 1);
}

TermRef BinaryTerm::Evaluate (Scope& scope, int depth)
{
    // Separate statements fix the order, which the arguments of a single Compute call would leave
    // open. An assignment on the left is thus done before the right side runs. The depth is passed
    // on unchanged, since an operator is not a call level.
    const double l = left->Evaluate (scope, depth)->GetNumber();
    const double r = right->Evaluate (scope, depth)->GetNumber();
    return TermRef (new ConstantTerm (Compute (l, r)));
}

double LogicOr::Compute (double l, double r) const            { return isTrue (l) || isTrue (r) ? 1.0 : 0.0; }
double LogicAnd::Compute (double l, double r) const           { return isTrue (l) && isTrue (r) ? 1.0 : 0.0; }
double Equal::Compute (double l, double r) const              { return isEqual (l, r) ? 1.0 : 0.0; }
double NotEqual::Compute (double l, double r) const           { return isEqual (l, r) ? 0.0 : 1.0; }
// Being exact, ordering can overlap with equality: for 1 and 1 + 1e-14 both LessThan and Equal
// give 1.
double GreaterThan::Compute (double l, double r) const        { return l > r ? 1.0 : 0.0; }
double GreaterThanOrEqual::Compute (double l, double r) const { return l >= r ? 1.0 : 0.0; }
double LessThan::Compute (double l, double r) const           { return l < r ? 1.0 : 0.0; }
double LessThanOrEqual::Compute (double l, double r) const    { return l <= r ? 1.0 : 0.0; }
// The rule is one-sided: NaN + 5 gives 5, but 5 + NaN gives NaN.
double Add::Compute (double l, double r) const                { return std::isfinite (l) ? l + r : r; }
// A non-finite left operand yields r itself, not -r.
double Subtract::Compute (double l, double r) const           { return std::isfinite (l) ? l - r : r; }
double Multiply::Compute (double l, double r) const           { return l * r; }
// A zero divisor is not trapped: 1 / 0 gives infinity, which Add then ignores as a left operand,
// so 1 / 0 + 3 is 3.
double Divide::Compute (double l, double r) const             { return l / r; }
double Power::Compute (double l, double r) const              { return std::pow (l, r); }

// Smaller numbers bind tighter. The parser takes its grouping from its own descent and not from
// these values, so changing them does not change how a text is parsed.
int LogicOr::GetPriority() const            { return 6; }
int LogicAnd::GetPriority() const           { return 6; }
int Equal::GetPriority() const              { return 5; }
int NotEqual::GetPriority() const           { return 5; }
int GreaterThan::GetPriority() const        { return 4; }
int GreaterThanOrEqual::GetPriority() const { return 4; }
int LessThan::GetPriority() const           { return 4; }
int LessThanOrEqual::GetPriority() const    { return 4; }
int Add::GetPriority() const                { return 3; }
int Subtract::GetPriority() const           { return 3; }
int Multiply::GetPriority() const           { return 2; }
int Divide::GetPriority() const             { return 2; }
int Power::GetPriority() const              { return 1; }

std::string LogicOr::GetToken() const            { return "||"; }
std::string LogicAnd::GetToken() const           { return "&&"; }
std::string Equal::GetToken() const              { return "=="; }
std::string NotEqual::GetToken() const           { return "!="; }
std::string GreaterThan::GetToken() const        { return ">"; }
std::string GreaterThanOrEqual::GetToken() const { return ">="; }
std::string LessThan::GetToken() const           { return "<"; }
std::string LessThanOrEqual::GetToken() const    { return "<="; }
std::string Add::GetToken() const                { return "+"; }
std::string Subtract::GetToken() const           { return "-"; }
std::string Multiply::GetToken() const           { return "*"; }
std::string Divide::GetToken() const             { return "/"; }
std::string Power::GetToken() const              { return "^"; }

Assign::Assign (TermRef symbol, TermRef value) : BinaryTerm (std::move (symbol), std::move (value))
{
    // Evaluate relies on this type for its static_cast, and jassert tests it in debug builds only.
    jassert (dynamic_cast<SymbolTerm*> (left.Get()) != nullptr);
}

TermRef Assign::Evaluate (Scope& scope, int depth)
{
    // Tested before the value is evaluated, so a chain of references that leads back here ends in
    // an exception instead of exhausting the stack.
    if (depth > FunctionTerm::maxCallDepth)
        throw ErrorException ("Recursive symbol references");
    const double x = right->Evaluate (scope, depth)->GetNumber();
    // The symbol is set only after the value is known, so an exception from the right side leaves
    // this assignment undone. The left term is never evaluated; only its name is read.
    scope.SetSymbol (static_cast<const SymbolTerm*> (left.Get())->GetName(), true, x);
    return TermRef (new ConstantTerm (x));
}
}
