#include "core/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace Corvantix;

namespace
{
/** A fresh folder under the system's temporary folder, deleted with its contents. */
class CoreFileUtils : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp makes the folder atomically, so parallel test processes never share one.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("corvantix-files-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        folder = juce::File (pattern);
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Writes the bytes to a file of the folder and returns its path. */
    std::string write (const std::string& name, const std::string& bytes)
    {
        const auto path = folder.getChildFile (name).getFullPathName().toStdString();
        std::ofstream out (path, std::ios::binary);
        out << bytes;
        return path;
    }

    std::string pathOf (const std::string& name) const
    {
        return folder.getChildFile (name).getFullPathName().toStdString();
    }

    juce::File folder;
};
} // namespace

TEST_F (CoreFileUtils, ExistenceAndOpening)
{
    const auto path = write ("a.txt", "x");
    EXPECT_TRUE (FileExists (path));
    EXPECT_TRUE (FileExists (path.c_str()));
    EXPECT_TRUE (FileExistsUtf8 (juce::String (path)));
    EXPECT_FALSE (FileExists (pathOf ("missing.txt")));
    EXPECT_FALSE (FileExists (static_cast<const char*> (nullptr)));

    FILE* f = FOpen (path, "rb");
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (std::fgetc (f), 'x');
    std::fclose (f);
    EXPECT_EQ (FOpen (pathOf ("missing.txt"), "rb"), nullptr);
}

// Framework strings reach fopen as their UTF-8 bytes.
TEST_F (CoreFileUtils, NonAsciiNamesThroughFrameworkStrings)
{
    const juce::String name = juce::String::fromUTF8 ("Fr\xc3\xa4ser \xe2\x82\xac.nc");
    const juce::String path = folder.getChildFile (name).getFullPathName();

    FILE* f = FOpenUtf8 (path, "wb");
    ASSERT_NE (f, nullptr);
    std::fputs ("G0", f);
    std::fclose (f);

    EXPECT_TRUE (folder.getChildFile (name).existsAsFile());
    EXPECT_TRUE (FileExistsUtf8 (path));
    EXPECT_TRUE (FileExists (path.toStdString()));
}

TEST_F (CoreFileUtils, CopyUtf8ToBufferHasStrncpySemantics)
{
    char buffer[8];

    std::memset (buffer, 'Z', sizeof (buffer));
    EXPECT_EQ (CopyUtf8ToBuffer ("abc", buffer, 6), buffer);
    EXPECT_EQ (std::string (buffer, 6), std::string ("abc\0\0\0", 6));
    EXPECT_EQ (buffer[6], 'Z');

    // Exactly n bytes: no terminating zero.
    std::memset (buffer, 'Z', sizeof (buffer));
    CopyUtf8ToBuffer ("abcdef", buffer, 4);
    EXPECT_EQ (std::string (buffer, 5), "abcdZ");

    // UTF-8 bytes, not characters.
    std::memset (buffer, 'Z', sizeof (buffer));
    CopyUtf8ToBuffer (juce::String::fromUTF8 ("\xc3\xa9"), buffer, 3);
    EXPECT_EQ (std::string (buffer, 3), std::string ("\xc3\xa9\0", 3));
}

TEST_F (CoreFileUtils, FileLength)
{
    uint32_t length = 77;
    EXPECT_TRUE (GetFileLength (write ("empty", "").c_str(), length, true));
    EXPECT_EQ (length, 0u);

    // Three blocks of 64 KiB and a bit, text with line ends read both ways.
    std::string big (3 * 65536 + 5, 'a');
    for (size_t i = 100; i < big.size(); i += 100)
        big[i] = '\n';
    const auto bigPath = write ("big", big);
    EXPECT_TRUE (GetFileLength (bigPath.c_str(), length, true));
    EXPECT_EQ (length, big.size());
    EXPECT_TRUE (GetFileLength (bigPath.c_str(), length, false));
    EXPECT_EQ (length, big.size());

    const auto exact = write ("exact", std::string (65536, 'b'));
    EXPECT_TRUE (GetFileLength (exact.c_str(), length, true));
    EXPECT_EQ (length, 65536u);

    length = 5;
    EXPECT_FALSE (GetFileLength (pathOf ("missing").c_str(), length, true));
    EXPECT_EQ (length, 0u);

    // A folder opens but cannot be read.
    EXPECT_FALSE (GetFileLength (folder.getFullPathName().toRawUTF8(), length, true));
}

// A file longer than the limit: the result is false and the length holds the
// whole blocks that fitted. (GetFileLength's limit is 4,294,967,295 bytes;
// the same code path runs here with a smaller one.)
TEST_F (CoreFileUtils, FileLengthBeyondTheLimit)
{
    const auto path = write ("long", std::string (3 * 65536 + 10, 'z'));
    uint32_t length = 0;
    EXPECT_FALSE (GetFileLengthUpTo (path.c_str(), length, true, 3 * 65536 + 9));
    EXPECT_EQ (length, 3u * 65536u);
    EXPECT_TRUE (GetFileLengthUpTo (path.c_str(), length, true, 3 * 65536 + 10));
    EXPECT_EQ (length, 3u * 65536u + 10u);
}

TEST_F (CoreFileUtils, CompareTextFiles)
{
    const auto a = write ("a", "G0 X1\nG1 Y2\nM30\n");
    const auto same = write ("same", "G0 X1\nG1 Y2\nM30\n");
    const auto longer = write ("longer", "G0 X1\nG1 Y2\nM30\n%\n");
    const auto changed = write ("changed", "G0 X1\nG1 Y3\nM30\n");
    const auto noFinalBreak = write ("nobreak", "G0 X1\nG1 Y2\nM30");

    EXPECT_EQ (CompareTextFiles (a.c_str(), same.c_str()), 0);
    EXPECT_EQ (CompareTextFiles (a.c_str(), longer.c_str()), 4);
    EXPECT_EQ (CompareTextFiles (longer.c_str(), a.c_str()), 4);
    EXPECT_EQ (CompareTextFiles (a.c_str(), changed.c_str()), 2);
    EXPECT_EQ (CompareTextFiles (a.c_str(), noFinalBreak.c_str()), 3);
    EXPECT_EQ (CompareTextFiles (a.c_str(), pathOf ("missing").c_str()), -1);
    EXPECT_EQ (CompareTextFiles (pathOf ("missing").c_str(), a.c_str()), -1);

    // Line pieces of 259 bytes count as lines: a difference at byte 300 of the
    // first line is reported on the second piece.
    std::string first (400, 'q');
    std::string second = first;
    second[300] = 'r';
    const auto p = write ("p", first + "\n");
    const auto q = write ("q", second + "\n");
    EXPECT_EQ (CompareTextFiles (p.c_str(), q.c_str()), 2);

    // Empty files have the same (no) lines.
    EXPECT_EQ (CompareTextFiles (write ("e1", "").c_str(), write ("e2", "").c_str()), 0);
}
