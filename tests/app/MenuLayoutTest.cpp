// The five menus' layouts against the command table: every id they name is a
// command of the table, a submenu's header is a submenu heading, an item is
// no heading, and the menus stay inside their refresh ranges.
#include "commands/CommandTableRows.h"
#include "app/MenuLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
int headingLevel (const char* path)
{
    int level = 0;
    while (path[level] == '@')
        ++level;
    return level;
}

void checkNodes (const std::vector<MenuLayout::Node>& nodes, int menu, std::set<juce::String>& lists, int parent = 0)
{
    int first = 0, last = 0;
    MenuLayout::MenuCommandRange (menu, first, last);
    for (const auto& node : nodes)
    {
        if (node.kind == MenuLayout::Node::Kind::list)
        {
            lists.insert (node.listName);
            continue;
        }
        if (node.kind == MenuLayout::Node::Kind::separator)
            continue;
        ASSERT_GT (node.id, 0);
        ASSERT_LT (node.id, CommandTable::slotCount);
        const auto& row = CommandTable::GetRow (node.id);
        EXPECT_EQ (row.id, node.id) << "menu " << menu << " names an empty slot " << node.id;
        EXPECT_GE (node.id, first) << "menu " << menu << ": " << row.path;
        EXPECT_LE (node.id, last) << "menu " << menu << ": " << row.path;
        // An item of a submenu belongs to that submenu's group in the table
        // (a row marked as a heading, such as Tool Offset/Enabled, keeps the
        // group of its own path).
        if (parent > 0 && headingLevel (row.path) == 0)
        {
            EXPECT_EQ (row.parentId, parent) << node.id << " " << row.path;
        }
        if (node.kind == MenuLayout::Node::Kind::submenu)
            checkNodes (node.children, menu, lists, node.id);
    }
}
} // namespace

TEST (MenuLayout, EveryMenuNamesCommandsOfTheTableInItsRange)
{
    std::set<juce::String> lists;
    for (int menu = 0; menu < MenuLayout::menuCount; ++menu)
    {
        SCOPED_TRACE (MenuLayout::MenuName (menu));
        const auto nodes = MenuLayout::ForMenu (menu, true);
        ASSERT_FALSE (nodes.empty());
        checkNodes (nodes, menu, lists);
        // A menu's top heading ("@@File") is the bar's name, never an item.
        const auto& top = CommandTable::GetRow (MenuLayout::ForMenu (menu, true).front().id);
        EXPECT_LT (headingLevel (top.path), 2);
    }
    const std::set<juce::String> expected { "recent", "generators", "languages", "outputs",
                                            "toolsChange", "toolsSelect", "userCommands" };
    EXPECT_EQ (lists, expected);
}

TEST (MenuLayout, ItemsThatStayOutOfTheMenus)
{
    std::set<int> shown;
    for (int menu = 0; menu < MenuLayout::menuCount; ++menu)
    {
        std::vector<int> ids;
        MenuLayout::CollectIds (MenuLayout::ForMenu (menu, true), ids);
        shown.insert (ids.begin(), ids.end());
    }
    for (int hidden : { 5, 6, 7, 117, 345, 353, 356, 381, 382, 400, 435, 646, 669, 693, 740, 827, 937, 971, 978 })
        EXPECT_EQ (shown.count (hidden), 0u) << hidden;
    for (int listed : { 3, 4, 261, 275, 289, 301, 346, 349, 396, 826, 979, 985, 990, 992 })
        EXPECT_EQ (shown.count (listed), 1u) << listed;
}

TEST (MenuLayout, HelpOffersTheUpdateCheckOnlyWhenAsked)
{
    std::vector<int> with, without;
    MenuLayout::CollectIds (MenuLayout::ForMenu (4, true), with);
    MenuLayout::CollectIds (MenuLayout::ForMenu (4, false), without);
    EXPECT_EQ (with, (std::vector<int> { 985, 986, 990, 991, 992 }));
    EXPECT_EQ (without, (std::vector<int> { 985, 986, 991, 992 }));
}

TEST (MenuLayout, ParserRejectsMalformedText)
{
    struct Case
    {
        const char* text;
        bool ok;
        size_t topNodes;
    };
    const Case cases[] = {
        { "1, 2, -, 3", true, 4 },
        { "5 .. 8", true, 4 },
        { "[8: *recent], -, 9", true, 3 },
        { "[8: [9: 10]]", true, 1 },
        { "[8: 9", false, 0 },
        { "8]", false, 0 },
        { "8 .. 4", false, 0 },
        { "1 2", false, 0 },
        { "*", false, 0 },
        { "[x: 1]", false, 0 },
    };
    for (const auto& c : cases)
    {
        std::vector<MenuLayout::Node> nodes;
        juce::String error;
        EXPECT_EQ (MenuLayout::Parse (c.text, nodes, error), c.ok) << c.text << " " << error;
        EXPECT_EQ (nodes.size(), c.topNodes) << c.text;
    }
}
