#pragma once

#include "text/ButtonDefinition.h"

#include <memory>
#include <vector>

/** Which item ids make up each of the main window's five toolbars: the
    built-in command buttons of the top and left toolbars (when the setting
    "Buttons" shows them) followed by the items of the profile's button file.

    Item ids: below 0x10000 a built-in command button (the id is its
    CommandID); the framework's separator bar, fixed and flexible spacers
    (-1, -2, -3); 0x10000 and above the definition at position id >> 16 of
    the file, counted from 1. */
class ToolbarItemSets
{
public:
    enum class Bar { top, left, bottom1, right, bottom2 };
    static constexpr int barCount = 5;
    static constexpr int definitionIdStep = 0x10000;

    /** The button file of a bar ("BtnTop.txt" ...). */
    static const char* FileName (Bar bar) noexcept;

    /** The default set: what the toolbar shows. */
    static std::vector<int> DefaultItems (Bar bar, bool builtInButtons, int workButtonMode,
                                          const std::vector<std::unique_ptr<ButtonDefinition>>& definitions);

    /** A built-in command button of this bar. */
    static bool IsBuiltIn (Bar bar, int id, int workButtonMode);
    /** The definition index (0-based) of a definition item id; -1 for other ids. */
    static int DefinitionIndex (int itemId, int definitionCount) noexcept;
};
