/*
 * Passes script references from the expression evaluator to MyPython and hands back the number.
 */
#include "commands/python/PythonExpressionRunner.h"
#include "core/TextEncoding.h"

#include "commands/python/PythonCls.h"

bool PythonExpressionRunner::IsAvailable()
{
    return MyPython.IsAvailable();
}

bool PythonExpressionRunner::RunScript (const std::string& reference, bool inThread, double& value)
{
    Corvantix::ScriptResult result;
    const bool ok = MyPython.RunScript (Corvantix::ExternalUtf8ToJuceString (reference), inThread, &result);
    // Written on failure too, so value then holds the record's content.
    value = result.value;
    return ok;
}
