// Display texts of stored shortcuts, and the key codes behind them.
#include "text/KeyCodes.h"
#include "text/KeyNames.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace KeyCodes;

// Checks the text shown for a key with its modifiers, and that the KeyCodes constants equal
// JUCE's. MakeShortcut packs the key code and modifiers of a table row into one value, and
// KeyPressToText must turn that value into the expected text. The constants are compared
// separately because the rows are built from them: if one differed from the framework's, its row
// could still pass while the real key press had another code.
struct ShortcutCase
{
    int keyCode;
    std::uint32_t modifiers;
    const char* expected;   // UTF-8
};

// Shows the order of the four prefixes in one row, and in another that "/" drops them all.
constexpr std::uint32_t allModifiers = shiftModifier | ctrlModifier | altModifier | cmdModifier;

// Several rows mark an edge. Code 0 alone gives an empty text, but "#0" once a modifier is held.
// Code 175 is still shown as a character, while 176 turns into its hexadecimal form "#b0". The
// accented letters lie above that limit and are exceptions to it: 263 is U+0107, a small c with
// acute, and is shown as its capital U+0106, the bytes c4 86.
const ShortcutCase shortcutCases[] =
{
    // Nothing, and modifiers without a key.
    { 0, 0, "" },
    { 0, shiftModifier, "Shift+#0" },
    // Character keys: upper-cased, each modifier and all of them in their fixed order.
    { 'o', ctrlModifier, "Ctrl+O" },
    { 'o', shiftModifier, "Shift+O" },
    { 'o', altModifier, "Alt+O" },
    { 'o', cmdModifier, "Cmd+O" },
    { '1', altModifier | shiftModifier, "Shift+Alt+1" },
    { FunctionKey (5), allModifiers, "Shift+Ctrl+Alt+Cmd+F5" },
    { '!', 0, "!" },
    { 175, 0, "\xc2\xaf" },
    { 176, 0, "#b0" },
    // "/" is shown alone, whatever is held.
    { '/', ctrlModifier, "/" },
    { '/', allModifiers, "/" },
    // Named keys; space lies below the character range.
    { spaceKey, 0, "Space" },
    { spaceKey, shiftModifier, "Shift+Space" },
    { returnKey, 0, "Return" },
    { escapeKey, 0, "Escape" },
    { backspaceKey, 0, "Backspace" },
    { tabKey, ctrlModifier, "Ctrl+Tab" },
    { leftKey, 0, "Left" },
    { rightKey, 0, "Right" },
    { upKey, 0, "Up" },
    { downKey, altModifier, "Alt+Down" },
    { pageUpKey, 0, "PageUp" },
    { pageDownKey, 0, "PageDown" },
    { homeKey, 0, "Home" },
    { endKey, 0, "End" },
    { insertKey, 0, "Insert" },
    { deleteKey, ctrlModifier, "Ctrl+Delete" },
    { playKey, 0, "Play" },
    { stopKey, 0, "Stop" },
    { fastForwardKey, 0, "FastForward" },
    { rewindKey, 0, "Rewind" },
    // Function keys at both ends of their range.
    { FunctionKey (1), 0, "F1" },
    { FunctionKey (12), shiftModifier, "Shift+F12" },
    { FunctionKey (35), 0, "F35" },
    // The number pad.
    { numberPad0, 0, "NUM0" },
    { numberPad0 + 7, 0, "NUM7" },
    { numberPad0 + 9, ctrlModifier, "Ctrl+NUM9" },
    { numberPadAdd, 0, "NUM+" },
    { numberPadSubtract, 0, "NUM-" },
    { numberPadMultiply, 0, "NUM*" },
    { numberPadDivide, ctrlModifier, "Ctrl+NUM/" },
    { numberPadSeparator, 0, "NUMseparator" },
    { numberPadDecimalPoint, 0, "NUM." },
    { numberPadDelete, 0, "NUMdelete" },
    // The number pad's "=" has no name of its own.
    { numberPadEquals, 0, "#100000bd" },
    // Letters some keyboards send as key codes, shown as capitals.
    { 263, 0, "\xc4\x86" },
    { 269, 0, "\xc4\x8c" },
    { 273, 0, "\xc4\x90" },
    { 353, shiftModifier, "Shift+\xc5\xa0" },
    { 382, 0, "\xc5\xbd" },
    // Anything else as hexadecimal.
    { 0x1234, 0, "#1234" },
};

TEST (KeyNames, ShortcutTexts)
{
    // The expected texts go through fromUTF8 because the plain String constructor is meant for
    // ASCII only. std::hex stays in force within a failure message, so the modifiers are printed
    // in hexadecimal too.
    for (const auto& c : shortcutCases)
        EXPECT_EQ (KeyPressToText (MakeShortcut (c.keyCode, c.modifiers)), juce::String::fromUTF8 (c.expected))
            << "key code 0x" << std::hex << c.keyCode << ", modifiers " << c.modifiers;
}

// The key codes written down for logic code must be the framework's own.
TEST (KeyCodes, MatchTheFramework)
{
    // JUCE defines its key codes separately for each platform, so this comparison holds for the
    // platform the test was built on and has to be run on each one supported.
    EXPECT_EQ (spaceKey, juce::KeyPress::spaceKey);
    EXPECT_EQ (returnKey, juce::KeyPress::returnKey);
    EXPECT_EQ (escapeKey, juce::KeyPress::escapeKey);
    EXPECT_EQ (backspaceKey, juce::KeyPress::backspaceKey);
    EXPECT_EQ (tabKey, juce::KeyPress::tabKey);
    EXPECT_EQ (leftKey, juce::KeyPress::leftKey);
    EXPECT_EQ (rightKey, juce::KeyPress::rightKey);
    EXPECT_EQ (upKey, juce::KeyPress::upKey);
    EXPECT_EQ (downKey, juce::KeyPress::downKey);
    EXPECT_EQ (pageUpKey, juce::KeyPress::pageUpKey);
    EXPECT_EQ (pageDownKey, juce::KeyPress::pageDownKey);
    EXPECT_EQ (homeKey, juce::KeyPress::homeKey);
    EXPECT_EQ (endKey, juce::KeyPress::endKey);
    EXPECT_EQ (insertKey, juce::KeyPress::insertKey);
    EXPECT_EQ (deleteKey, juce::KeyPress::deleteKey);
    EXPECT_EQ (playKey, juce::KeyPress::playKey);
    EXPECT_EQ (stopKey, juce::KeyPress::stopKey);
    EXPECT_EQ (fastForwardKey, juce::KeyPress::fastForwardKey);
    EXPECT_EQ (rewindKey, juce::KeyPress::rewindKey);

    // FunctionKey counts from 1. Both ends of the range and a key between them are compared, so a
    // wrong start or a gap in the numbering would show.
    EXPECT_EQ (FunctionKey (1), juce::KeyPress::F1Key);
    EXPECT_EQ (FunctionKey (12), juce::KeyPress::F12Key);
    EXPECT_EQ (FunctionKey (35), juce::KeyPress::F35Key);

    // Digits are formed as numberPad0 plus the digit, which needs the framework's codes for 0 to 9
    // to be consecutive; the two ends are compared here.
    EXPECT_EQ (numberPad0, juce::KeyPress::numberPad0);
    EXPECT_EQ (numberPad0 + 9, juce::KeyPress::numberPad9);
    EXPECT_EQ (numberPadAdd, juce::KeyPress::numberPadAdd);
    EXPECT_EQ (numberPadSubtract, juce::KeyPress::numberPadSubtract);
    EXPECT_EQ (numberPadMultiply, juce::KeyPress::numberPadMultiply);
    EXPECT_EQ (numberPadDivide, juce::KeyPress::numberPadDivide);
    EXPECT_EQ (numberPadSeparator, juce::KeyPress::numberPadSeparator);
    EXPECT_EQ (numberPadDecimalPoint, juce::KeyPress::numberPadDecimalPoint);
    EXPECT_EQ (numberPadEquals, juce::KeyPress::numberPadEquals);
    EXPECT_EQ (numberPadDelete, juce::KeyPress::numberPadDelete);

    // The casts give both sides the same unsigned type. cmdModifier is not compared: outside Apple
    // platforms JUCE's commandModifier is the Ctrl bit, whereas the table above expects Ctrl and
    // Cmd as separate prefixes.
    EXPECT_EQ (shiftModifier, (std::uint32_t) juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (ctrlModifier, (std::uint32_t) juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (altModifier, (std::uint32_t) juce::ModifierKeys::altModifier);
}

TEST (KeyCodes, ShortcutValueRoundTrip)
{
    // Two modifiers are combined with a key so that the checks show neither part of the packed
    // value spilling into the other.
    const auto shortcut = MakeShortcut (playKey, ctrlModifier | altModifier);
    EXPECT_EQ (ShortcutKeyCode (shortcut), playKey);
    EXPECT_EQ (ShortcutModifiers (shortcut), ctrlModifier | altModifier);
}
}
