#pragma once

#include "expression/terms/Term.h"

namespace Corvantix::ExpressionUtils
{
/** A number: a literal of the source, or the result of any evaluation that
    yields a number. Evaluates to itself. */
class ConstantTerm : public Term
{
public:
    explicit ConstantTerm (double v) noexcept : value (v) {}

    TermRef Evaluate (Scope&, int) override { return TermRef (this); }
    double GetNumber() const override { return value; }
    /** Folds at parse time: the sign bit is inverted (0 becomes -0). */
    TermRef BuildNegate() override;
    /** Folds at parse time: 1 when the value is below 1e-13 in magnitude, else 0 (NaN gives 0). */
    TermRef BuildLogicNot() override;

private:
    double value;
};

/** A text literal of the source. Evaluates to itself; read as a number it is NaN. */
class StringTerm : public Term
{
public:
    explicit StringTerm (const std::string& t) : text (t) {}

    TermRef Evaluate (Scope&, int) override { return TermRef (this); }
    double GetNumber() const override;
    std::string GetText() const override { return text; }
    ArgValue GetValue() const override;
    /** A minus sign leaves a text unchanged. */
    TermRef BuildNegate() override;

private:
    std::string text;
};

/** A named value, read from the scope when evaluated (NaN when nobody set it). */
class SymbolTerm : public Term
{
public:
    explicit SymbolTerm (const std::string& n) : name (n) {}

    TermRef Evaluate (Scope& scope, int depth) override;
    std::string GetToken() const override { return name; }

    const std::string& GetName() const noexcept { return name; }

private:
    std::string name;
};
}
