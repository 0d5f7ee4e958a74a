#pragma once

#include <cstdint>

/*  The framework's key codes on Linux (the values of juce::KeyPress's key
    constants in its X11 back end) and the modifier flags of a stored shortcut,
    for logic code that names keys without including the GUI module.

    A shortcut is one 64-bit value: the key code in the low 32 bits and the
    modifier flags in the high 32 bits. Printable keys are their character
    code; the special keys are the low byte of their X keysym, with the
    framework's extended-key bit for the keys that are not plain characters.
    A test compares every value here with juce::KeyPress. */
namespace KeyCodes
{
    /** The framework's marker of keys that are not characters. */
    constexpr int extendedKey = 0x10000000;

    constexpr int spaceKey     = 0x20;
    constexpr int returnKey    = 0x0d;
    constexpr int escapeKey    = 0x1b;
    constexpr int backspaceKey = 0x08;
    constexpr int tabKey       = 0x09;

    constexpr int leftKey     = 0x51 | extendedKey;
    constexpr int upKey       = 0x52 | extendedKey;
    constexpr int rightKey    = 0x53 | extendedKey;
    constexpr int downKey     = 0x54 | extendedKey;
    constexpr int pageUpKey   = 0x55 | extendedKey;
    constexpr int pageDownKey = 0x56 | extendedKey;
    constexpr int homeKey     = 0x50 | extendedKey;
    constexpr int endKey      = 0x57 | extendedKey;
    constexpr int insertKey   = 0x63 | extendedKey;
    constexpr int deleteKey   = 0xff | extendedKey;

    /** F1 to F35 are consecutive: F(n) = F1Key + n - 1. */
    constexpr int F1Key = 0xbe | extendedKey;
    constexpr int functionKeyCount = 35;
    constexpr int FunctionKey (int n) noexcept { return F1Key + n - 1; }

    /** The number pad's digits are consecutive: numberPad0 + digit. */
    constexpr int numberPad0            = 0xb0 | extendedKey;
    constexpr int numberPadAdd          = 0xab | extendedKey;
    constexpr int numberPadSubtract     = 0xad | extendedKey;
    constexpr int numberPadMultiply     = 0xaa | extendedKey;
    constexpr int numberPadDivide       = 0xaf | extendedKey;
    constexpr int numberPadSeparator    = 0xac | extendedKey;
    constexpr int numberPadDecimalPoint = 0xae | extendedKey;
    constexpr int numberPadEquals       = 0xbd | extendedKey;
    constexpr int numberPadDelete       = 0x9f | extendedKey;

    // The media keys carry the extended bit already.
    constexpr int playKey        = (int) 0xffeeff00u;
    constexpr int stopKey        = (int) 0xffeeff01u;
    constexpr int fastForwardKey = (int) 0xffeeff02u;
    constexpr int rewindKey      = (int) 0xffeeff03u;

    // Modifier flags, in the high 32 bits of a shortcut.
    constexpr std::uint32_t shiftModifier = 1u << 0;
    constexpr std::uint32_t ctrlModifier  = 1u << 1;
    constexpr std::uint32_t altModifier   = 1u << 2;
    constexpr std::uint32_t cmdModifier   = 1u << 3;

    /** The stored shortcut value of a key code with modifier flags. */
    constexpr std::int64_t MakeShortcut (int keyCode, std::uint32_t modifiers) noexcept
    {
        return (std::int64_t) (((std::uint64_t) modifiers << 32) | (std::uint32_t) keyCode);
    }
    constexpr int ShortcutKeyCode (std::int64_t shortcut) noexcept
    {
        return (int) (std::uint32_t) ((std::uint64_t) shortcut & 0xffffffffu);
    }
    constexpr std::uint32_t ShortcutModifiers (std::int64_t shortcut) noexcept
    {
        return (std::uint32_t) ((std::uint64_t) shortcut >> 32);
    }
}
