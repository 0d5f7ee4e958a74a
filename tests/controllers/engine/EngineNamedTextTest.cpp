// The "txt," comment command: the engine keeps the text in the main modal
// state, where later comments and placeholders find it.

#include "EngineTestSupport.h"

using namespace EngineTest;

TEST_F (Engine, TextCommentKeepsItsTextInTheMainModalState)
{
    Start();
    Load ("G21 G90\n#<x> = 5\n(txt,cmd_set,G92.1 X#<x>)\n(txt,nocomma)\nG0 X1\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));

    const auto& texts = program.modalState.namedTexts;
    ASSERT_EQ (texts.count ("cmd_set"), 1u);
    EXPECT_EQ (texts.at ("cmd_set"), "G92.1 X5");
    EXPECT_EQ (texts.count ("nocomma"), 0u) << "without a comma nothing is kept";
    std::string expanded = "  $<cmd_set>";
    program.modalState.ExpandPlaceholders (expanded);
    EXPECT_EQ (expanded, "  G92.1 X5");
}
