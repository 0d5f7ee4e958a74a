/*
 * Runs texts statement by statement and turns failures into a result with a message. The string
 * entry points all lead to Execute, whose loop has ParseStatement take the next statement from a
 * working copy, evaluates its tree and reports to the callback. A non-empty error string is the
 * failure signal between these steps, so it has to be empty when a run starts. Values set by one
 * statement stay in the scope for the next.
 */
#include "expression/Evaluator.h"

#include "core/StringUtils.h"
#include "core/TextEncoding.h"
#include "expression/ErrorException.h"
#include "expression/parser/Parser.h"

namespace Corvantix::ExpressionUtils
{
namespace
{
// Writes error only when evaluation throws, so the caller must pass it in empty to tell a real 0
// from a failure.
double evaluateIn (const TermRef& tree, Scope& scope, std::string& error)
{
    try
    {
        return tree->Evaluate (scope, 0)->GetNumber();
    }
    catch (const ErrorException& e)
    {
        error = e.GetMessage();
    }
    catch (...)
    {
        error = "Unknown error!";
    }
    return 0.0;
}
}

double EvaluateTerm (const TermRef& tree, Evaluator& evaluator, std::string& error)
{
    return evaluateIn (tree, evaluator.GetScope(), error);
}

double EvaluateTerm (const TermRef& tree, Scope& scope)
{
    std::string error;
    return evaluateIn (tree, scope, error);
}

double EvaluateTerm (const TermRef& tree)
{
    // This scope has no providers or services, so a name the tree does not set itself reads as
    // NaN.
    Scope scope;
    std::string error;
    return evaluateIn (tree, scope, error);
}

bool Evaluator::Execute (const std::string& text, double& value, std::string& error, Callback* callback)
{
    if (callback == nullptr)
        callback = defaultCallback;

    try
    {
        // A message left from an earlier call would make the first statement count as failed.
        error.clear();
        std::string working = text;
        Corvantix::StrTrim (working);
        // Testing empty() first keeps back() off an empty string. "1+2" becomes "1+2;", while
        // blank text becomes ";" and still goes through the parser once.
        if (working.empty() || working.back() != ';')
            working += ';';

        // Shared by every call of the run and not reset between statements.
        std::string resultText;
        std::string statementText;

        for (;;)
        {
            TermRef tree;
            ParseStatement (tree, working, statementText, error, &resultText);
            // After a parse error the tree is not evaluated, and the parser's message is the one
            // reported.
            if (error.empty())
                value = EvaluateTerm (tree, *this, error);

            if (! error.empty())
            {
                // Replaces the number an earlier statement may have left: if the first gave 5 and
                // the second fails, the caller gets 0.
                value = 0.0;
                if (callback != nullptr)
                    callback->OnError (statementText, error);
                return false;
            }

            if (callback != nullptr)
                callback->OnResult (statementText, resultText, value);

            // Nothing in this loop shortens working except ParseStatement, so the run ends once
            // the parser has consumed it all.
            if (working.empty())
                return true;
        }
    }
    catch (...)
    {
        // A callback threw, or memory ran out while parsing: the error text keeps what it had.
        value = 0.0;
        return false;
    }
}

bool Evaluator::ExecuteW (const std::wstring& text, double& value, std::string& error, Callback* callback)
{
    std::string utf8;
    Corvantix::WideArrayToUtf8 (text, utf8);
    return Execute (utf8, value, error, callback);
}

bool Evaluator::Evaluate (const std::string& text, double& value, Callback* callback)
{
    std::string error;
    return Execute (text, value, error, callback);
}

bool Evaluator::EvaluateW (const std::wstring& text, double& value, Callback* callback)
{
    std::string error;
    return ExecuteW (text, value, error, callback);
}

void Evaluator::SetSymbolValue (const std::string& name, bool tryProviders, double value)
{
    scope.SetSymbol (name, tryProviders, value);
}

bool Evaluator::GetSymbolValue (const std::string& name, double& value)
{
    try
    {
        value = scope.GetSymbol (name);
        // An unset name does not throw, so it gives true with value NaN. False means that the
        // lookup threw, and value is then unchanged.
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void Evaluator::ClearSymbols()
{
    scope.Clear();
}

void Evaluator::AddSymbolProvider (SymbolProvider* provider)
{
    scope.AddProvider (provider);
}
}
