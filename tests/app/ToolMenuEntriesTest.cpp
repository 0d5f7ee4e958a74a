// The tool entries of the Machine/Tools submenus.
#include "interpreter/state/ToolTableCls.h"
#include "app/ToolMenuEntries.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the translation that Build asks for its words: it returns them unchanged, so the
// captions can be compared in English.
juce::String english (const char* word) { return word; }
}

TEST (ToolMenuEntries, OrderSeparatorsNamesAndTheLimit)
{
    ToolTableCls table;
    // Added out of order on purpose: the entries must come out as 1, 2, 15, 31. The diameter is
    // half the number, so tool 1 shows 0.50 and tool 2 shows 1.00.
    for (int n : { 31, 2, 15, 1 })
        table.Add (n)->diameter = n * 0.5;
    table.Find (2)->comment = "Drill";
    // Add may refuse -1 or return a record; either way the list below must have four entries.
    if (auto* none = table.Add (-1))
        none->diameter = 3.0; // a record without a tool number is never listed
    const auto entries = ToolMenuEntries::Build (table, english);
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_EQ (entries[0].text, "Tool: 1, Dia: 0.50");
    EXPECT_EQ (entries[1].text, "Tool: 2, Dia: 1.00, Drill");
    EXPECT_EQ (entries[2].toolNumber, 15);
    EXPECT_EQ (entries[3].toolNumber, 31);
    // A separator stands where the tens change: 1 and 2 share tens 0, 15 begins tens 1 and 31
    // begins tens 3.
    const std::vector<bool> separators { false, false, true, true };
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (entries[i].separatorBefore, separators[i]) << i;

    ToolTableCls big;
    for (int n = 0; n < 120; ++n)
        big.Add (n);
    // Tools 0 to 119 exist, but the list ends after 100 entries, so the last one is tool 99.
    const auto limited = ToolMenuEntries::Build (big, english);
    ASSERT_EQ (limited.size(), 100u);
    EXPECT_EQ (limited.back().toolNumber, 99);
    EXPECT_FALSE (limited.front().separatorBefore) << "tool 0 shares the tens of the start";
}
