// The toolbars' item sets: built-in buttons by the "Buttons" setting, the
// work-position button groups, the file's items after them, and the
// definition ids; the caption a command button takes from its menu path.
#include "app/MyToolbarItemFactory.h"
#include "app/ToolbarItemSets.h"

#include <gtest/gtest.h>

namespace
{
using Bar = ToolbarItemSets::Bar;

// Builds a file's definitions from their actions. Buttons share the item id 4, so the distinct
// toolbar ids expected below must come from a definition's place in the list; a spacer carries the
// fixed spacer id.
ButtonFile::DefinitionList definitions (std::initializer_list<int> actions)
{
    ButtonFile::DefinitionList list;
    for (int action : actions)
    {
        auto d = std::make_unique<ButtonDefinition>();
        d->action = action;
        d->itemId = action == ButtonActionSpacer ? ButtonDefinition::fixedSpacerId : 4u;
        list.push_back (std::move (d));
    }
    return list;
}

// The last n ids; min keeps the start inside the list when it is shorter than n.
std::vector<int> tail (const std::vector<int>& ids, size_t n)
{
    return std::vector<int> (ids.end() - (std::ptrdiff_t) std::min (n, ids.size()), ids.end());
}
} // namespace

TEST (ToolbarItemSets, BuiltInButtonsAndTheFilesItems)
{
    EXPECT_TRUE (ToolbarItemSets::DefaultItems (Bar::top, false, 1, {}).empty());

    const auto two = definitions ({ ButtonActionCommand, ButtonActionCommand });
    const auto top = ToolbarItemSets::DefaultItems (Bar::top, true, 1, two);
    // 21 built-in entries, a separator (-1) and the file's two buttons make 24. The buttons' ids
    // are 65536 times their place counted from 1.
    ASSERT_EQ (top.size(), 24u);
    EXPECT_EQ (top.front(), 349);
    EXPECT_EQ (tail (top, 3), (std::vector<int> { -1, 65536, 131072 }));

    const auto withSpacer = definitions ({ ButtonActionCommand, ButtonActionSpacer, ButtonActionCommand });
    // The spacer keeps its own id but still takes up a place, so the button after it is 3 * 65536
    // and not 2 * 65536. No separator leads the list, as this bar has no built-in items before the
    // file's.
    EXPECT_EQ (ToolbarItemSets::DefaultItems (Bar::right, true, 1, withSpacer),
               (std::vector<int> { 65536, (int) ButtonDefinition::fixedSpacerId, 3 * 65536 }));
    EXPECT_TRUE (ToolbarItemSets::DefaultItems (Bar::bottom1, true, 1, {}).empty());
}

TEST (ToolbarItemSets, LeftBarGroupsFollowTheWorkButtonMode)
{
    struct Case
    {
        int mode;
        std::vector<int> ids;
    };
    // Mode 0 has no work-position group; modes 1 and 2 each put four buttons of their own in front
    // of 788. The entries around the group stay the same.
    const Case cases[] = {
        { 0, { 644, 657, 659, 660, -1, 788, -1, 790 } },
        { 1, { 644, 657, 659, 660, -1, 708, 704, 697, 706, 788, -1, 790 } },
        { 2, { 644, 657, 659, 660, -1, 755, 751, 744, 753, 788, -1, 790 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ToolbarItemSets::DefaultItems (Bar::left, true, c.mode, {}), c.ids) << c.mode;
        // 755 belongs to the group of mode 2, so IsBuiltIn has to follow the mode just as
        // DefaultItems does.
        EXPECT_EQ (ToolbarItemSets::IsBuiltIn (Bar::left, 755, c.mode), c.mode == 2);
    }
    // 644 is built in on the left bar, but that does not make it built in on the top bar.
    EXPECT_FALSE (ToolbarItemSets::IsBuiltIn (Bar::top, 644, 1));
}

TEST (ToolbarItemSets, DefinitionIds)
{
    // The index is the id divided by 65536, less one: 0x40000 is 4 * 65536 and gives 3. 0x50000
    // would give 4, which is past the end of four definitions, so it gives -1, as do command ids
    // below 65536 and the separator.
    EXPECT_EQ (ToolbarItemSets::DefinitionIndex (0x10000, 4), 0);
    EXPECT_EQ (ToolbarItemSets::DefinitionIndex (0x40000, 4), 3);
    EXPECT_EQ (ToolbarItemSets::DefinitionIndex (0x50000, 4), -1);
    EXPECT_EQ (ToolbarItemSets::DefinitionIndex (350, 4), -1);
    EXPECT_EQ (ToolbarItemSets::DefinitionIndex (-1, 4), -1);
}

TEST (ToolbarItemSets, CaptionFromTheMenuPath)
{
    // The caption is the last part of the path, without the trailing dots. Underscores become
    // blanks and a blank at the end is dropped, so "To_G28_" gives "To G28".
    EXPECT_EQ (MyToolbarItemFactory::CaptionFromPath ("File/Open ..."), "Open");
    EXPECT_EQ (MyToolbarItemFactory::CaptionFromPath ("Machine/Move/To_G28_"), "To G28");
    EXPECT_EQ (MyToolbarItemFactory::CaptionFromPath ("Home"), "Home");
}
