/*
 * Carries out a toolbar click according to the action stored in the button, and turns hover
 * changes into hint text. Click hands the work to the command dispatcher, the script runtime, the
 * evaluator or a plug-in; only the script and expression paths can return text for the bubble.
 * Plug-in parameters go through the same evaluator as expression buttons, and a plug-in or
 * function that is not found ends the click silently.
 */
#include "app/ToolbarActions.h"
#include "core/TextEncoding.h"

#include "commands/CommandsCls.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "motion/plugins/PluginEntry.h"
#include "motion/plugins/PluginListCls.h"
#include "text/ButtonDefinition.h"
#include "widgets/MyToolbarButton.h"

#include <cmath>
#include <limits>

namespace
{
using PluginFunction = void (*) (int32_t);

/** Length of the valid UTF-8 sequence at text[i], 0 when it is not one. */
size_t sequenceLength (const std::string& text, size_t i)
{
    const auto lead = (unsigned char) text[i];
    // The leading one bits give the length: 0xC3 >> 5 is 6, so two bytes. A lone continuation byte
    // such as 0x80 matches no pattern and gives 0.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if (((unsigned char) text[i + k] >> 6) != 0x2)
            return 0;
    return length;
}
} // namespace

bool ToolbarActions::UnavailableRuntime::RunScriptReference (const juce::String& reference, bool, double&, juce::String&)
{
    MyGlobals.LogAppend ("|!" + MyGlobals.Translate ("Python is not available:") + " " + reference, true);
    // value and text stay untouched; the false makes runPython return no hint text, so the refusal
    // shows only in the log.
    return false;
}

ToolbarActions::ToolbarActions (CommandsCls& c, Corvantix::ExpressionUtils::Evaluator& e, PluginListCls& p)
    : commands (c), evaluator (e), plugins (p)
{
}

juce::String ToolbarActions::Click (MyToolbarButton& button)
{
    switch (button.GetAction())
    {
        case ButtonActionCommand:
            // The dispatch neither keeps nor frees the argument: it stays the button's.
            commands.RunCommand ((CommandID) button.GetItemId(), button.GetArgs());
            return {};
        case ButtonActionPython: return runPython (button, false);
        case ButtonActionPythonThread: return runPython (button, true);
        case ButtonActionExpression: return runExpression (button);
        case ButtonActionPlugin: callPlugin (button); return {};
        default: return {};
    }
}

juce::String ToolbarActions::StateChanged (MyToolbarButton& button, bool hintsOn)
{
    juce::String hint;
    // Pressing and releasing a button passes through the over state again; the comparison with
    // lastHovered keeps its hint from being returned a second time.
    if (hintsOn && button.getState() == juce::Button::buttonOver && &button != lastHovered)
    {
        hint = button.getTooltip();
        if (hint.contains ("$<"))
        {
            std::string text = hint.toStdString();
            MyGlobals.program.modalState.ExpandPlaceholders (text);
            hint = Corvantix::ExternalUtf8ToJuceString (text);
        }
    }
    lastHovered = &button;
    return hint;
}

//==============================================================================
juce::String ToolbarActions::ScriptReference (const std::string& utf8)
{
    // The cut counts bytes and may split a character: of a two-byte character starting at offset
    // 1023 only the lead byte remains, which becomes one "#".
    const std::string text = utf8.substr (0, maxScriptBytes);
    std::string clean;
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = sequenceLength (text, i);
        if (length == 0)
        {
            clean.push_back ('#');
            // Skips a single byte, so decoding resumes at the next possible lead byte and intact
            // characters after a bad one survive.
            ++i;
            continue;
        }
        clean.append (text, i, length);
        i += length;
    }
    return Corvantix::ExternalUtf8ToJuceString (clean);
}

juce::String ToolbarActions::PythonResultText (double value, const juce::String& text)
{
    if (std::isfinite (value))
        return "Python Result: " + juce::String (value, 6);
    if (text.isNotEmpty())
        return "Python Result: " + text;
    return {};
}

juce::String ToolbarActions::runPython (MyToolbarButton& button, bool threaded)
{
    // Starts as NaN so that a run which sets no number falls through to its text instead of
    // showing a zero.
    double value = std::numeric_limits<double>::quiet_NaN();
    juce::String text;
    if (! scripts->RunScriptReference (ScriptReference (button.GetScript()), threaded, value, text))
        return {};
    return PythonResultText (value, text);
}

juce::String ToolbarActions::runExpression (MyToolbarButton& button)
{
    double value = 0.0;
    std::string error;
    if (evaluator.Execute (button.GetScript(), value, error))
        return {};
    return Corvantix::ExternalUtf8ToJuceString (error);
}

//==============================================================================
bool ToolbarActions::IsButtonFunction (const juce::String& name)
{
    for (const char* reserved : { "Initialize", "Shutdown", "MetamorphFor", "MetamorphInv" })
        if (name == reserved)
            return false;
    return name.isNotEmpty();
}

int32_t ToolbarActions::PluginArgument (const std::string& parameter, Corvantix::ExpressionUtils::Evaluator& e)
{
    if (parameter.empty())
        return 0;
    double value = 0.0;
    std::string error;
    if (! e.Execute (parameter, value, error))
        return 0;
    const double whole = std::trunc (value);
    // Truncation comes first, so 2147483647.9 still passes as 2147483647 and -2.7 gives -2. The
    // negated test also rejects NaN, and it must precede the cast, which is undefined for values
    // outside the range.
    if (! (whole >= (double) std::numeric_limits<int32_t>::min() && whole <= (double) std::numeric_limits<int32_t>::max()))
        return 0;
    return (int32_t) whole;
}

void ToolbarActions::callPlugin (MyToolbarButton& button)
{
    const auto name = Corvantix::ExternalUtf8ToJuceString (button.GetScript());
    const auto function = Corvantix::ExternalUtf8ToJuceString (button.GetVal());
    if (! IsButtonFunction (function))
        return;
    auto* entry = plugins.GetPlugin (name);
    if (entry == nullptr)
        return;
    // The cast checks nothing: the exported function must take one int32_t and return nothing. The
    // parameter is evaluated only once the function was found.
    if (auto fn = reinterpret_cast<PluginFunction> (entry->GetFunction (function)))
        fn (PluginArgument (button.GetParam(), evaluator));
}
