#pragma once

#include "expression/RefCnt.h"
#include "expression/terms/ArgValue.h"

#include <string>
#include <utility>

namespace Corvantix::ExpressionUtils
{
class Scope;
class Term;

/** Counted handle to a term: owns one reference to the term it points to (or
    to nothing). Copying adds a reference, destroying or resetting drops one,
    moving hands the reference over; the term goes when its last handle does. */
class TermRef
{
public:
    TermRef() noexcept = default;
    TermRef (std::nullptr_t) noexcept {}
    /** Takes a new reference to the term (which may be freshly made with a count of 0). */
    explicit TermRef (Term* t) noexcept;
    TermRef (const TermRef& other) noexcept;
    TermRef (TermRef&& other) noexcept : term (other.term) { other.term = nullptr; }
    ~TermRef();

    /** Adds the new reference before dropping the old one, so self-assignment is harmless. */
    TermRef& operator= (const TermRef& other) noexcept;
    TermRef& operator= (TermRef&& other) noexcept;

    void Reset() noexcept;
    void Swap (TermRef& other) noexcept { std::swap (term, other.term); }

    Term* Get() const noexcept { return term; }
    Term* operator->() const noexcept { return term; }
    Term& operator*() const noexcept { return *term; }
    explicit operator bool() const noexcept { return term != nullptr; }

    /** A new constant term holding the number. */
    static TermRef FromNumber (double value);

private:
    Term* term = nullptr;
};

/** New terms built from handles: Add, Subtract, Multiply, Divide of the two
    operands, and the operand's own negation (which folds constants). */
TermRef operator+ (const TermRef& left, const TermRef& right);
TermRef operator- (const TermRef& left, const TermRef& right);
TermRef operator* (const TermRef& left, const TermRef& right);
TermRef operator/ (const TermRef& left, const TermRef& right);
TermRef operator- (const TermRef& operand);

/** A node of a parsed expression.

    The parser builds a tree of terms for one statement; evaluating the tree
    against a Scope gives a new ConstantTerm (a number) or StringTerm (a text).
    Terms are shared through TermRef handles and live as long as their last
    handle; a tree belongs to the one thread that parsed it. */
class Term : public RefCnt
{
public:
    ~Term() override = default;

    /** Evaluates the term; depth counts the nesting of function calls. Throws
        Corvantix::ErrorException on an error. */
    virtual TermRef Evaluate (Scope& scope, int depth) = 0;
    virtual double GetNumber() const { return 0.0; }
    /** The number as printf "%f" would print it (six decimals), whatever the locale. */
    virtual std::string GetText() const;
    virtual ArgValue GetValue() const;
    virtual int GetPriority() const { return 0; }
    /** A term for the negation of this one (folds constants, cancels double negation). */
    virtual TermRef BuildNegate();
    /** A term for the logical not of this one (folds constants, cancels double not). */
    virtual TermRef BuildLogicNot();
    virtual std::string GetToken() const { return {}; }

    /** Levels of terms from this one down to its deepest leaf (a leaf is 1).
        The parser refuses trees too tall to evaluate or free without
        risking the stack. */
    int GetHeight() const noexcept { return height; }

protected:
    Term() noexcept = default;
    void SetHeight (int h) noexcept { height = h; }

private:
    int height = 1;
};

//==============================================================================
inline TermRef::TermRef (Term* t) noexcept : term (t)
{
    if (term != nullptr)
        term->AddRef();
}

inline TermRef::TermRef (const TermRef& other) noexcept : term (other.term)
{
    if (term != nullptr)
        term->AddRef();
}

inline TermRef::~TermRef()
{
    if (term != nullptr)
        term->Release();
}

inline TermRef& TermRef::operator= (const TermRef& other) noexcept
{
    if (other.term != nullptr)
        other.term->AddRef();
    auto* old = term;
    term = other.term;
    if (old != nullptr)
        old->Release();
    return *this;
}

inline TermRef& TermRef::operator= (TermRef&& other) noexcept
{
    if (this != &other)
    {
        auto* old = term;
        term = other.term;
        other.term = nullptr;
        if (old != nullptr)
            old->Release();
    }
    return *this;
}

inline void TermRef::Reset() noexcept
{
    auto* old = term;
    term = nullptr;
    if (old != nullptr)
        old->Release();
}
}
