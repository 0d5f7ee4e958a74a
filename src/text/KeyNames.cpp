/*
 * Turns a packed shortcut number into the text a person reads for it. KeyPressToText splits the
 * number into key code and modifier flags, answers the empty shortcut and the slash at once, and
 * sends the rest by code range to characterKeyName or specialKeyName before it puts the modifier
 * prefix in front. The tables are constants and no state is kept between calls. A code that no
 * table or range knows still gets a text, made from its number.
 */
#include "text/KeyNames.h"

#include "text/KeyCodes.h"

#include <cstdint>

namespace
{
    /** The key that is shown alone, whatever modifiers are held. */
    constexpr int slashKey = '/';

    // Key codes shown as their own (upper-case) character.
    constexpr int firstCharacterKey = 33;
    constexpr int lastCharacterKey = 175;

    struct NamedKey
    {
        int keyCode;
        const char* name;
    };

    // In the order in which a key code is compared with them.
    constexpr NamedKey namedKeys[] =
    {
        { KeyCodes::spaceKey,              "Space" },
        { KeyCodes::returnKey,             "Return" },
        { KeyCodes::escapeKey,             "Escape" },
        { KeyCodes::backspaceKey,          "Backspace" },
        { KeyCodes::leftKey,               "Left" },
        { KeyCodes::rightKey,              "Right" },
        { KeyCodes::upKey,                 "Up" },
        { KeyCodes::downKey,               "Down" },
        { KeyCodes::pageUpKey,             "PageUp" },
        { KeyCodes::pageDownKey,           "PageDown" },
        { KeyCodes::homeKey,               "Home" },
        { KeyCodes::endKey,                "End" },
        { KeyCodes::insertKey,             "Insert" },
        { KeyCodes::deleteKey,             "Delete" },
        { KeyCodes::tabKey,                "Tab" },
        { KeyCodes::playKey,               "Play" },
        { KeyCodes::stopKey,               "Stop" },
        { KeyCodes::fastForwardKey,        "FastForward" },
        { KeyCodes::rewindKey,             "Rewind" },
    };

    constexpr NamedKey numberPadKeys[] =
    {
        { KeyCodes::numberPadAdd,          "NUM+" },
        { KeyCodes::numberPadSubtract,     "NUM-" },
        { KeyCodes::numberPadMultiply,     "NUM*" },
        { KeyCodes::numberPadDivide,       "NUM/" },
        { KeyCodes::numberPadSeparator,    "NUMseparator" },
        { KeyCodes::numberPadDecimalPoint, "NUM." },
        { KeyCodes::numberPadDelete,       "NUMdelete" },
    };

    /** Small letters with acute, caron or stroke that keyboards of some
        languages send as key codes, shown as their capital letters. */
    struct CapitalisedLetter
    {
        int keyCode;
        juce::juce_wchar capital;
    };

    constexpr CapitalisedLetter capitalisedLetters[] =
    {
        { 0x107, 0x106 },   // c acute
        { 0x10d, 0x10c },   // c caron
        { 0x111, 0x110 },   // d stroke
        { 0x161, 0x160 },   // s caron
        { 0x17e, 0x17d },   // z caron
    };

    juce::String modifierPrefix (std::uint32_t modifiers)
    {
        // The tests fix the order of the prefixes: Ctrl and Shift together always give
        // "Shift+Ctrl+". Each prefix brings its own "+", so the key name can follow directly, and
        // without modifiers the result is empty.
        juce::String prefix;
        if ((modifiers & KeyCodes::shiftModifier) != 0) prefix << "Shift+";
        if ((modifiers & KeyCodes::ctrlModifier) != 0)  prefix << "Ctrl+";
        if ((modifiers & KeyCodes::altModifier) != 0)   prefix << "Alt+";
        if ((modifiers & KeyCodes::cmdModifier) != 0)   prefix << "Cmd+";
        return prefix;
    }

    /** The character keys, upper-cased without the process locale. */
    juce::String characterKeyName (int keyCode)
    {
        // Only a to z change: 'o' is 111, and 111 - 97 + 65 = 79 is 'O'. Digits, signs and the
        // codes above 'z' pass through as they are.
        auto c = (juce::juce_wchar) keyCode;
        if (c >= 'a' && c <= 'z')
            c = c - 'a' + 'A';
        return juce::String::charToString (c);
    }

    juce::String specialKeyName (int keyCode)
    {
        for (const auto& k : namedKeys)
            if (k.keyCode == keyCode)
                return k.name;

        // The upper bound is exclusive, and the + 1 makes the names start at F1: F1Key + 4 gives
        // "F5".
        if (keyCode >= KeyCodes::F1Key && keyCode < KeyCodes::F1Key + KeyCodes::functionKeyCount)
            return "F" + juce::String (keyCode - KeyCodes::F1Key + 1);

        if (keyCode >= KeyCodes::numberPad0 && keyCode <= KeyCodes::numberPad0 + 9)
            return "NUM" + juce::String (keyCode - KeyCodes::numberPad0);

        for (const auto& k : numberPadKeys)
            if (k.keyCode == keyCode)
                return k.name;

        // These codes lie above lastCharacterKey, so characterKeyName never gets them and they
        // need a table of their own.
        for (const auto& letter : capitalisedLetters)
            if (letter.keyCode == keyCode)
                return juce::String::charToString (letter.capital);

        // The cast to 32 unsigned bits comes first so that a negative code is not sign-extended:
        // -1 gives "#ffffffff", not sixteen digits.
        return "#" + juce::String::toHexString ((juce::int64) (std::uint32_t) keyCode);
    }
}

juce::String KeyPressToText (juce::int64 shortcut)
{
    const int keyCode = KeyCodes::ShortcutKeyCode (shortcut);
    const std::uint32_t modifiers = KeyCodes::ShortcutModifiers (shortcut);

    // Both halves must be zero. A zero key code with a modifier set goes on and gets a text.
    if (keyCode == 0 && modifiers == 0)
        return {};
    if (keyCode == slashKey)
        return "/";

    // The range decides before any table is searched, so a named key whose code lay within 33 to
    // 175 would show as a character.
    const juce::String key = (keyCode >= firstCharacterKey && keyCode <= lastCharacterKey)
                                 ? characterKeyName (keyCode)
                                 : specialKeyName (keyCode);
    return modifierPrefix (modifiers) + key;
}
