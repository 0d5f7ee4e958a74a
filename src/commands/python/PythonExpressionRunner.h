#pragma once

#include "expression/ScriptRunner.h"

/** The scripting runtime as the evaluator's built-ins "py" and "pythr" reach
    it: a script reference run by MyPython with a result record, the script's
    value handed back. Any thread. */
class PythonExpressionRunner : public Corvantix::ExpressionUtils::ScriptRunner
{
public:
    PythonExpressionRunner() = default;
    virtual ~PythonExpressionRunner() = default;

    bool IsAvailable() override;
    bool RunScript (const std::string& reference, bool inThread, double& value) override;
};
