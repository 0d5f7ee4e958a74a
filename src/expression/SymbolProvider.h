#pragma once

#include <string>

namespace Corvantix::ExpressionUtils
{
/** An outside source of named values for a Scope (the interpreter's named
    parameters). The scope asks its providers in order and the first that
    answers for a name owns it. The scope holds its lock while it asks, so a
    provider must never call back into the same scope. Not deleted through
    this interface. */
class SymbolProvider
{
public:
    virtual bool HasSymbol (const std::string& name) = 0;
    /** Writes the value; the scope ignores the answer. */
    virtual bool GetSymbol (const std::string& name, double& value) = 0;
    virtual void SetSymbol (const std::string& name, double value) = 0;

protected:
    ~SymbolProvider() = default;
};
}
