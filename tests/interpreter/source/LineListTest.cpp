#include "interpreter/source/LineListCls.h"
#include "interpreter/source/SourceBuffer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Interpreter::LineListCls;

namespace
{
    struct TempText
    {
        juce::TemporaryFile temp { ".nc" };
        explicit TempText (const std::string& bytes)
        {
            if (bytes.empty())
                temp.getFile().create(); // replaceWithData deletes the file for no bytes
            else
                temp.getFile().replaceWithData (bytes.data(), bytes.size());
        }
        std::wstring path() const { return temp.getFile().getFullPathName().toWideCharPointer(); }
    };

    /** The lines of text by the line-end rule itself, read byte by byte: a
        line ends at a CR or an LF, and the other one of the two right behind
        it belongs to that end. */
    std::vector<std::string> linesByTheRule (const std::string& text)
    {
        std::vector<std::string> lines;
        std::string current;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c != '\n' && c != '\r')
            {
                current += c;
                continue;
            }
            lines.push_back (current);
            current.clear();
            if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c)
                ++i;
        }
        lines.push_back (current);
        return lines;
    }

    void expectLinesByTheRule (const std::string& text)
    {
        const std::vector<std::string> expected = linesByTheRule (text);
        for (bool fromFile : { false, true })
        {
            SCOPED_TRACE (fromFile ? "file" : "memory");
            TempText file (text);
            LineListCls store;
            if (fromFile)
                store.LoadFromFile (file.path());
            else
                store.LoadFromMemory (text.data(), (int) text.size(), L"m", false);
            ASSERT_EQ (store.GetLineCount(), (int) expected.size());
            for (size_t n = 0; n < expected.size(); ++n)
                ASSERT_EQ (store.GetLine ((int) n), expected[n]) << n;
        }
    }
}

TEST (LineStore, EmptyStoreAnswersNothing)
{
    LineListCls store;
    char buf[8] = "x";
    EXPECT_EQ (store.GetLineCount(), 0);
    EXPECT_EQ (store.GetLine (0), "");
    EXPECT_EQ (store.GetLineText (0, buf, 8), -1);
    EXPECT_STREQ (buf, "");
    EXPECT_TRUE (store.IsEnd());
    EXPECT_EQ (store.GetSize(), 0);
    EXPECT_FALSE (store.IsUtf8());
    EXPECT_EQ (store.GetText (1000), "");
    EXPECT_EQ (store.SaveToFile (L"/tmp/never-written.nc"), -1);
    EXPECT_TRUE (store.IsLineAddAllowed());
}

TEST (LineStore, LongLinesAreRejectedWithTheirLineNumber)
{
    TempText tooLong ("G0 X1\nG1 Y2\n(" + std::string (511, 'a') + ")\n");
    LineListCls store;
    EXPECT_EQ (store.LoadFromFile (tooLong.path()), -1);
    EXPECT_EQ (store.GetLoadStatus(), LineListCls::LoadStatus::lineTooLong);
    EXPECT_EQ (store.GetRejectedLine(), 2);
    EXPECT_EQ (store.GetLineCount(), 0);
    EXPECT_TRUE (store.GetFileName().empty());

    TempText exact (std::string (512, 'b') + "\nG0\n");
    EXPECT_GT (store.LoadFromFile (exact.path()), 0);
    EXPECT_EQ (store.GetLoadStatus(), LineListCls::LoadStatus::ok);
    EXPECT_EQ (store.GetFileName(), exact.path());
    char buf[512];
    EXPECT_EQ (store.GetLineText (0, buf, 512), -1);
    EXPECT_EQ (store.GetLineText (1, buf, 512), 2);

    EXPECT_EQ (store.LoadFromFile (L"/nonexistent/dir/x.nc"), -1);
    EXPECT_EQ (store.GetLoadStatus(), LineListCls::LoadStatus::cannotOpen);
}

TEST (LineStore, ALongLineIsRefusedWhileTheFileIsRead)
{
    // The line number counts line ends as the line table does: CR LF, LF CR
    // and lone CRs or LFs; NUL bytes are part of a line.
    struct Case
    {
        std::string bytes;
        int line;
    };
    const std::string nuls (100000, '\0');
    std::string lfcr; // an LF CR pair split between two blocks: still one line end
    for (int i = 0; i < 20000; ++i)
        lfcr += "G1\n\r";
    const Case cases[] = {
        { "G0\r\nG1\r\n" + std::string (513, 'x') + "\r\nG2\r\n", 2 },
        { "G0\n\rG1\r\rG2\n\n" + std::string (600, 'x'), 5 },
        { "G0\n" + nuls + "\nG1\n", 1 },
        { std::string (70000, 'y') + "\n", 0 },
        { std::string (65000, '\n') + std::string (2000, 'z'), 65000 },   // over a block's end
        { lfcr + std::string (600, 'x'), 20000 },
    };
    for (const Case& c : cases)
    {
        TempText text (c.bytes);
        LineListCls store;
        EXPECT_EQ (store.LoadFromFile (text.path()), -1) << c.line;
        EXPECT_EQ (store.GetLoadStatus(), LineListCls::LoadStatus::lineTooLong) << c.line;
        EXPECT_EQ (store.GetRejectedLine(), c.line);
        EXPECT_EQ (store.GetLineCount(), 0);
    }

    // A file without end is refused at its first long line, not read to its end.
    LineListCls endless;
    EXPECT_EQ (endless.LoadFromFile (L"/dev/zero"), -1);
    EXPECT_EQ (endless.GetLoadStatus(), LineListCls::LoadStatus::lineTooLong);
    EXPECT_EQ (endless.GetRejectedLine(), 0);

    // Lines at the limit across block ends still load.
    std::string fine;
    while (fine.size() < 200000)
        fine += std::string (512, 'a') + "\r\n";
    TempText ok (fine);
    LineListCls store;
    EXPECT_GT (store.LoadFromFile (ok.path()), 0);
    EXPECT_EQ (store.GetLoadStatus(), LineListCls::LoadStatus::ok);
}

TEST (LineStore, AddedLinesAndReadOnlyText)
{
    TempText empty ("");
    LineListCls loaded;
    EXPECT_EQ (loaded.LoadFromFile (empty.path()), 0);
    EXPECT_FALSE (loaded.IsLineAddAllowed());
    EXPECT_EQ (loaded.AddLine ("G0"), -1);

    LineListCls store;
    EXPECT_EQ (store.AddLine ("G0 X1"), 6);
    EXPECT_EQ (store.AddLine (""), 7);
    EXPECT_EQ (store.AddLineBuffer (3, "M30xyz"), 11);
    EXPECT_EQ (store.GetLineCount(), 3);
    EXPECT_EQ (store.GetText (1 << 20), "G0 X1\n\nM30\n");
    EXPECT_EQ (store.AddLineFormat ("G1 X%d", 5), 17);
    EXPECT_EQ (store.GetLine (3), "G1 X5");

    // The bounded wide conversion keeps what fits and marks the cut.
    std::wstring wide (300, L'\u00e9'); // two UTF-8 bytes each
    store.AddLineW (wide.c_str());
    const std::string cut = store.GetLine (4);
    EXPECT_EQ (cut.size(), 511u);
    EXPECT_EQ (cut.back(), '~');
    store.AddLineW (wide);
    EXPECT_EQ (store.GetLine (5).size(), 600u);

    EXPECT_EQ (store.GetText (0), "G0 X1\n\nM30\nG1 X5\n" + cut + "\n" + store.GetLine (5) + "\nERROR: MEMORY LIMIT");
}

TEST (LineStore, CopyAndSaveKeepEveryLine)
{
    LineListCls lines;
    for (int i = 0; i < 100000; ++i)
        lines.AddLine ("G1 X" + std::to_string (i));
    lines.SetFileName (L"prog.nc");

    LineListCls copy;
    EXPECT_EQ (copy.CopyFrom (&lines), lines.GetSize());
    ASSERT_EQ (copy.GetLineCount(), 100000);
    EXPECT_EQ (copy.GetLine (99999), "G1 X99999");
    EXPECT_TRUE (copy.GetFileName().empty());
    EXPECT_FALSE (copy.IsUtf8());
    EXPECT_FALSE (copy.IsLineAddAllowed());

    juce::TemporaryFile out (".nc");
    const std::wstring path = out.getFile().getFullPathName().toWideCharPointer();
    EXPECT_EQ (copy.SaveToFile (path), lines.GetSize());
    LineListCls back;
    EXPECT_EQ (back.LoadFromFile (path), lines.GetSize());
    EXPECT_EQ (back.GetLine (12345), "G1 X12345");

    EXPECT_EQ (copy.CopyFrom (nullptr), 0);
    EXPECT_EQ (copy.GetLineCount(), 0);
}

TEST (LineStore, AFileLoadHasTheLinesOfTheSameTextInMemory)
{
    // The file load sizes its line table from its first block: lines that
    // grow shorter or longer further on, and a BOM, change nothing.
    auto lines = [] (int count, int length, const char* end)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string ((size_t) (length - 1 - i % 2), 'a' + (char) (i % 26)) + std::to_string (i % 10) + end;
        return text;
    };
    const std::string texts[] = {
        lines (40000, 30, "\n"),
        lines (3000, 60, "\n") + lines (60000, 2, "\n"),
        lines (40000, 2, "\r\n") + lines (3000, 200, "\r\n") + "no end",
        "\xEF\xBB\xBF" + lines (20000, 12, "\r"),
    };
    for (const std::string& text : texts)
    {
        TempText file (text);
        LineListCls fromFile, fromMemory;
        ASSERT_GT (fromFile.LoadFromFile (file.path()), 0);
        const bool bom = text.compare (0, 3, "\xEF\xBB\xBF") == 0;
        const size_t skip = bom ? 3 : 0;
        fromMemory.LoadFromMemory (text.data() + skip, (int) (text.size() - skip), L"m", bom);
        ASSERT_EQ (fromFile.GetLineCount(), fromMemory.GetLineCount());
        EXPECT_EQ (fromFile.IsUtf8(), bom);
        for (int n = 0; n < fromFile.GetLineCount(); ++n)
            ASSERT_EQ (fromFile.GetLine (n), fromMemory.GetLine (n)) << n;
    }
}

TEST (LineStore, LinesEndAtEveryKindOfTerminatorWhereverItFalls)
{
    // Lines of every length around a 16-byte stretch, with LF, CR, CR LF,
    // LF CR, CR CR and NULs, against the rule itself read byte by byte: a line
    // ends at a CR or an LF, and the other one of the two right behind it
    // belongs to that end.
    const char* ends[] = { "\n", "\r", "\r\n", "\n\r", "\r\r", "\n\n" };
    std::string text;
    for (int round = 0; round < 3000; ++round)
    {
        std::string line ((size_t) ((round * 7) % 41), 'a' + (char) (round % 26));
        if (round % 5 == 0 && ! line.empty())
            line[line.size() / 2] = '\0';
        text += line + ends[round % 6];
    }
    text += "last line without an end";
    expectLinesByTheRule (text);
}

TEST (LineStore, ALineEndPairIsNeverSplitWhereABlockOfTheTextEnds)
{
    // A text is kept in blocks of whole lines; the line that runs over a
    // block's end is finished from the bytes that follow. Each pair of line
    // ends (LF CR, CR LF) and each lone end, placed at every position around
    // where the first block is cut, after lines of each kind of end, must
    // give the lines the rule gives: a pair split between blocks would count
    // an empty line more and shift every line after it.
    const int blockSize = Interpreter::SourceBuffer().GetBlockSize();
    const char* ends[] = { "\n\r", "\r\n", "\n", "\r", "\r\r", "\n\n" };
    for (const char* before : ends)
        for (const char* cut : ends)
            for (int at = blockSize - 4; at <= blockSize + 4; ++at)
            {
                SCOPED_TRACE (testing::Message() << "end " << testing::PrintToString (std::string (cut)) << " at "
                                                 << at << " after lines ended by "
                                                 << testing::PrintToString (std::string (before)));
                std::string text;
                while ((int) text.size() < at - 100)
                    text += "G1 X" + std::to_string (text.size() % 997) + " Y2" + before;
                text += std::string ((size_t) (at - (int) text.size()), 'a');
                text += cut;
                for (int i = 0; i < 5; ++i)
                    text += "G0 Z" + std::to_string (i) + cut;
                text += "M2";
                ASSERT_NO_FATAL_FAILURE (expectLinesByTheRule (text));
            }
}

TEST (LineStore, ReadingWhileAnotherThreadLoadsIsSafe)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "G1 X" + std::to_string (i) + "\n";

    LineListCls store;
    store.LoadFromMemory (text.data(), (int) text.size(), L"a", false);

    std::atomic<bool> stop { false };
    std::thread reader ([&]
    {
        char buf[512];
        while (! stop.load())
        {
            const int n = store.GetLineCount();
            store.GetLineText (n / 2, buf, 512);
            store.GetText (1 << 20);
            store.GetFileName();
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        if (i % 2 == 0)
            store.LoadFromMemory (text.data(), (int) text.size(), L"b", false);
        else
            store.AddLine ("G0");
        store.Clear();
    }

    stop = true;
    reader.join();
    SUCCEED();
}
