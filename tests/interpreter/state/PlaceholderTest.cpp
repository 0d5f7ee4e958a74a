#include "interpreter/state/ModalStateCls.h"

#include <gtest/gtest.h>

using Interpreter::ModalStateCls;

namespace
{
    /** A modal state with a few tools, a name, kept texts and a string held in
        numbered parameters from 1000 on ("AB"). */
    struct PlaceholderState
    {
        ModalStateCls s;

        PlaceholderState()
        {
            s.toolTable.Add (3);                              // no name
            s.toolTable.Add (7)->comment = "6mm end mill";
            s.toolTable.Add (12)->comment = "chamfer";
            s.currentTool = 3;
            s.selectedTool = 7;
            s.name = "bracket";
            s.desc = "left side";
            s.namedTexts["depth"] = "2.5 mm";
            s.namedTexts["AXIS|2"] = "capital";
            s.namedTexts["axis|9"] = "nine";
            s.namedTexts[""] = "empty key";
            s.namedTexts["nested"] = "[$<depth>]";

            auto set = [this] (const char* n, double v) { s.parameters.SetValue (n, true, true, v, -1, 0, 0, 0); };
            set ("1000", 2);
            set ("1001", 65);
            set ("1002", 66);
            set ("2000", 600);                                // not a length between 1 and 511
        }

        std::string Expand (const std::string& in, int* result = nullptr)
        {
            std::string text (in);
            const int r = s.ExpandPlaceholders (text);
            if (result != nullptr)
                *result = r;
            return text;
        }
    };
}

TEST (InterpStatePlaceholders, Cases)
{
    struct Case { const char* in; const char* out; int count; };
    const Case cases[] =
    {
        { "no placeholders", "no placeholders", 0 },
        { "change: $<_toolchangename>, again $<_toolchangename>", "change: ???, again ???", 2 },
        { "T$<_current_tool>", "T???", 1 },
        { "next: $<_selected_tool>", "next: 6mm end mill", 1 },
        { "tool 12 is $<_tool_name|12>.", "tool 12 is chamfer.", 0 },
        { "tool 99 is $<_tool_name|99>.", "tool 99 is ???.", 0 },
        { "gone: $<_tool_name|x12>!", "gone: !", 0 },
        { "open: $<_tool_name|12", "open: $<_tool_name|12", 0 },
        { "$<name> - $<desc>", "bracket - left side", 2 },
        { "$<axis|0>$<axis|2>$<axis|8>", "XZW", 3 },
        { "$<AXIS|2>", "capital", 0 },
        { "$<axis|9>", "nine", 0 },
        { "depth $<depth>", "depth 2.5 mm", 0 },
        { "$<nested>", "[2.5 mm]", 0 },
        { "$<unknown>|$<_x>|", "||", 0 },
        { "$<>", "empty key", 0 },
        { "$<999>", "ERROR", 0 },
        { "$<-5>", "ERROR", 0 },
        { "$<12abc>", "ERROR", 0 },
        { "$<1000>", "AB", 0 },
        { "[$<2000>][$<3000>]", "[][]", 0 },
        { "$< no end", "$< no end", 0 },
    };

    for (const Case& c : cases)
    {
        PlaceholderState p;
        int count = -2;
        EXPECT_EQ (p.Expand (c.in, &count), c.out) << c.in;
        EXPECT_EQ (count, c.count) << c.in;
    }
}

TEST (InterpStatePlaceholders, SelfReferringTextsStopAtTheBound)
{
    PlaceholderState p;

    // A kept text whose value is its own placeholder.
    p.s.namedTexts["loop"] = "$<loop>";
    int result = 0;
    EXPECT_EQ (p.Expand ("x $<loop> y", &result), "x $<loop> y");
    EXPECT_EQ (result, -1);

    // A kept text that grows by itself each round.
    p.s.namedTexts["grow"] = "a$<grow>";
    const std::string grown = p.Expand ("$<grow>", &result);
    EXPECT_EQ (result, -1);
    EXPECT_EQ (grown, std::string (ModalStateCls::maxPlaceholderRounds, 'a') + "$<grow>");

    // A tool name that holds its own placeholder after its first character.
    p.s.toolTable.Find (12)->comment = "x$<_tool_name|12>";
    const std::string tools = p.Expand ("$<_tool_name|12>", &result);
    EXPECT_EQ (result, -1);
    // The placeholder left after the bound is no kept text and goes empty.
    EXPECT_EQ (tools, std::string (ModalStateCls::maxPlaceholderRounds, 'x'));

    // More general placeholders than the bound allows: the rest stay.
    PlaceholderState q;
    std::string many;
    for (int i = 0; i < ModalStateCls::maxPlaceholderRounds + 2; ++i)
        many += "$<depth>";
    const std::string expanded = q.Expand (many, &result);
    EXPECT_EQ (result, -1);
    EXPECT_EQ (expanded.substr (expanded.size() - 16), "$<depth>$<depth>");
}
