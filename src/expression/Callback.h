#pragma once

#include <string>

namespace Corvantix::ExpressionUtils
{
/** Receives the outcome of each statement an Evaluator runs: OnResult for
    every statement that evaluated, OnError for the one that stopped the run.
    Not deleted through this interface. */
class Callback
{
public:
    virtual void OnResult (const std::string& statement, const std::string& resultText, double value) = 0;
    virtual void OnError (const std::string& statement, const std::string& message) = 0;

protected:
    ~Callback() = default;
};
}
