// The toolbar widgets: the value-text grammar of a button's argument, the
// states a refresh gives (expressions and their errors), item sizes, the
// menu button's entries and pick, and where a hint bubble goes.
#include "WidgetTestSupport.h"

#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "support/gui/LookFixture.h"
#include "widgets/CalcBubblePosition.h"
#include "widgets/MyToolbar.h"
#include "widgets/MyToolbarButton.h"
#include "widgets/MyToolbarButtonMenu.h"

#include <cmath>

using WidgetTest::Settle;

namespace
{
class Toolbar : public CorvantixTest::LookFixture {};

std::unique_ptr<MyToolbarButton> plainButton (int id = 0x10000001)
{
    auto b = std::make_unique<MyToolbarButton> (id, "Button", nullptr, nullptr);
    // The evaluator is the shared one of MyGlobals, so names and results in these tests come from
    // the same place as the log lines read below.
    b->SetEvaluator (&MyGlobals.evaluator);
    return b;
}

/** The log lines added since count lines were there. */
juce::StringArray logSince (int count)
{
    juce::StringArray lines;
    // Line numbers start at 0, so the count taken beforehand is also the index of the first line
    // added after it.
    for (int n = count; n < MyGlobals.GetLogLineCount(); ++n)
    {
        juce::String line;
        if (MyGlobals.GetLogLine (n, line))
            lines.add (line);
    }
    // Blank lines are dropped so that the tests can count the lines that say something.
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST_F (Toolbar, ValueTextsGiveTheirArguments)
{
    struct Case
    {
        const char* text;
        // Type 1 is a value alone, 2 an index with a value, 3 an index with two values and 4 a
        // text. Fields that a type does not fill stay at -1, NaN or empty.
        uint32_t type;      // 0: no argument
        int index;
        double value, value2;
        const char* str;
    };
    const double nan = std::nan ("");
    // In brackets a single item is the value and not the index; from two items on, the first is
    // the index. One bad item or a fourth one spoils the whole text. int: cuts towards zero, so
    // -2.9 gives -2. An empty str: is still an argument of type 4, while an empty text is none at
    // all.
    const Case cases[] = {
        { "", 0, -1, nan, nan, "" },
        { "[2;1.5]", 2, 2, 1.5, nan, "" },
        { "[[2;1.5]]", 2, 2, 1.5, nan, "" },
        { "[x;1.5]", 0, -1, nan, nan, "" },
        { "[1;2;3]", 3, 1, 2, 3, "" },
        { "[1;2;3;4]", 0, -1, nan, nan, "" },
        { "[5]", 1, -1, 5, nan, "" },
        { "[3;expr:2*4]", 2, 3, 8, nan, "" },
        { "[3;expr:2*]", 0, -1, nan, nan, "" },
        { "int:2.9", 1, -1, 2, nan, "" },
        { "int:-2.9", 1, -1, -2, nan, "" },
        { "dbl:-2.9", 1, -1, -2.9, nan, "" },
        { "expr:1+2", 1, -1, 3, nan, "" },
        { "str:", 4, -1, nan, nan, "" },
        { "str:a b", 4, -1, nan, nan, "a b" },
        { "abc", 0, -1, nan, nan, "" },
        { "7.25", 1, -1, 7.25, nan, "" },
    };
    // One button goes through all the cases, so every text also has to clear what the one before
    // it left behind.
    auto button = plainButton();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        button->SetValue (c.text);
        const CommandArgsStruct* args = button->GetArgs();
        if (c.type == 0)
        {
            EXPECT_EQ (args, nullptr);
            continue;
        }
        // ASSERT and not EXPECT, because the checks below follow the pointer.
        ASSERT_NE (args, nullptr);
        EXPECT_EQ (args->type, c.type);
        EXPECT_EQ (args->index, c.index);
        // NaN is not equal to itself, so an expected NaN needs isnan and cannot be compared.
        EXPECT_TRUE (std::isnan (c.value) ? std::isnan (args->value) : args->value == c.value);
        EXPECT_TRUE (std::isnan (c.value2) ? std::isnan (args->value2) : args->value2 == c.value2);
        EXPECT_EQ (args->text, c.str);
    }
}

TEST_F (Toolbar, RefreshFollowsTheExpressionsAndDropsOneThatFails)
{
    struct Case
    {
        const char* upDown;
        bool toggled;
    };
    // The size of the result decides, not its sign: from 1e-13 on, that value included, the button
    // is down, so -3 toggles it and -1e-14 does not.
    const Case cases[] = { { "1e-14", false }, { "-1e-14", false }, { "1e-13", true }, { "-3", true }, { "0", false } };
    for (const auto& c : cases)
    {
        auto button = plainButton();
        button->SetUpDown (c.upDown);
        // Starting from the opposite state means the refresh has to set the right one; a refresh
        // that did nothing would fail.
        button->setToggleState (! c.toggled, juce::dontSendNotification);
        button->RefreshUI();
        EXPECT_EQ (button->getToggleState(), c.toggled) << c.upDown;
        EXPECT_TRUE (button->isEnabled()) << "no command and no enable expression: enabled";
    }

    // An enable expression that yields 1 keeps the button enabled; a broken
    // up/down expression is logged once, keeps the state and is dropped,
    // while the enable expression still runs.
    auto button = plainButton();
    button->SetUpDown ("1+");
    // 0 disables the button, so finding it disabled proves that this expression ran in the same
    // refresh in which the other one failed.
    button->SetEnable ("0");
    button->setToggleState (true, juce::dontSendNotification);
    const int before = MyGlobals.GetLogLineCount();
    button->RefreshUI();
    EXPECT_TRUE (button->getToggleState());
    EXPECT_FALSE (button->isEnabled());
    const auto logged = logSince (before);
    ASSERT_EQ (logged.size(), 3) << logged.joinIntoString ("\n");
    EXPECT_TRUE (logged[0].contains ("Expression Error (updown):"));
    EXPECT_TRUE (logged[1].contains ("1+"));
    EXPECT_TRUE (button->GetUpDown().empty());
    button->RefreshUI();
    EXPECT_FALSE (button->getToggleState()) << "without the expression and a command: untoggled";
    // The count still starts from before the first refresh, so 3 covers both refreshes together.
    EXPECT_EQ (logSince (before).size(), 3) << "logged on the first refresh only";
}

TEST_F (Toolbar, ItemSizesFollowTheThickness)
{
    struct Case
    {
        float size;
        int bar, thickness, preferred, minimum, maximum;
    };
    // The size is a share of the thickness: 0.5 * 40 = 20. With bar 0 the spacer may shrink to 4,
    // but never to more than its preferred size, hence 2 for 0.05. With bar 1 it is fixed. A size
    // of 0 makes it flexible: it prefers twice the thickness and has practically no upper limit.
    const Case cases[] = {
        { 0.5f, 0, 40, 20, 4, 20 },
        { 0.5f, 1, 40, 20, 20, 20 },
        { 0.0f, 0, 40, 80, 4, 32768 },
        { 0.05f, 0, 40, 2, 2, 2 },
    };
    for (const auto& c : cases)
    {
        MyToolbar::Spacer spacer (-2, c.bar, c.size);
        int p = 0, mn = 0, mx = 0;
        EXPECT_TRUE (spacer.getToolbarItemSizes (c.thickness, false, p, mn, mx));
        EXPECT_EQ (p, c.preferred) << c.size << " bar " << c.bar;
        EXPECT_EQ (mn, c.minimum) << c.size << " bar " << c.bar;
        EXPECT_EQ (mx, c.maximum) << c.size << " bar " << c.bar;
    }
    auto button = plainButton();
    int p = 0, mn = 0, mx = 0;
    button->getToolbarItemSizes (42, false, p, mn, mx);
    EXPECT_EQ (p, 42);
    EXPECT_EQ (mx, 42);
    // A size set on the button replaces the thickness, from which it otherwise takes its length.
    button->SetSize (120);
    button->getToolbarItemSizes (42, false, p, mn, mx);
    EXPECT_EQ (p, 120);
    EXPECT_EQ (mn, 120);
}

TEST_F (Toolbar, MenuEntriesAndAPickClickTheButtonWithItsValue)
{
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button* b) override
        {
            // static_cast checks nothing at run time, so this listener may only be added to
            // toolbar buttons.
            auto* args = static_cast<MyToolbarButton*> (b)->GetArgs();
            // -1 records a click that came without an argument, so it can't be mistaken for a
            // picked value.
            values.push_back (args != nullptr ? args->value : -1.0);
        }
        std::vector<double> values;
    } clicks;
    MyToolbarButtonMenu menu (0x10000002, "Menu", nullptr, nullptr);
    menu.addListener (&clicks);
    // A bar separates the entries, and an @ separates the value from its label. Without an @ the
    // text serves as both, as the separator line shows.
    menu.SetValue ("int:1@One|---|int:2@Two");
    EXPECT_EQ (menu.GetLabels(), (std::vector<std::string> { "One", "---", "Two" }));
    EXPECT_EQ (menu.GetValues(), (std::vector<std::string> { "int:1", "---", "int:2" }));
    EXPECT_EQ (menu.GetArgs(), nullptr) << "no value text before a pick";
    menu.SetValue ("plain");
    EXPECT_EQ (menu.GetLabels().back(), "plain") << "entries accumulate";

    // Picks count from 1 and the separator has a number too, so Two is 3 and not 2.
    menu.Pick (3);
    Settle();
    EXPECT_EQ (menu.GetVal(), "int:2");
    EXPECT_EQ (clicks.values, (std::vector<double> { 2.0 }));
    menu.Pick (0);
    // Plain was added as the fourth entry, so 5 is the first number past the end and 0 the one
    // before the start.
    menu.Pick (5);
    Settle();
    EXPECT_EQ (clicks.values.size(), 1u) << "picks outside the list are ignored";
    menu.removeListener (&clicks);
}

TEST_F (Toolbar, TheBubbleGoesLeftOnlyNearTheFormsRightEdge)
{
    const juce::Rectangle<int> form (100, 50, 1000, 600);
    int placement = 0;
    // The item's position is given in the same coordinates as the form's and the result is
    // relative to the form: 980 - 100 = 880, and the centre is 880 + 20 = 900. The bubble's tip is
    // at the item's left edge, halfway down: 60 - 50 + 15 = 25.
    auto at = CalcBubblePosition (juce::Rectangle<int> (100 + 880, 60, 40, 30), form, placement);
    EXPECT_EQ (placement, juce::BubbleComponent::left) << "centre 900 > 850";
    EXPECT_EQ (at, juce::Point<int> (880, 25));
    // A centre of exactly 850, 150 short of the form's width, still goes right. The tip is then at
    // the item's right edge, 830 + 40 = 870.
    at = CalcBubblePosition (juce::Rectangle<int> (100 + 830, 60, 40, 30), form, placement);
    EXPECT_EQ (placement, juce::BubbleComponent::right) << "centre 850";
    EXPECT_EQ (at, juce::Point<int> (870, 25));
    // 99 is a value the function does not set in the cases above, so finding it again shows that
    // the placement is left alone when there are no components.
    placement = 99;
    EXPECT_EQ (CalcBubblePosition (nullptr, nullptr, placement), juce::Point<int>());
    EXPECT_EQ (placement, 99);
}
