/*
 * Checks how text is cut into lines and read back as a byte stream by the classes that can supply
 * a program: buffers loaded from a file or from memory, a line store, an appended line list, a
 * callback and a plain file. The same bytes go in by each route, and the tests compare the
 * returned byte count, the lines by index and the stream. A table of terminator mixes covers the
 * splitting rule, and large generated texts force several storage blocks, where a cut in the wrong
 * place would show as a wrong line or count.
 */
#include "interpreter/source/LineListCls.h"
#include "interpreter/source/SourceBuffer.h"
#include "interpreter/source/SourceFile.h"
#include "interpreter/source/SourceLines.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Interpreter;

namespace
{
    std::vector<std::string> linesOf (SourceCls& s)
    {
        std::vector<std::string> out;
        for (int i = 0; i < s.GetLineCount(); ++i)
            out.push_back (s.GetLine (i));
        return out;
    }

    // Rewinds first, so it returns the full stream wherever the source stood before. The position
    // carries over from one Read to the next; a Read that yields nothing before IsEnd ends the
    // loop, so a faulty source gives a short string instead of a hang.
    std::string streamOf (SourceCls& s, int chunk = 4096)
    {
        std::string out;
        s.SetPosition (0);
        std::vector<char> buf ((size_t) chunk);
        while (! s.IsEnd())
        {
            const int n = s.Read (buf.data(), chunk);
            if (n <= 0)
                break;
            out.append (buf.data(), (size_t) n);
        }
        return out;
    }

    /** A file in a temporary folder that is removed with the fixture. */
    struct TempText
    {
        juce::TemporaryFile temp { ".nc" };
        explicit TempText (const std::string& bytes)
        {
            // The size is passed along with the data, so a NUL inside the text reaches the disk
            // like any other byte.
            temp.getFile().replaceWithData (bytes.data(), bytes.size());
        }
        std::string path() const { return temp.getFile().getFullPathName().toStdString(); }
        std::wstring widePath() const { return temp.getFile().getFullPathName().toWideCharPointer(); }
    };

    struct SplitCase
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };

    // The rule behind the table: CR, LF, CR LF and LF CR each end one line, while the same
    // character twice ends two. A pair is taken greedily from the left, so "A\r\n\nB" is a pair
    // plus a lone LF and gives A, an empty line and B. A terminator at the very end opens no
    // further line. The NUL case needs its explicit length of 5, since a plain literal would stop
    // at the NUL.
    std::vector<SplitCase> splitCases()
    {
        using S = std::string;
        return {
            { "LF", S ("A\nB"), { "A", "B" } },
            { "final LF adds no empty line", S ("A\n"), { "A" } },
            { "LF LF", S ("A\n\nB"), { "A", "", "B" } },
            { "CR LF CR LF", S ("A\r\n\r\nB"), { "A", "", "B" } },
            { "CR CR", S ("A\r\rB"), { "A", "", "B" } },
            { "LF CR LF CR", S ("A\n\r\n\rB"), { "A", "", "B" } },
            { "CR LF LF", S ("A\r\n\nB"), { "A", "", "B" } },
            { "CR alone", S ("A\rB\rC"), { "A", "B", "C" } },
            { "LF CR is one terminator", S ("A\n\rB"), { "A", "B" } },
            { "empty last line kept", S ("A\n\n"), { "A", "" } },
            { "NUL is a text byte", S ("A\0B\nC", 5), { S ("A\0B", 3), "C" } },
            { "only a terminator", S ("\n"), { "" } },
            { "lines of several lengths", S ("ABC\r\nDE\rFGHI\n\rJ\n\nKLMN"), { "ABC", "DE", "FGHI", "J", "", "KLMN" } },
        };
    }
}

TEST (SourceLineSplit, TerminatorTableFromFileAndMemory)
{
    for (const auto& c : splitCases())
    {
        SCOPED_TRACE (c.name);

        TempText file (c.bytes);
        SourceBuffer fromFile;
        EXPECT_EQ (fromFile.LoadFromFileName (file.path()), (int) c.bytes.size());
        EXPECT_EQ (linesOf (fromFile), c.lines);
        EXPECT_EQ (streamOf (fromFile), c.bytes);

        // The line-length limit of a file load counts the lines as the table
        // does: the longest line passes at its own length, one byte less stops
        // the load at the first line of that length.
        size_t longest = 0;
        for (const auto& l : c.lines)
            longest = std::max (longest, l.size());
        SourceBuffer limited;
        limited.SetMaxLineLength ((int) longest);
        EXPECT_EQ (limited.LoadFromFileName (file.path()), (int) c.bytes.size());
        EXPECT_EQ (limited.GetOverlongLine(), -1);
        // With a longest line of one byte the reduced limit would be 0, so those cases skip this
        // part.
        if (longest > 1)
        {
            // Several lines may share the greatest length, and the load stops at the first. In the
            // last case FGHI and KLMN both have 4 bytes; a limit of 3 reports index 2, that of
            // FGHI.
            const auto first = std::find_if (c.lines.begin(), c.lines.end(),
                                             [longest] (const std::string& l) { return l.size() == longest; });
            limited.SetMaxLineLength ((int) longest - 1);
            EXPECT_EQ (limited.LoadFromFileName (file.path()), 0);
            EXPECT_EQ (limited.GetOverlongLine(), (int) (first - c.lines.begin()));
        }

        SourceBuffer fromMemory;
        EXPECT_EQ (fromMemory.LoadFromMemory (c.bytes.data(), (int) c.bytes.size(), false), (int) c.bytes.size());
        EXPECT_EQ (linesOf (fromMemory), c.lines);

        // A copy through the line store keeps exactly the lines.
        LineListCls store, copy;
        store.LoadFromMemory (c.bytes.data(), (int) c.bytes.size(), L"m", false);
        // The count includes the terminators: "A\r\n\r\nB" gives 6 for three lines that hold two
        // characters.
        EXPECT_EQ (copy.CopyFrom (&store), (int) c.bytes.size());
        std::vector<std::string> copied;
        for (int i = 0; i < copy.GetLineCount(); ++i)
            copied.push_back (copy.GetLine (i));
        EXPECT_EQ (copied, c.lines);
    }
}

TEST (SourceLineSplit, ByteOrderMarkIsFlaggedAndSkipped)
{
    TempText file ("\xEF\xBB\xBFG0 X1\nG1 Y2\n");
    SourceBuffer s;
    // The file has 15 bytes; the count leaves out the three of the mark, as does the stream below.
    EXPECT_EQ (s.LoadFromFileName (file.path()), 12);
    EXPECT_TRUE (s.IsUtf8());
    EXPECT_EQ (s.GetLine (0), "G0 X1");
    EXPECT_EQ (streamOf (s), "G0 X1\nG1 Y2\n");

    // Two of the three mark bytes make no mark, so they must stay in the first line as text.
    TempText plain ("\xEF\xBBG0\n");
    SourceBuffer p;
    p.LoadFromFileName (plain.path());
    EXPECT_FALSE (p.IsUtf8());
    EXPECT_EQ (p.GetLine (0), "\xEF\xBBG0");
}

TEST (SourceLineSplit, LinesStayWholeAcrossBlockBoundaries)
{
    // 200,000 lines of 20 bytes each: several blocks, no line cut.
    std::string text;
    text.reserve (200000 * 20);
    for (int i = 0; i < 200000; ++i)
    {
        char line[32];
        // The fields have fixed widths: the format yields 20 characters, of which 19 are kept
        // before the LF. Line i therefore starts at byte i * 20, which lets the checks below cut
        // the expected text out by offset.
        std::snprintf (line, sizeof (line), "G1 X%06d Y%06d  ", i, i % 1000);
        text += std::string (line, 19) + "\n";
    }

    TempText file (text);
    SourceBuffer s;
    EXPECT_EQ (s.LoadFromFileName (file.path()), (int) text.size());
    EXPECT_GT (s.GetBlockCount(), 1);
    ASSERT_EQ (s.GetLineCount(), 200000);
    for (int i = 0; i < 200000; i += 997)
        EXPECT_EQ (s.GetLine (i), text.substr ((size_t) i * 20, 19)) << i;
    // The sampling in steps of 997 ends at 199400, so the last line needs its own check.
    EXPECT_EQ (s.GetLine (199999), text.substr ((size_t) 199999 * 20, 19));
    EXPECT_EQ (streamOf (s), text);

    SourceBuffer m;
    EXPECT_EQ (m.LoadFromMemory (text.data(), (int) text.size(), false), (int) text.size());
    EXPECT_EQ (m.GetLineCount(), 200000);
}

TEST (SourceLineSplit, CarriageReturnOnlyTextOverOneBlock)
{
    // About 150 KB ended by CR alone: blocks end after their last CR, no line is split.
    std::string text;
    int count = 0;
    while (text.size() < 150000)
    {
        text += "G1 X" + std::to_string (count++) + " Y1.5\r";
    }

    TempText file (text);
    SourceBuffer s;
    EXPECT_EQ (s.LoadFromFileName (file.path()), (int) text.size());
    EXPECT_GT (s.GetBlockCount(), 1);
    ASSERT_EQ (s.GetLineCount(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ (s.GetLine (i), "G1 X" + std::to_string (i) + " Y1.5") << i;

    SourceBuffer m;
    EXPECT_EQ (m.LoadFromMemory (text.data(), (int) text.size(), false), (int) text.size());
    ASSERT_EQ (m.GetLineCount(), count);
    EXPECT_EQ (m.GetLine (count - 1), "G1 X" + std::to_string (count - 1) + " Y1.5");

    // CR LF pairs are never split between blocks either.
    std::string crlf;
    int pairs = 0;
    while (crlf.size() < 140000)
        crlf += "N" + std::to_string (pairs++) + "\r\n";
    SourceBuffer p;
    p.LoadFromMemory (crlf.data(), (int) crlf.size(), false);
    EXPECT_EQ (p.GetLineCount(), pairs);
    TempText crlfFile (crlf);
    SourceBuffer pf;
    pf.LoadFromFileName (crlfFile.path());
    EXPECT_EQ (pf.GetLineCount(), pairs);
}

TEST (SourceLineSplit, ExactBlockSizeFileKeepsItsLastLine)
{
    // The 65017 filler bytes and the 6 of "\nG0 X1" make 65023, which must still fit in one block.
    // The filler is cut into lines of 40 characters, and the last line has no terminator, so it is
    // lost if the end of a full block is handled wrongly.
    std::string text (65023 - 6, 'X');
    for (size_t i = 40; i < text.size(); i += 41)
        text[i] = '\n';
    text += "\nG0 X1";
    ASSERT_EQ (text.size(), 65023u);

    TempText file (text);
    SourceBuffer s;
    EXPECT_EQ (s.LoadFromFileName (file.path()), 65023);
    EXPECT_EQ (s.GetBlockCount(), 1);
    EXPECT_EQ (s.GetLine (s.GetLineCount() - 1), "G0 X1");
}

TEST (SourceStream, PositionsAndChunkedReads)
{
    SourceBuffer s;
    s.LoadFromMemory ("A\nB\n", 4, false);
    // The stream has 4 bytes, so 5 lies past its end and is refused by an exception, not by a
    // false result.
    EXPECT_THROW (s.SetPosition (5), std::invalid_argument);
    char c[2];
    EXPECT_EQ (s.Read (c, 2), 2);
    EXPECT_EQ (s.GetPosition(), 2);
    EXPECT_TRUE (s.SetPosition (2));
    EXPECT_TRUE (s.SetPosition (0));
    EXPECT_EQ (s.GetPosition(), 0);

    SourceLines lines;
    // With its LF this line fills the 4096-byte chunk exactly, so the next Read starts at an empty
    // line. Each added line counts one LF in the size, the last one included: 4096 + 1 + 2 = 4099.
    lines.AddLine (std::string (4095, 'a'));
    lines.AddLine ("");
    lines.AddLine ("b");
    EXPECT_EQ (streamOf (lines, 4096), std::string (4095, 'a') + "\n\nb\n");
    EXPECT_EQ (lines.GetSize(), 4095 + 1 + 1 + 2);

    char five[5];
    lines.AddLine ("abcde");
    lines.AddLine ("abcd");
    // The buffer must also hold the closing NUL: "abcde" needs 6 bytes and gives -1 with an empty
    // string, never a cut line, while "abcd" fits 5 exactly. An empty line returns 0, which keeps
    // it apart from the failure value.
    EXPECT_EQ (lines.GetLineText (3, five, 5), -1);
    EXPECT_STREQ (five, "");
    EXPECT_EQ (lines.GetLineText (4, five, 5), 4);
    EXPECT_STREQ (five, "abcd");
    EXPECT_EQ (lines.GetLineText (1, five, 5), 0);
    EXPECT_EQ (lines.GetLineText (0, nullptr, 5), -1);
}

TEST (SourceCallbackAndFile, EmptyLinesAndFileOffsets)
{
    struct Provider : SourceLineProviderCls
    {
        std::vector<std::string> text { "G1 X1", "", "" };
        int GetLineCount() override { return (int) text.size(); }
        std::string GetLine (int n) override { return text[(size_t) n]; }
    } provider;

    SourceCallback cb (&provider);
    EXPECT_EQ (cb.GetLine (0), "G1 X1");
    // An empty line with another after it is handed out as "G9", while the empty last line stays
    // empty. A callback source cannot be repositioned, not even to 0.
    EXPECT_EQ (cb.GetLine (1), "G9");
    EXPECT_EQ (cb.GetLine (2), "");
    EXPECT_FALSE (cb.SetPosition (0));

    TempText file ("\xEF\xBB\xBFG0\r\n" + std::string (600, 'x') + "\nG1\n");
    SourceFile f;
    ASSERT_GT (f.LoadFromFile (std::fopen (file.path().c_str(), "rb")), 0);
    EXPECT_TRUE (f.IsUtf8());
    ASSERT_EQ (f.GetLineCount(), 4); // the long line is read as two
    EXPECT_EQ (f.GetLine (0), "G0");
    // A line holds at most 511 characters here. The 600 are read as 511 and 89, which moves G1
    // from index 2 to index 3.
    EXPECT_EQ (f.GetLine (1), std::string (511, 'x'));
    EXPECT_EQ (f.GetLine (3), "G1");
}
