#pragma once

#include "expression/terms/Term.h"

namespace Corvantix::ExpressionUtils
{
class SymbolTerm;

/** An operator with two operands. Both operands are always evaluated, left
    first; the operator's Compute gives the number of the result. There is no
    short-circuit, so assignments and calls on the right always run. */
class BinaryTerm : public Term
{
public:
    BinaryTerm (TermRef left, TermRef right);

    TermRef Evaluate (Scope& scope, int depth) override;
    virtual double Compute (double left, double right) const = 0;

    const TermRef& GetLeft() const noexcept { return left; }
    const TermRef& GetRight() const noexcept { return right; }

protected:
    TermRef left;
    TermRef right;
};

/** The operator classes. Truth is a magnitude of at least 1e-13, NaN included;
    equality has a tolerance of 1e-13, ordering has none and is false with NaN;
    Add and Subtract yield the right operand when the left one is not finite. */
#define CORVANTIX_BINARY_TERM(ClassName) \
    class ClassName : public BinaryTerm \
    { \
    public: \
        using BinaryTerm::BinaryTerm; \
        double Compute (double l, double r) const override; \
        int GetPriority() const override; \
        std::string GetToken() const override; \
    };

CORVANTIX_BINARY_TERM (LogicOr)
CORVANTIX_BINARY_TERM (LogicAnd)
CORVANTIX_BINARY_TERM (Equal)
CORVANTIX_BINARY_TERM (NotEqual)
CORVANTIX_BINARY_TERM (GreaterThan)
CORVANTIX_BINARY_TERM (GreaterThanOrEqual)
CORVANTIX_BINARY_TERM (LessThan)
CORVANTIX_BINARY_TERM (LessThanOrEqual)
CORVANTIX_BINARY_TERM (Add)
CORVANTIX_BINARY_TERM (Subtract)
CORVANTIX_BINARY_TERM (Multiply)
CORVANTIX_BINARY_TERM (Divide)
CORVANTIX_BINARY_TERM (Power)

#undef CORVANTIX_BINARY_TERM

/** name = value: evaluates the value, stores its number under the name (the
    symbol providers are offered it first) and gives the number, so a = b = 3
    sets both. */
class Assign : public BinaryTerm
{
public:
    /** symbol must hold a SymbolTerm. */
    Assign (TermRef symbol, TermRef value);

    TermRef Evaluate (Scope& scope, int depth) override;
    double Compute (double, double) const override { return 0.0; }
    int GetPriority() const override { return 10; }
    std::string GetToken() const override { return "="; }
};
}
