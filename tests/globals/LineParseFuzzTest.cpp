#include "interpreter/source/ParserFixture.h"

#include "DataFuzzTarget.h"
#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <random>
#include <set>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using ParserTest::Parser;

// Random and mutated lines through the per-line parse: any result is fine, a
// crash, a hang or a sanitizer report is not. The seed is fixed so a failure
// reproduces.
TEST (ParserFuzz, RandomAndMutatedLinesNeverCrash)
{
    std::mt19937 rng (20240611);
    const std::vector<std::string> seeds = {
        "G1 X12.345 Y-6.789 Z-0.5 F1200", "#<a|2,3> = [SIN[30] + #1 ** 2]", "(msg,#<_x,X> #1[53])",
        "DPRNT[X*#1[53]]", "IF [#1 GT 2] THEN GOTO 10", "N10 G2 X1 Y1 I0.5 J0 @2 ^30", "!{ script",
        "[EXPR[1 + #1]]", "#<tool#<n,0>> = HEX[ff] + CHR['AB'] + BIN[101]", "M100 M3 P1 Q2", "G65 P100 A1 M5",
        "$<macro>", "/G0 X1 ; comment", "%", "O100 sub", "#1 = FROMU32[998, 258]", "G43 H1 Z10 E2",
    };
    const std::string alphabet = "GMXYZABCUVWIJKPQRDEFHLNST0123456789.+-*/[]()<>#@^!${};,|=%'\" \tgotoifthen\x01\x7f~";

    Parser p;
    p.state.namedTexts["macro"] = "G0 X1 $<macro>";
    for (int round = 0; round < 20000; ++round)
    {
        std::string line;
        if (round % 2 == 0)
        {
            line = seeds[rng() % seeds.size()];
            const int edits = 1 + (int) (rng() % 6);
            for (int e = 0; e < edits && ! line.empty(); ++e)
            {
                const size_t at = rng() % line.size();
                switch (rng() % 3)
                {
                    case 0: line[at] = alphabet[rng() % alphabet.size()]; break;
                    case 1: line.insert (at, 1, alphabet[rng() % alphabet.size()]); break;
                    default: line.erase (at, 1); break;
                }
            }
        }
        else
        {
            const size_t length = rng() % 80;
            for (size_t i = 0; i < length; ++i)
                line += alphabet[rng() % alphabet.size()];
        }

        if (round % 97 == 0)
            line += std::string (rng() % 600, '[');

        p.parser.GetOptions().AllowNonFinite = (round % 3) != 0;
        p.parser.GetOptions().UseEWord = (round % 5) == 0;
        const int r = p.run ({ line, "#2 = [#1 + 1]", line }, (round % 4) == 0);
        ASSERT_NE (r, 99) << "no end for: " << line;
    }
}

namespace
{
    /** The committed corpus of the fuzz target: each file is one input. */
    std::vector<std::string> CorpusInputs()
    {
        juce::Array<juce::File> files = juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("interpreter/fuzz")
                                            .findChildFiles (juce::File::findFiles, false, "*.in");
        files.sort();
        std::vector<std::string> inputs;
        for (const juce::File& f : files)
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            inputs.emplace_back (static_cast<const char*> (bytes.getData()), bytes.getSize());
        }
        return inputs;
    }

    int RunInput (const std::string& input)
    {
        return CorvantixFuzz::RunOneInput (reinterpret_cast<const uint8_t*> (input.data()), input.size());
    }
}

// Every input of the fuzz target's corpus, programs and data files alike, as
// CI runs them under the sanitizers: one found fault stays covered by its file.
TEST (ParserFuzz, CorpusInputsRunThroughTheFuzzTarget)
{
    CorvantixTest::RecordingAppServices quietLog;
    const auto inputs = CorpusInputs();
    ASSERT_GE (inputs.size(), 15u);
    std::set<char> kinds;
    for (const std::string& input : inputs)
    {
        ASSERT_FALSE (input.empty());
        kinds.insert (input[0]);
        EXPECT_EQ (RunInput (input), 0);
    }
    // Programs and each kind of data file are in the corpus.
    EXPECT_EQ (kinds, (std::set<char> { 'A', 'C', 'P', 'S', 'T' }));
}

// The corpus mutated with a fixed seed, as the libFuzzer executable would at
// its start: the data-file readers get hostile bytes in every CI run too.
TEST (ParserFuzz, MutatedCorpusInputsNeverCrash)
{
    CorvantixTest::RecordingAppServices quietLog;
    std::mt19937 rng (20261215);
    const std::string bytes = "\x80\xbf\xc3\xe0\xf4\xff\0\r\n;#<>[]()=.-+eE0123456789TDXYZCGMOP \t";
    for (const std::string& input : CorpusInputs())
    {
        for (int round = 0; round < 60; ++round)
        {
            std::string mutated = input;
            const int edits = 1 + (int) (rng() % 8);
            for (int e = 0; e < edits && mutated.size() > 1; ++e)
            {
                const size_t at = 1 + rng() % (mutated.size() - 1);    // the kind byte stays
                switch (rng() % 4)
                {
                    case 0:  mutated[at] = bytes[rng() % bytes.size()]; break;
                    case 1:  mutated.insert (at, 1, bytes[rng() % bytes.size()]); break;
                    case 2:  mutated.erase (at, 1); break;
                    default: mutated.insert (at, mutated.substr (at, rng() % 64)); break;
                }
            }
            ASSERT_EQ (RunInput (mutated), 0);
        }
    }
}
