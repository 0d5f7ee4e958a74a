/*
 * Builds the ordered id list of a toolbar and answers what a given id stands for. DefaultItems
 * puts the built-in groups first and the file's definitions after them, encoding each definition's
 * position in its id; DefinitionIndex reverses that encoding. IsBuiltIn searches the same lists,
 * so it agrees with DefaultItems only when given the same work button mode.
 */
#include "app/ToolbarItemSets.h"

#include <algorithm>

namespace
{
constexpr int bar = -1;

const std::vector<int> topButtons { 349, bar, 4, bar, 350, 351, 352, bar, 264, 265, 266, 267, bar,
                                    268, 269, 270, 271, bar, 394, 395, 396 };
const std::vector<int> leftHead { 644, 657, 659, 660, bar };
const std::vector<int> workPositionGroup { 708, 704, 697, 706 };
const std::vector<int> coordinateSystemGroup { 755, 751, 744, 753 };
const std::vector<int> leftTail { 788, bar, 790 };

const std::vector<int>& workGroup (int mode)
{
    // Static because the function returns a reference; modes other than 1 and 2 add no group.
    static const std::vector<int> none;
    return mode == 1 ? workPositionGroup : mode == 2 ? coordinateSystemGroup : none;
}

void append (std::vector<int>& ids, const std::vector<int>& more)
{
    ids.insert (ids.end(), more.begin(), more.end());
}
} // namespace

const char* ToolbarItemSets::FileName (Bar b) noexcept
{
    switch (b)
    {
        case Bar::top: return "BtnTop.txt";
        case Bar::left: return "BtnLeft.txt";
        case Bar::bottom1: return "BtnBottom.txt";
        case Bar::right: return "BtnRight.txt";
        case Bar::bottom2: return "BtnBottom2.txt";
    }
    return "";
}

std::vector<int> ToolbarItemSets::DefaultItems (Bar b, bool builtInButtons, int workButtonMode,
                                                const std::vector<std::unique_ptr<ButtonDefinition>>& definitions)
{
    std::vector<int> ids;
    if (builtInButtons && (b == Bar::top || b == Bar::left))
    {
        if (b == Bar::top)
            append (ids, topButtons);
        else
        {
            append (ids, leftHead);
            append (ids, workGroup (workButtonMode));
            append (ids, leftTail);
        }
        // The separator is added only when definitions follow, so the built-in buttons never end
        // in a stray bar.
        if (! definitions.empty())
            ids.push_back (bar);
    }
    for (size_t i = 0; i < definitions.size(); ++i)
    {
        const auto& d = *definitions[i];
        // The first definition gets 0x10000, the third 0x30000. A spacer keeps its own id but
        // still uses up a position, so later ids match the file's order.
        ids.push_back (d.action == ButtonActionSpacer ? (int) d.itemId : (int) (i + 1) * definitionIdStep);
    }
    return ids;
}

bool ToolbarItemSets::IsBuiltIn (Bar b, int id, int workButtonMode)
{
    auto in = [id] (const std::vector<int>& list) { return std::find (list.begin(), list.end(), id) != list.end(); };
    // The lists contain the separator's -1, which must not count as a button.
    if (id <= 0)
        return false;
    if (b == Bar::top)
        return in (topButtons);
    if (b == Bar::left)
        return in (leftHead) || in (leftTail) || in (workGroup (workButtonMode));
    return false;
}

int ToolbarItemSets::DefinitionIndex (int itemId, int definitionCount) noexcept
{
    if (itemId < definitionIdStep)
        return -1;
    // 0x30000 >> 16 is 3, giving index 2; with only two definitions that is out of range and gives
    // -1.
    const int index = (itemId >> 16) - 1;
    return index >= 0 && index < definitionCount ? index : -1;
}
