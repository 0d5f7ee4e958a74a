#pragma once

#include "expression/Callback.h"
#include "expression/Scope.h"
#include "expression/terms/Term.h"

#include <string>

namespace Corvantix::ExpressionUtils
{
/** Runs texts of the expression language: statements separated by ";",
    parsed and evaluated one after the other against the evaluator's scope.

    Each statement's outcome goes to a Callback (the one passed to the call, or
    the default one). Errors are thrown inside as Corvantix::ErrorException and
    come out here as a false result with the message; the statements before a
    failing one keep their effects. Any thread may call the entry points at
    once: a run keeps its tree and texts to itself and only the scope is
    shared, under its own lock. */
class Evaluator
{
public:
    Evaluator() = default;

    Evaluator (const Evaluator&) = delete;
    Evaluator& operator= (const Evaluator&) = delete;

    /** Runs every statement of the UTF-8 text; value is the last statement's
        number. A null callback means the default callback (which may be null). */
    bool Execute (const std::string& text, double& value, std::string& error, Callback* callback = nullptr);
    bool ExecuteW (const std::wstring& text, double& value, std::string& error, Callback* callback = nullptr);

    /** Execute without an error text: the message reaches only the callback. */
    bool Evaluate (const std::string& text, double& value, Callback* callback = nullptr);
    bool EvaluateW (const std::wstring& text, double& value, Callback* callback = nullptr);

    void SetSymbolValue (const std::string& name, bool tryProviders, double value);
    bool GetSymbolValue (const std::string& name, double& value);
    void ClearSymbols();

    /** Start-up only (no lock). */
    void AddSymbolProvider (SymbolProvider* provider);
    void SetCallback (Callback* callback) noexcept { defaultCallback = callback; }
    void SetFileResolver (const ProfileFileResolver* resolver) noexcept { scope.SetFileResolver (resolver); }
    void SetDeviceServices (DeviceServices* services) noexcept { scope.SetDeviceServices (services); }
    /** Any time (atomic); see Scope::SetMachineServices. */
    void SetMachineServices (MachineServices* services) noexcept { scope.SetMachineServices (services); }

    Scope& GetScope() noexcept { return scope; }

private:
    Scope scope;
    Callback* defaultCallback = nullptr;
};

/** Evaluates a parsed tree in the evaluator's scope at depth 0 and gives its
    number; after an error the number is 0 and error holds the message
    ("Unknown error!" for anything but a Corvantix::ErrorException). */
double EvaluateTerm (const TermRef& tree, Evaluator& evaluator, std::string& error);
/** The same in a given scope, the error text discarded. */
double EvaluateTerm (const TermRef& tree, Scope& scope);
/** The same in a new empty scope made for this one evaluation. */
double EvaluateTerm (const TermRef& tree);
}
