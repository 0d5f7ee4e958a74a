/*
 * Reads typed text as a number, either through an expression evaluator with success and message in
 * a Result, or as a plain leading number with no sign of failure.
 */
#include "widgets/TypedValueReader.h"
#include "core/TextEncoding.h"

#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"

TypedValueReader::Result TypedValueReader::Evaluate (const juce::String& text)
{
    const std::string expression = text.replaceCharacter (',', '.').toStdString();
    Result result;
    std::string error;
    auto* evaluator = MyGlobals.program.GetExpressionEvaluator();
    if (evaluator != nullptr)
    {
        result.ok = evaluator->Execute (expression, result.value, error, &MyGlobals);
    }
    else
    {
        Corvantix::ExpressionUtils::Evaluator own;
        result.ok = own.Execute (expression, result.value, error, &MyGlobals);
    }
    if (! result.ok)
    {
        // Callers that ignore ok get 0, not whatever the failed run left in value.
        result.value = 0.0;
        result.error = Corvantix::ExternalUtf8ToJuceString (error);
    }
    return result;
}

double TypedValueReader::ReadPlainNumber (const juce::String& text)
{
    juce::String t = text.trimStart();
    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();
    // Cuts off a unit or other trailing text: "+ 12,5 mm" has become "12,5 mm" by now, is cut to
    // "12,5" and gives 12.5.
    t = t.initialSectionContainingOnly ("0123456789.,-");
    return t.replaceCharacter (',', '.').getDoubleValue();
}
