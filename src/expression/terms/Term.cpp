/*
 * Supplies the default behaviour of terms and the operators that build trees from handles. Number
 * and text conversions both rest on GetNumber, so a term that overrides only that one stays
 * consistent. Negations wrap the term in a new node unless the term's own class folds or cancels
 * them.
 */
#include "expression/terms/Term.h"

#include "expression/terms/BinaryTerms.h"
#include "expression/terms/LeafTerms.h"
#include "expression/terms/UnaryTerms.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace Corvantix::ExpressionUtils
{
std::string Term::GetText() const
{
    // printf "%f" in the classic locale: six decimals, '.' as the point.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    // For example, 1.5 becomes "1.500000".
    stream << std::fixed << std::setprecision (6) << GetNumber();
    return stream.str();
}

ArgValue Term::GetValue() const
{
    ArgValue v;
    v.Kind = ArgValue::number;
    v.Number = GetNumber();
    return v;
}

TermRef Term::BuildNegate()
{
    // Wrapping this in a second handle works because the count lives in the term itself.
    return TermRef (new Negate (TermRef (this)));
}

TermRef Term::BuildLogicNot()
{
    return TermRef (new LogicNot (TermRef (this)));
}

TermRef TermRef::FromNumber (double value)
{
    return TermRef (new ConstantTerm (value));
}

TermRef operator+ (const TermRef& left, const TermRef& right) { return TermRef (new Add (left, right)); }
TermRef operator- (const TermRef& left, const TermRef& right) { return TermRef (new Subtract (left, right)); }
TermRef operator* (const TermRef& left, const TermRef& right) { return TermRef (new Multiply (left, right)); }
TermRef operator/ (const TermRef& left, const TermRef& right) { return TermRef (new Divide (left, right)); }
TermRef operator- (const TermRef& operand) { return operand->BuildNegate(); }
}
