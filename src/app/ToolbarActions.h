#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "globals/EngineScriptRunner.h"

#include <string>

class CommandsCls;
class MyToolbarButton;
class PluginListCls;

namespace Corvantix::ExpressionUtils
{
class Evaluator;
}

/** What a click on a button of the main window's toolbars does, by the
    action of its definition: run its command with its argument, run a
    Python script and show its result, evaluate an expression and show its
    error, or call a function of a plug-in library; and the hover hint.
    Buttons come only from the profile's own button files; a plug-in button
    may call only the functions a plug-in exports for buttons (never its
    start, shut-down or transform entries). Message thread. */
class ToolbarActions
{
public:
    /** The scripting runtime, reached through its one call (the runtime
        also serves the motion engine's script records through it). */
    using ScriptRuntime = EngineScriptRunner;

    /** The runtime until one is installed: every run is refused and logged. */
    class UnavailableRuntime : public ScriptRuntime
    {
    public:
        bool RunScriptReference (const juce::String& reference, bool threaded, double& value, juce::String& text) override;
    };

    ToolbarActions (CommandsCls& commands, Corvantix::ExpressionUtils::Evaluator& evaluator, PluginListCls& plugins);

    /** null restores the unavailable runtime. */
    void SetScriptRuntime (ScriptRuntime* runtime) noexcept { scripts = runtime != nullptr ? runtime : &unavailable; }

    /** Carries out the click; the text for the hint bubble, empty for none. */
    juce::String Click (MyToolbarButton& button);
    /** The hint to show for the button's new state, empty for none; the
        button becomes the last hovered one in any case. */
    juce::String StateChanged (MyToolbarButton& button, bool hintsOn);

    static constexpr size_t maxScriptBytes = 1024;
    /** The first maxScriptBytes of a UTF-8 script text, undecodable bytes as "#". */
    static juce::String ScriptReference (const std::string& utf8);
    /** "Python Result: " with the finite number (6 decimals) or else the
        non-empty text; empty otherwise. */
    static juce::String PythonResultText (double value, const juce::String& text);
    /** A plug-in function a button may call: not empty and not one of the
        entries the system itself calls or keeps. */
    static bool IsButtonFunction (const juce::String& name);
    /** The plug-in argument: the parameter's value truncated toward zero, 0
        when it is empty, fails or is no 32-bit integer. */
    static int32_t PluginArgument (const std::string& parameter, Corvantix::ExpressionUtils::Evaluator& evaluator);

private:
    juce::String runPython (MyToolbarButton& button, bool threaded);
    juce::String runExpression (MyToolbarButton& button);
    void callPlugin (MyToolbarButton& button);

    CommandsCls& commands;
    Corvantix::ExpressionUtils::Evaluator& evaluator;
    PluginListCls& plugins;
    UnavailableRuntime unavailable;
    ScriptRuntime* scripts = &unavailable;
    const juce::Button* lastHovered = nullptr;   ///< compared only, never used
};
