/*
 * Evaluates an expression on each refresh and shows either the number or the error text. Evaluate
 * counts failures in a row, and showError switches the value label between its own font and a
 * smaller one made from the caption's. SetExpression clears the count, which lets a display that
 * had given up start again.
 */
#include "panels/Comp_ValueExpr.h"
#include "core/TextEncoding.h"

#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"

#include <limits>

namespace
{
/** Keeps the evaluator's messages out of the log: the display shows them. */
class SilentCallback : public Corvantix::ExpressionUtils::Callback
{
public:
    void OnResult (const std::string&, const std::string&, double) override {}
    void OnError (const std::string&, const std::string&) override {}
};
}

Comp_ValueExpr::Comp_ValueExpr() = default;
Comp_ValueExpr::~Comp_ValueExpr() = default;

void Comp_ValueExpr::SetExpression (const juce::String& text)
{
    expression = text.toStdString();
    failures = 0;
    lastError.clear();
}

void Comp_ValueExpr::RefreshUI()
{
    // A hidden display is not evaluated, so it collects no failures either.
    if (! isShowing())
        return;
    Comp_BaseValue::RefreshUI();
    Evaluate();
}

void Comp_ValueExpr::Evaluate()
{
    // Ten failures still allow another try; the eleventh brings the count to 11 and evaluation
    // stops.
    if (failures > maxFailures)
        return;
    SilentCallback silent;
    double v = 0;
    std::string error;
    if (MyGlobals.evaluator.Execute (expression, v, error, &silent))
    {
        failures = 0;
        lastError.clear();
        showError (false);
        SetValue (v);
        return;
    }
    ++failures;
    lastError = Corvantix::ExternalUtf8ToJuceString (error);
    if (lastError.isEmpty())
        lastError = "---";
    showError (true);
    SetValue (std::numeric_limits<double>::quiet_NaN());
    // Set after the NaN, so that the error text is what remains in the label.
    SetValueText (lastError);
}

void Comp_ValueExpr::showError (bool error)
{
    // Without this return a second error in a row would save the error font as valueFont, and the
    // value font would be lost.
    if (error == showingError)
        return;
    auto& label = GetValueLabel();
    if (error)
    {
        valueFont = label.getFont();
        label.setFont (GetCaptionLabel().getFont().withHeight (GetCaptionLabel().getFont().getHeight() - 2.0f));
        label.setJustificationType (juce::Justification::centredRight);
    }
    else
    {
        label.setFont (valueFont);
        label.setJustificationType (juce::Justification::bottomRight);
    }
    showingError = error;
}
