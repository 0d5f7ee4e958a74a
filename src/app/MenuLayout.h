#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The fixed arrangement of the five menus by CommandID, read from a compact
    text so that the layout reads like the list it was written from:

        3, 4, [8: *recent], -, 109 .. 116, [290: 291, 292]

    A number is one command, "a .. b" every command from a to b, "-" a
    separator, "[h: ...]" a submenu under the header command h and "*name" a
    list that is filled when the menu opens (recent files, tools, ...).

    The menu bar builds its popup menus from these nodes every time a menu
    opens; the nodes themselves never change. */
class MenuLayout
{
public:
    struct Node
    {
        enum class Kind { command, separator, submenu, list };
        Kind kind = Kind::command;
        /** The command, or the header command of a submenu. */
        int id = 0;
        /** The list's name for Kind::list. */
        juce::String listName;
        std::vector<Node> children;
    };

    /** The menus' names in bar order: File, View, Program, Machine, Help. */
    static constexpr int menuCount = 5;
    static const char* MenuName (int index) noexcept;
    /** The range of CommandIDs whose states are refreshed before menu index opens. */
    static void MenuCommandRange (int index, int& first, int& last) noexcept;

    /** The layout of menu index; Help holds Check For Updates only when asked. */
    static std::vector<Node> ForMenu (int index, bool checkForUpdates);

    /** Parses a layout text; false with the offending position in error when
        the text is malformed (a programming error in the tables). */
    static bool Parse (const juce::String& text, std::vector<Node>& nodes, juce::String& error);

    /** Every command id the nodes name (submenu headers included), in order. */
    static void CollectIds (const std::vector<Node>& nodes, std::vector<int>& ids);
};
