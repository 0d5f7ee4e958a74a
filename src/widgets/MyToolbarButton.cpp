/*
 * Drives a toolbar button: it turns the value text into a typed argument, derives the toggled and
 * enabled states, and swaps the picture to match. RefreshUI takes each state from its expression
 * if there is one, else from the command, and sets it on the JUCE button. The resulting change
 * callbacks end in updateDrawable, the one place that chooses, attaches and fits the child
 * drawable. SetValue only stores text; the parsing waits until GetArgs is called.
 */
#include "widgets/MyToolbarButton.h"
#include "core/TextEncoding.h"

#include "commands/CommandsCls.h"
#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t firstNonCommandId = 0x10000000u;
constexpr double falseBelow = 1e-13;

bool startsWith (const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of a long text
    // is not scanned.
    return text.rfind (prefix, 0) == 0;
}

bool evaluateText (const std::string& text, Corvantix::ExpressionUtils::Evaluator* evaluator, double& value)
{
    return evaluator != nullptr && evaluator->Evaluate (text, value);
}

/** A number piece: "expr:" evaluated (falling back to a plain read, which then fails), else a plain read. */
bool readNumber (const std::string& piece, Corvantix::ExpressionUtils::Evaluator* evaluator, double& value)
{
    if (startsWith (piece, "expr:") && evaluateText (piece.substr (5), evaluator, value))
        return true;
    return Corvantix::ParseDouble (piece, value);
}

// Writes to args only on success, so after a failure the defaults set by ParseArgs still stand.
bool readSingle (const std::string& v, Corvantix::ExpressionUtils::Evaluator* evaluator, CommandArgsStruct& args)
{
    double number = 0.0;
    if (startsWith (v, "str:"))
    {
        args.type = CommandArgsStruct::typeText;
        args.text = v.substr (4);
        return true;
    }
    bool ok = false;
    if (startsWith (v, "int:"))
    {
        ok = Corvantix::ParseDouble (v.substr (4), number);
        // The number stays a double but loses its fraction towards zero: "int:2.9" gives 2 and
        // "int:-2.9" gives -2.
        number = std::trunc (number);
    }
    else if (startsWith (v, "dbl:"))
        ok = Corvantix::ParseDouble (v.substr (4), number);
    else if (startsWith (v, "expr:"))
        ok = evaluateText (v.substr (5), evaluator, number);
    else
        ok = Corvantix::ParseDouble (v, number);
    if (ok)
    {
        args.type = CommandArgsStruct::typeNumber;
        args.value = number;
    }
    return ok;
}
} // namespace

MyToolbarButton::MyToolbarButton (int itemId, const juce::String& label, std::unique_ptr<juce::Drawable> normal,
                                  std::unique_ptr<juce::Drawable> toggled)
    : juce::ToolbarItemComponent (itemId, label, true), normalImage (std::move (normal)), toggledImage (std::move (toggled))
{
    setName (label);
    args.type = 0;
}

MyToolbarButton::~MyToolbarButton()
{
    MyGlobals.stateManager.Unregister (this);
    // The shown drawable belongs to normalImage or toggledImage, not to the component tree, so it
    // is only detached here; the unique_ptr frees it afterwards.
    if (current != nullptr)
        removeChildComponent (current);
}

//==============================================================================
bool MyToolbarButton::ParseArgs (const std::string& v, Corvantix::ExpressionUtils::Evaluator* evaluator,
                                 CommandArgsStruct& args)
{
    // Clears the result first, so a failed parse cannot leave an earlier argument behind. Index -1
    // and NaN values mark the parts that the text did not give.
    args = CommandArgsStruct();
    args.index = -1;
    args.value = args.value2 = std::numeric_limits<double>::quiet_NaN();
    if (v.empty())
        return false;
    if (v[0] != '[')
        return readSingle (v, evaluator, args);

    // Strips every bracket at both ends, so "[3;1.5]" becomes "3;1.5". For "[]" first is 1 and
    // last is 0, which gives an empty inner text.
    const size_t first = v.find_first_not_of ('[');
    const size_t last = v.find_last_not_of (']');
    const std::string inner = first == std::string::npos || last < first ? std::string() : v.substr (first, last - first + 1);
    std::vector<std::string> pieces;
    Corvantix::StrSplit (inner, ';', pieces, true);
    // A single piece in brackets follows the same rules as one without them: "[int:4]" reads like
    // "int:4".
    if (pieces.size() == 1)
        return readSingle (pieces[0], evaluator, args);
    if (pieces.size() != 2 && pieces.size() != 3)
        return false;

    // The pieces are read into locals and copied to args only when all of them are valid, so a bad
    // third piece does not leave half an argument. "[2;0.5;7]" gives index 2, value 0.5 and value2
    // 7.
    int index = 0;
    double number = 0.0, second = 0.0;
    if (! Corvantix::ParseInt (pieces[0], index) || ! readNumber (pieces[1], evaluator, number))
        return false;
    if (pieces.size() == 3 && ! readNumber (pieces[2], evaluator, second))
        return false;
    args.index = index;
    args.value = number;
    if (pieces.size() == 3)
        args.value2 = second;
    args.type = pieces.size() == 2 ? CommandArgsStruct::typeIndexNumber : CommandArgsStruct::typeIndexTwoNumbers;
    return true;
}

// Parses anew on every call, so an "expr:" value is evaluated at the time of asking. The pointer
// refers to the member args: the button keeps ownership, and the next call or SetValue changes
// what it points to.
CommandArgsStruct* MyToolbarButton::GetArgs()
{
    if (value.empty())
        return nullptr;
    return ParseArgs (value, evaluator, args) ? &args : nullptr;
}

void MyToolbarButton::SetValue (const juce::String& text)
{
    value = text.toStdString();
    args.type = 0;
}

//==============================================================================
bool MyToolbarButton::evaluate (std::string& expression, const char* what, bool& truth)
{
    double result = 0.0;
    std::string error;
    if (evaluator != nullptr && evaluator->Execute (expression, result, error))
    {
        // Results within 1e-13 of zero count as false, which absorbs rounding noise: 1e-14 is
        // false, 0.5 and -1 are true. Because the comparison is negated, NaN counts as true.
        truth = ! (std::abs (result) < falseBelow);
        return true;
    }
    // A missing evaluator is handled like a failed expression, text erased included, so
    // SetEvaluator must come before the first RefreshUI of a button that has expressions.
    if (evaluator == nullptr)
        error = "no evaluator";
    MyGlobals.LogNewLine (false);
    MyGlobals.LogAppend ("|!|b|iExpression Error (" + juce::String (what) + "):", true);
    MyGlobals.LogAppend ("|!  " + Corvantix::ExternalUtf8ToJuceString (expression), true);
    MyGlobals.LogAppend ("|!|i  " + Corvantix::ExternalUtf8ToJuceString (error), true);
    // The reference is to upDown or enable itself. Emptying it keeps the same error from being
    // logged at every refresh; the state stays as it is this time and follows the command from the
    // next refresh on.
    expression.clear();
    return false;
}

void MyToolbarButton::RefreshUI()
{
    const CommandInfo* command = nullptr;
    // Ids from firstNonCommandId up are never looked up as commands. Negative JUCE item ids turn
    // into large unsigned numbers and are kept out by the same test.
    if (GetItemId() < firstNonCommandId && commands != nullptr)
    {
        command = commands->GetCommand ((CommandID) GetItemId());
        if (command != nullptr && command->id < 1)
            command = nullptr;
    }

    bool truth = false;
    if (upDown.empty())
        setToggleState (command != nullptr && command->IsCheckedForToolbar(), juce::dontSendNotification);
    else if (evaluate (upDown, "updown", truth))
        setToggleState (truth, juce::dontSendNotification);

    // With neither expression nor command the button is enabled, though not toggled, so a button
    // that only serves its listener stays clickable.
    if (enable.empty())
        setEnabled (command == nullptr || command->IsEnabledForToolbar());
    else if (evaluate (enable, "enable", truth))
        setEnabled (truth);
}

//==============================================================================
bool MyToolbarButton::getToolbarItemSizes (int thickness, bool, int& preferredSize, int& minSize, int& maxSize)
{
    // Equal minimum, preferred and maximum sizes keep the layout from stretching the button; a
    // size of 0 or less makes it as long as the bar is thick.
    preferredSize = minSize = maxSize = size > 0 ? size : thickness;
    return true;
}

// Left empty because the picture is a child component that paints itself.
void MyToolbarButton::paintButtonArea (juce::Graphics&, int, int, bool, bool) {}

void MyToolbarButton::contentAreaChanged (const juce::Rectangle<int>&)
{
    // A new content area needs the drawable fitted again, which this reaches through
    // updateDrawable.
    buttonStateChanged();
}

void MyToolbarButton::updateDrawable()
{
    juce::Drawable* wanted = nullptr;
    if (getStyle() != juce::Toolbar::textOnly)
        wanted = getToggleState() && toggledImage != nullptr ? toggledImage.get() : normalImage.get();
    if (wanted != current)
    {
        if (current != nullptr)
            removeChildComponent (current);
        current = wanted;
        if (current != nullptr)
        {
            // Lets clicks pass through the picture to the button beneath; otherwise the child
            // would take them.
            current->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (current);
        }
    }
    // Done even when the drawable is unchanged, because the content area or the enabled state may
    // have changed.
    if (current != nullptr)
    {
        current->setTransformToFit (getContentArea().toFloat(), juce::RectanglePlacement::centred);
        current->setAlpha (isEnabled() ? 1.0f : 0.5f);
    }
}

void MyToolbarButton::resized()
{
    juce::ToolbarItemComponent::resized();
    updateDrawable();
}

void MyToolbarButton::enablementChanged()
{
    juce::ToolbarItemComponent::enablementChanged();
    updateDrawable();
}

void MyToolbarButton::buttonStateChanged()
{
    updateDrawable();
}
