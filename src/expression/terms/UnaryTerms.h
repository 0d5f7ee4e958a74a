#pragma once

#include "expression/terms/Term.h"

namespace Corvantix::ExpressionUtils
{
/** Arithmetic negation of a term whose value is known only at evaluation. */
class Negate : public Term
{
public:
    explicit Negate (TermRef operand);

    TermRef Evaluate (Scope& scope, int depth) override;
    /** Two minus signs cancel: the operand itself. */
    TermRef BuildNegate() override { return operand; }

private:
    TermRef operand;
};

/** Logical not (1 for a value below 1e-13 in magnitude, else 0; NaN gives 0). */
class LogicNot : public Term
{
public:
    explicit LogicNot (TermRef operand);

    TermRef Evaluate (Scope& scope, int depth) override;
    /** !!a is the term a itself, not a 0/1 value. */
    TermRef BuildLogicNot() override { return operand; }

private:
    TermRef operand;
};
}
