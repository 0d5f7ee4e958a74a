#include "../exec/RunFixture.h"
#include "../source/ParserFixture.h"

#include "interpreter/run/BlockWords.h"

#include <gtest/gtest.h>

using ParserTest::Parser;

namespace
{
    /** What the hook saw: how often the marks were read and how often they
        missed a word or code that a scan finds. */
    struct MarkReads
    {
        int reads = 0;
        int misses = 0;
        bool widen = false; ///< widen the marks to every slot: the general path
    };
    MarkReads markReads;

    void noteRead (const Interpreter::LineParseTypes::Block& block)
    {
        ++markReads.reads;
        if (! Interpreter::MarksCoverBlock (block))
            ++markReads.misses;
        if (markReads.widen)
        {
            // The test's own look behind the reader: the block with every slot
            // marked is what a scan of every slot reads.
            auto& b = const_cast<Interpreter::LineParseTypes::Block&> (block);
            b.WordsSet = b.GSet = b.MSet = ~0u;
        }
    }

    /** Sets the hook for one scope. */
    struct HookScope
    {
        explicit HookScope (bool widen)
        {
            markReads = {};
            markReads.widen = widen;
            Interpreter::MarksReadHook.store (&noteRead);
        }
        ~HookScope() { Interpreter::MarksReadHook.store (nullptr); }
    };

    struct Outcome
    {
        int result;
        std::string message;
        std::vector<int> recordTypes;
        double x, y, z;
    };

    /** Runs the program on the fake machine: its result, message, the types of
        its records and where it ends. */
    Outcome runProgram (const std::vector<std::string>& program, bool eWord)
    {
        RunTest::Runner t;
        t.runner.GetOptions().UseEWord = eWord;
        Outcome o;
        o.result = t.Machine (program);
        o.message = t.Message();
        for (const auto& r : t.sink.records)
            o.recordTypes.push_back ((int) r.type);
        o.x = t.state.programPos[0];
        o.y = t.state.programPos[1];
        o.z = t.state.programPos[2];
        return o;
    }

    struct ProgramCase
    {
        const char* name;
        std::vector<std::string> lines;
        bool eWord = false;
    };

    std::vector<ProgramCase> programCases()
    {
        return {
            { "every letter word", { "G21 G17 G90 F100 S1000 T1 M6", "G1 X1 Y2 Z3 A4 B5 C6 U7 V8 W9", "G2 X3 Y2 I1 J0",
                                     "G3 X1 Y2 I-1 J0", "G18 G2 X3 Z3 I1 K0", "G17", "G4 P0.5", "G10 L2 P1 X0 Y0",
                                     "G1 @5 ^30 Z1", "M30" } },
            { "codes of every group", { "G20", "G21 G40 G49 G54 G64 P0.1 G80 G90 G91.1 G94 G97 G98", "G99",
                                        "G43 H1", "G0 Z5", "G49", "G61", "G64", "G52 X1", "G92 X0", "G92.1",
                                        "M3 S500", "M4", "M5", "M7 M8", "M9", "M48", "M49", "M62 P1 Q1", "M63 P1 Q1",
                                        "M64 H1 P2", "M65 H1 Q1", "M1", "M0", "G53 G0 Z0", "M2" } },
            { "modal motion fills the block", { "G1 X1 F100", "X2", "Y3", "G0 X0", "Z1", "G80", "X4", "M30" } },
            { "tool offset motion", { "G43 H1 Z2", "G43 H1", "G49 X1", "M30" } },
            { "E word on the selected axis", { "G1 X1 E2 F10", "X2 E3", "G0 E1", "M30" }, true },
            { "drill cycles clear words", { "G21 G90 G17 G0 Z5", "G81 X1 Y1 Z-1 R2 F100", "X2", "Y3 Z-2",
                                            "G82 X4 Y4 Z-1 R2 P0.2", "G83 X5 Y5 Z-3 R2 Q1", "G73 X6 Z-2 R1 Q0.5",
                                            "G80", "G0 X0 Y0", "M30" } },
            { "subroutine calls", { "o100 call [1] [2]", "o100 call [3] [4]", "M30", "o100 sub", "G1 X#1 Y#2 F100",
                                    "G0 Z1", "o100 endsub" } },
            { "data call injects a block", { "G21 G17 G90 G91.1", "G0 X0 Y0 Z5", "G6.2 H1 P7 X100", "G6 Z-1",
                                             "G6 X50 Z-2", "G6.1", "G6", "M30", "O7", "G0 X0 Y0", "G1 X10",
                                             "G3 X0 Y0 I-5 J0", "G0 X20 Y0", "G1 X30 Y5", "M99" } },
            { "word without a command", { "G1 X1 F100", "G17 P5" } },
            { "codes that share words", { "G4 P1 G64" } },
            { "required word missing", { "G0 X0", "G41.1 X1" } },
            { "M code beside axis words", { "M30 X1 Y2" } },
            { "polar word and plane axis", { "G1 @10 X2" } },
            { "E word beside its axis", { "G1 X1 F100", "G1 A1 E2" }, true },
            { "words read before a reader error", { "G1 X1 F100", "G1 X1 Y2 X3" } },
            { "block number only", { "N10", "N20 G0 X1", "M30" } },
            { "G10 forms", { "G10 L2 P1 X1 Y2", "G10 L20 P1 X0", "G10 L1 P3 R2 Z1", "G10 L2 P2 H1 E5",
                             "G9 H0 E2", "G0 X1", "M30" } },
            { "G10 word by axis number beside an axis", { "G10 L2 P2 H1 E5 X1" } },
            { "G10 without its required word", { "G10 L1 Z1" } },
            { "M code without its required word", { "M62" } },
            { "user M code and its words", { "M100 P1 Q2", "M30" } },
            { "G and M codes that share words", { "G4 P1 M62" } },
        };
    }
}

// The line check reads the words present and the code slots used from the
// marks the block keeps as it is written, in place of scanning every slot. At
// every read the marks cover what a scan would find, and a run with the marks
// widened to every slot (the scan) ends the same, error texts and all.
TEST (BlockMarks, CoverTheBlockAtEveryReadAndMatchTheScan)
{
    for (const ProgramCase& c : programCases())
    {
        SCOPED_TRACE (c.name);

        Outcome marked, scanned;
        {
            HookScope hook (false);
            marked = runProgram (c.lines, c.eWord);
            EXPECT_GT (markReads.reads, 0) << marked.message;
            EXPECT_EQ (markReads.misses, 0);
        }
        {
            HookScope hook (true);
            scanned = runProgram (c.lines, c.eWord);
        }
        EXPECT_EQ (marked.result, scanned.result);
        EXPECT_EQ (marked.message, scanned.message);
        EXPECT_EQ (marked.recordTypes, scanned.recordTypes);
        EXPECT_EQ (marked.x, scanned.x);
        EXPECT_EQ (marked.y, scanned.y);
        EXPECT_EQ (marked.z, scanned.z);
    }
}

// A block that no ClearBlock reached marks every slot; ClearBlock leaves only
// the non-modal slot marked, and the writers mark what they set.
TEST (BlockMarks, ClearBlockAndTheWritersKeepTheMarks)
{
    Interpreter::LineParseTypes::Block fresh {};
    EXPECT_EQ (fresh.WordsSet, ~0u);
    EXPECT_EQ (fresh.GSet, ~0u);
    EXPECT_EQ (fresh.MSet, ~0u);

    Parser p;
    p.parser.ClearBlock();
    auto& block = p.parser.GetBlock();
    EXPECT_EQ (block.WordsSet, 0u);
    EXPECT_EQ (block.GSet, 1u << Interpreter::GGroup::nonModal);
    EXPECT_EQ (block.MSet, 0u);
    EXPECT_TRUE (Interpreter::MarksCoverBlock (block));

    block.SetWord (Interpreter::LineParseTypes::wY, 2.0);
    block.SetG (Interpreter::GGroup::motion, 10);
    EXPECT_TRUE (Interpreter::MarksCoverBlock (block));
    EXPECT_EQ (block.WordsSet, 1u << Interpreter::LineParseTypes::wY);

    // A slot written past the marks is what the check reports.
    block.Words[Interpreter::LineParseTypes::wZ] = { true, 1.0 };
    EXPECT_FALSE (Interpreter::MarksCoverBlock (block));
}
