#pragma once

#include <juce_core/juce_core.h>

/** Runs a script reference for parts below the scripting runtime (the motion
    engine's script records): the runtime implements it and the application
    installs it. Any thread. */
class ScriptRunner
{
public:
    virtual ~ScriptRunner() = default;

    /** True on success, with the script's numeric and text result (NaN and
        empty unless it set them). A threaded run gives true once it started. */
    virtual bool RunScriptReference (const juce::String& reference, bool threaded, double& value, juce::String& text) = 0;
};
