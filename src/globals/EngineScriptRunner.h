#pragma once

#include <juce_core/juce_core.h>

/** Runs a script reference for the motion engine's script records ("py,",
    "pythr,"), which log the script's text result as well as its number (the
    evaluator's runner hands back the number only). The scripting runtime
    implements it and the command layer installs it in MotionEngineLink.
    Any thread. */
class EngineScriptRunner
{
public:
    virtual ~EngineScriptRunner() = default;

    /** True on success, with the script's numeric and text result (NaN and
        empty unless it set them). A threaded run gives true once it started. */
    virtual bool RunScriptReference (const juce::String& reference, bool threaded, double& value, juce::String& text) = 0;
};
