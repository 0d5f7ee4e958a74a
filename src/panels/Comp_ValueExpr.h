#pragma once

#include "widgets/Comp_BaseValue.h"

#include <string>

/** A state display of an expression evaluated on every refresh. A failing
    expression shows its error text in place of the value; after more than
    ten failures in a row it is no longer evaluated until a new expression is
    set. Message thread only. */
class Comp_ValueExpr : public Comp_BaseValue
{
public:
    static constexpr int maxFailures = 10;

    Comp_ValueExpr();
    ~Comp_ValueExpr() override;

    void SetExpression (const juce::String& text);
    int GetFailureCount() const noexcept { return failures; }
    /** The last error text, empty after a success. */
    juce::String GetError() const { return lastError; }

    void RefreshUI() override;
    /** One evaluation as a refresh does it, also while not showing. */
    void Evaluate();

private:
    /** Shows an error in the caption's size (so it fits), and the value font again after it. */
    void showError (bool error);

    std::string expression;
    juce::Font valueFont;
    bool showingError = false;
    int failures = 0;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_ValueExpr)
};
