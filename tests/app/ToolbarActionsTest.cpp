// What a click on a main-window toolbar button does by its action, and when
// hovering shows the button's hint.
#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "app/MyToolbarItemFactory.h"
#include "app/ToolbarActions.h"
#include "text/ButtonDefinition.h"
#include "widgets/MyToolbarButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Answers every run with the result it was given, and records the runs. */
class FixedRuntime : public ToolbarActions::ScriptRuntime
{
public:
    // Writes the value and text even when ok is false, so the failing case shows that the caller
    // ignores them. The suffix in runs tells a threaded run from a direct one.
    bool RunScriptReference (const juce::String& reference, bool threaded, double& v, juce::String& t) override
    {
        runs.add (reference + (threaded ? " (thread)" : ""));
        v = value;
        t = text;
        return ok;
    }
    bool ok = true;
    // NaN stands for a run that gave no number.
    double value = std::nan ("");
    juce::String text;
    juce::StringArray runs;
};

class ToolbarActionsTest : public ::testing::Test
{
protected:
    // The constructor's body runs after the members are built, so runtime exists by then although
    // it is declared after actions.
    ToolbarActionsTest() { actions.SetScriptRuntime (&runtime); }

    // Buttons made here share one id and one name, so whatever tells two of them apart must be
    // something else, which matters to the hint test.
    std::unique_ptr<MyToolbarButton> button (int action, const std::string& script)
    {
        auto b = std::make_unique<MyToolbarButton> ((int) (ButtonDefinition::scriptItemFlag | 1u), "B", nullptr, nullptr);
        b->SetAction (action);
        b->SetScript (script);
        return b;
    }

    GlobalCommandHost host { MyGlobals };
    CommandsCls commands { host, host };
    ToolbarActions actions { commands, MyGlobals.evaluator, MyGlobals.plugins };
    FixedRuntime runtime;
};
} // namespace

TEST_F (ToolbarActionsTest, PythonButtonsShowTheirResult)
{
    struct Case
    {
        bool ok;
        double value;
        const char* text;
        const char* shown;
    };
    // A finite number is shown with six decimals and takes the place of the text. With NaN the
    // text is shown, if there is one. Infinity does not count as a number to show, and a failed
    // run shows nothing although it left 2.5 and "done" behind.
    const Case cases[] = {
        { true, 2.5, "", "Python Result: 2.500000" },
        { true, std::nan (""), "done", "Python Result: done" },
        { true, std::nan (""), "", "" },
        { true, INFINITY, "", "" },
        { false, 2.5, "done", "" },
    };
    auto b = button (ButtonActionPython, "tools.py|run()");
    for (const auto& c : cases)
    {
        runtime.ok = c.ok;
        runtime.value = c.value;
        runtime.text = c.text;
        EXPECT_EQ (actions.Click (*b), c.shown) << c.shown;
    }
    // The threaded action must reach the runtime with its flag set; the suffix recorded by
    // FixedRuntime proves it.
    auto threaded = button (ButtonActionPythonThread, "long.py");
    actions.Click (*threaded);
    EXPECT_EQ (runtime.runs[runtime.runs.size() - 1], "long.py (thread)");
}

TEST_F (ToolbarActionsTest, WithoutARuntimePythonIsRefusedAndNothingShown)
{
    actions.SetScriptRuntime (nullptr);
    auto b = button (ButtonActionPython, "tools.py");
    const int before = MyGlobals.GetLogLineCount();
    EXPECT_EQ (actions.Click (*b), "");
    bool logged = false;
    // The search starts at the last line that was there before the click; jmax keeps the index at
    // 0 when the log was empty.
    for (int n = juce::jmax (0, before - 1); n < MyGlobals.GetLogLineCount(); ++n)
    {
        juce::String line;
        // Once the line is found, the short circuit skips the remaining reads and logged stays
        // true.
        logged = logged || (MyGlobals.GetLogLine (n, line) && line.contains ("tools.py"));
    }
    EXPECT_TRUE (logged) << "the refused run is logged";
}

TEST_F (ToolbarActionsTest, ScriptReferencesAreCutAndCleaned)
{
    // The literals are split because a hex escape would take the following b as another digit.
    // 0xff cannot occur in UTF-8 and the final 0xc3 lacks its second byte, so each of the two
    // becomes one '#'.
    EXPECT_EQ (ToolbarActions::ScriptReference ("a\xff" "b\xc3"), "a#b#");
    // Well-formed two-byte characters pass through unchanged, so the cleaning does not reduce the
    // text to ASCII.
    EXPECT_EQ (ToolbarActions::ScriptReference ("gr\xc3\xbc\xc3\x9f"), juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f"));
    const std::string longText (1500, 'x');
    // 1500 characters are cut to the limit of 1024.
    EXPECT_EQ (ToolbarActions::ScriptReference (longText).length(), 1024);
}

TEST_F (ToolbarActionsTest, AnExpressionButtonShowsOnlyItsError)
{
    // The expression is valid, but its value 3 is not shown. The broken one below returns its
    // error text.
    EXPECT_EQ (actions.Click (*button (ButtonActionExpression, "1+2")), "");
    EXPECT_NE (actions.Click (*button (ButtonActionExpression, "1+*")), "");
}

TEST_F (ToolbarActionsTest, PluginButtonsCallOnlyButtonFunctionsWithATruncatedArgument)
{
    // These names are not for buttons, and neither is an empty one. The comparison minds upper and
    // lower case, so "initialize" further down counts as a different function.
    for (const char* reserved : { "Initialize", "Shutdown", "MetamorphFor", "MetamorphInv", "" })
        EXPECT_FALSE (ToolbarActions::IsButtonFunction (reserved)) << reserved;
    EXPECT_TRUE (ToolbarActions::IsButtonFunction ("Light"));
    EXPECT_TRUE (ToolbarActions::IsButtonFunction ("initialize")) << "names compare exactly";

    struct Case
    {
        const char* parameter;
        int32_t argument;
    };
    // The parameter is evaluated first, so "3*2" gives 6, and then cut toward zero: -2.7 becomes
    // -2, where rounding down would give -3. An empty or broken expression gives 0, and so does
    // 1e12, which does not fit 32 bits.
    const Case cases[] = { { "-2.7", -2 }, { "2.7", 2 }, { "", 0 }, { "1+*", 0 }, { "1e12", 0 }, { "3*2", 6 } };
    for (const auto& c : cases)
        EXPECT_EQ (ToolbarActions::PluginArgument (c.parameter, MyGlobals.evaluator), c.argument) << c.parameter;

    // A plug-in that is not loaded: nothing happens, nothing is shown.
    auto b = button (ButtonActionPlugin, "NoSuchPlugin");
    // "Light" is an allowed function name, so it is the missing plug-in that stops this click.
    b->SetValue ("Light");
    EXPECT_EQ (actions.Click (*b), "");
}

TEST_F (ToolbarActionsTest, AHintShowsOnceUntilAnotherButtonIsTouched)
{
    auto first = button (ButtonActionCommand, {});
    auto second = button (ButtonActionCommand, {});
    first->setTooltip ("Start the program");
    second->setTooltip ("Stop");
    // The state is set on the button first, because StateChanged receives only the button and has
    // to read the state from it.
    auto hover = [this] (MyToolbarButton& b, juce::Button::ButtonState state, bool hints) {
        b.setState (state);
        return actions.StateChanged (b, hints);
    };
    EXPECT_EQ (hover (*first, juce::Button::buttonOver, true), "Start the program");
    EXPECT_EQ (hover (*first, juce::Button::buttonNormal, true), "");
    // Leaving the button does not forget it, so coming back to the same one stays silent.
    EXPECT_EQ (hover (*first, juce::Button::buttonOver, true), "") << "still the last hovered button";
    EXPECT_EQ (hover (*first, juce::Button::buttonDown, true), "");
    // With hints off nothing is shown, yet the second button becomes the last one touched. That is
    // why the first shows its hint again below.
    EXPECT_EQ (hover (*second, juce::Button::buttonOver, false), "") << "hints off";
    EXPECT_EQ (hover (*first, juce::Button::buttonOver, true), "Start the program")
        << "touching another button, even with hints off, lets the hint show again";
}

TEST (ToolbarIconWidth, WideButtonsOnlyAlongTheTopAndBottomBars)
{
    using Bar = ToolbarItemSets::Bar;
    // The same sizes go to the four bars, so the bar alone decides between 160 and 0.
    EXPECT_FLOAT_EQ (MyToolbarItemFactory::IconWidth (Bar::top, 84, 42), 160.0f);
    EXPECT_FLOAT_EQ (MyToolbarItemFactory::IconWidth (Bar::bottom2, 84, 42), 160.0f);
    EXPECT_FLOAT_EQ (MyToolbarItemFactory::IconWidth (Bar::left, 84, 42), 0.0f);
    EXPECT_FLOAT_EQ (MyToolbarItemFactory::IconWidth (Bar::right, 84, 42), 0.0f);
}
