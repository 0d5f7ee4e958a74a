#include "commands/python/PythonExpressionRunner.h"

#include "commands/python/PythonCls.h"

bool PythonExpressionRunner::IsAvailable()
{
    return MyPython.IsAvailable();
}

bool PythonExpressionRunner::RunScript (const std::string& reference, bool inThread, double& value)
{
    Corvantix::ScriptResult result;
    const bool ok = MyPython.RunScript (juce::String::fromUTF8 (reference.c_str()), inThread, &result);
    value = result.value;
    return ok;
}
