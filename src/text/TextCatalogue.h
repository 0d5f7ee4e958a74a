#pragma once

#include <cstdint>

/** The key catalogue: every translation key that the language file template
    carries, in the order and grouping in which the template is written.

    It is the vocabulary of the user interface: each key is a text that a
    window, dialog, settings page or message passes to Translate, and a
    translator's language file gives a value for each. The table is generated
    from TextCatalogue.txt (tools/codegen/text_catalogue.py), so that the list
    is kept as data and read by people, not typed into code. The menu entries
    are not listed here: the template takes them from the command table where
    the MenuCommands line stands. The table is constant and may be read from
    any thread. */
class TextCatalogue
{
public:
    enum class LineKind : std::uint8_t
    {
        Section,        ///< text is the section name; the template writes ";" + name
        Key,            ///< text is one key
        GroupEnd,       ///< ends a group: the template writes an empty line
        MenuCommands    ///< the command entries of the menus go here
    };

    struct Line
    {
        LineKind kind;
        const char* text;   ///< UTF-8; empty for GroupEnd and MenuCommands
    };

    /** The lines in template order; GetLineCount of them. */
    static const Line* GetLines() noexcept;
    static int GetLineCount() noexcept;
};
