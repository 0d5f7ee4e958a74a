/*
 * Tests the file helpers on real files: existence checks, opening, folder listings, bounded string
 * copies, file lengths and text comparison. Each test gets its own temporary folder from the
 * fixture, fills it through write, and calls the helpers with absolute paths, in narrow, wide or
 * framework strings. Results are checked against the folder's contents, and for refused paths also
 * against errno and the files left on disk.
 */
#include "core/FileUtils.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "core/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
        // mkdtemp replaces the six X characters inside the buffer itself, so pattern holds the
        // real folder name afterwards. A failure here is fatal and keeps the test body from
        // running.
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        folder = juce::File (pattern);
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Writes the bytes to a file of the folder and returns its path. */
    std::string write (const std::string& name, const std::string& bytes)
    {
        // The name may include a subfolder, which must already exist because the stream does not
        // create one. The stream closes when the function returns, so the bytes are in the file
        // before the caller uses the path.
        const auto path = folder.getChildFile (name).getFullPathName().toStdString();
        std::ofstream out (path, std::ios::binary);
        out << bytes;
        return path;
    }

    std::string pathOf (const std::string& name) const
    {
        return folder.getChildFile (name).getFullPathName().toStdString();
    }

    std::string root() const { return folder.getFullPathName().toStdString(); }
    std::wstring wideRoot() const { return Utf8ToWide (root()); }

    // The expected names are written in sorted order, so the tests do not depend on the order in
    // which a folder is listed.
    static std::vector<std::string> sorted (const StringList& list)
    {
        std::vector<std::string> v;
        for (int i = 0; i < list.GetCount(); ++i)
            v.push_back (list.GetAt (i));
        std::sort (v.begin(), v.end());
        return v;
    }

    static std::vector<std::wstring> sorted (const WStringList& list)
    {
        std::vector<std::wstring> v;
        for (int i = 0; i < list.GetCount(); ++i)
            v.push_back (list.GetAt (i));
        std::sort (v.begin(), v.end());
        return v;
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
    // The cast selects the pointer overload; a null path counts as a missing file.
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
    // The name holds a two-byte and a three-byte UTF-8 character, so a conversion to a single-byte
    // encoding would create a different file.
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

TEST_F (CoreFileUtils, WidePathsOpenTheirUtf8Names)
{
    const std::wstring path = wideRoot() + L"/Fr\u00e4ser \u20ac.nc";
    FILE* f = FOpenW (path, "wb");
    ASSERT_NE (f, nullptr);
    std::fputs ("G0", f);
    std::fclose (f);

    // The narrow UTF-8 name must find the file that was created through the wide path, which shows
    // what name is on disk.
    EXPECT_TRUE (FileExists (root() + "/Fr\xc3\xa4ser \xe2\x82\xac.nc"));
    EXPECT_TRUE (FileExistsW (path));
    EXPECT_TRUE (FileExistsW (path.c_str()));
    EXPECT_FALSE (FileExistsW (wideRoot() + L"/missing"));
    EXPECT_FALSE (FileExistsW (static_cast<const wchar_t*> (nullptr)));

    f = FOpenW (path.c_str(), "rb");
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (std::fgetc (f), 'G');
    std::fclose (f);
}

// A path that does not name exactly what it was given opens nothing, even for
// writing: a zero character inside a string, a wide character that has no
// UTF-8 form, or a wide path too long for the 4095-byte conversion, whose cut
// form here would be the name of another file.
TEST_F (CoreFileUtils, PathsThatWouldNameAnotherFileOpenNothing)
{
    // The explicit length keeps the zero inside the string. A C function would stop there and
    // create "victim" instead.
    const std::string withZero = root() + std::string ("/victim\0.nc", 10);
    EXPECT_EQ (FOpen (withZero, "wb"), nullptr);
    // errno is read straight after the call that sets it, before other calls can change it.
    EXPECT_EQ (errno, EINVAL);
    EXPECT_EQ (FOpenW (Utf8ToWide (root()) + std::wstring (L"/victim\0.nc", 10), "wb"), nullptr);
    EXPECT_FALSE (FileExists (withZero));

    // Unicode ends at 0x10FFFF, so this value has no valid UTF-8 form.
    const std::wstring unencodable = wideRoot() + L"/a" + static_cast<wchar_t> (0x80000000u) + L"b";
    EXPECT_EQ (FOpenW (unencodable, "wb"), nullptr);
    EXPECT_EQ (errno, EILSEQ);

    // root/././.../victim is exactly 4095 bytes; the whole path goes on to
    // "victim2.txt".
    const std::string head = root() + "/";
    std::string name = "victim";
    // The padding grows by two bytes at a time, so an odd remainder is evened out by one more
    // letter in the name. With a head of 30 bytes, 4095 - 30 - 6 = 4059 is odd; the name becomes
    // "victimx" and 4058 bytes are left for 2029 pairs.
    size_t rest = 4095 - head.size() - name.size();
    if (rest % 2 != 0)
    {
        name += "x";
        --rest;
    }
    std::string padding;
    for (size_t i = 0; i < rest / 2; ++i)
        padding += "./";
    ASSERT_EQ (head.size() + padding.size() + name.size(), 4095u);
    write (name, "keep");

    // The whole path has 4095 + 5 = 4100 bytes. Cut at 4095 it would name the file just written,
    // and opening that with "wb" would empty it.
    const std::wstring tooLong = Utf8ToWide (head + padding + name + "2.txt");
    EXPECT_EQ (FOpenW (tooLong, "wb"), nullptr);
    EXPECT_EQ (errno, ENAMETOOLONG);
    EXPECT_FALSE (FileExistsW (tooLong));

    uint32_t length = 0;
    EXPECT_TRUE (GetFileLength (pathOf (name).c_str(), length, true));
    // The four bytes of "keep" are still there, and the folder has no second entry, so the refused
    // open neither emptied a file nor made one.
    EXPECT_EQ (length, 4u);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (CoreFileUtils, ListFilesSkipsHiddenAndNonRegularEntries)
{
    write ("a.txt", "");
    write (".hidden", "");
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    write ("sub/inner.txt", "");
    // The link and the pipe end in .txt like the regular file, so only their type can keep them
    // out. The link is left out although it points to a regular file.
    ASSERT_EQ (symlink (pathOf ("a.txt").c_str(), pathOf ("link.txt").c_str()), 0);
    ASSERT_EQ (mkfifo (pathOf ("pipe.txt").c_str(), 0600), 0);

    StringList names;
    // With false the list receives bare names, with true full paths. The file inside "sub" must
    // not appear, as this listing stays in one folder.
    ListFiles (names, root(), false);
    EXPECT_EQ (sorted (names), (std::vector<std::string> { "a.txt" }));

    // A trailing "/" is not doubled.
    StringList full;
    ListFiles (full, root() + "/", true);
    EXPECT_EQ (sorted (full), (std::vector<std::string> { root() + "/a.txt" }));

    // A missing folder adds nothing and leaves the entries already in the list alone.
    StringList untouched ("keep");
    ListFiles (untouched, pathOf ("missing"), true);
    EXPECT_EQ (untouched.GetCount(), 1);
}

TEST_F (CoreFileUtils, ListFilesMatchesSuffixAndPrefixExactly)
{
    // Each unwanted name fails in one way: the prefix or suffix sits in the middle, or the case
    // differs. The file system must be case-sensitive, as Ab.txt, ab.txt and Ab.TXT have to be
    // three files.
    for (const char* n : { "Ab.txt", "Ab2.txt", "ab.txt", "Ab.TXT", "xAb.txt", "Ab.txt.bak" })
        write (n, "");

    StringList narrow;
    ListFiles (narrow, root(), false, ".txt", "Ab");
    EXPECT_EQ (sorted (narrow), (std::vector<std::string> { "Ab.txt", "Ab2.txt" }));

    StringList bySuffix;
    ListFiles (bySuffix, root(), false, ".TXT");
    EXPECT_EQ (sorted (bySuffix), (std::vector<std::string> { "Ab.TXT" }));

    WStringList wideNames;
    ListFilesW (wideNames, wideRoot(), false, L".txt", L"Ab");
    EXPECT_EQ (sorted (wideNames), (std::vector<std::wstring> { L"Ab.txt", L"Ab2.txt" }));

    WStringList wideFull;
    ListFilesW (wideFull, wideRoot(), true, L".txt", L"Ab");
    EXPECT_EQ (sorted (wideFull), (std::vector<std::wstring> { wideRoot() + L"/Ab.txt", wideRoot() + L"/Ab2.txt" }));
}

TEST_F (CoreFileUtils, WideListingConvertsNonAsciiNames)
{
    // The literal is split because the e is a hex digit and would otherwise be read as part of the
    // escape before it.
    write ("Stra\xc3\x9f" "e.nc", "");
    WStringList names;
    ListFilesW (names, wideRoot(), true, L".nc", L"Stra\u00df");
    ASSERT_EQ (names.GetCount(), 1);
    EXPECT_EQ (names.GetAt (0), wideRoot() + L"/Stra\u00dfe.nc");

    // A listed wide name must lead back to the file, so the conversion has to work in both
    // directions.
    FILE* f = FOpenW (names.GetAt (0), "rb");
    ASSERT_NE (f, nullptr);
    std::fclose (f);
}

TEST_F (CoreFileUtils, RecursiveListingWalksSubFolders)
{
    for (const char* d : { "one", "one/two", ".hiddenFolder", "empty" })
        ASSERT_TRUE (folder.getChildFile (d).createDirectory().wasOk());
    write ("top.nc", "");
    write ("top.txt", "");
    write ("one/mid.nc", "");
    write ("one/two/deep.nc", "");
    write ("one/two/.deep.nc", "");
    write (".hiddenFolder/secret.nc", "");
    // If the link were followed, the files of "one" would be listed a second time under "loop".
    ASSERT_EQ (symlink (pathOf ("one").c_str(), pathOf ("loop").c_str()), 0);

    StringList all;
    ListFilesRecursive (all, root() + "/", ".nc");
    EXPECT_EQ (sorted (all), (std::vector<std::string> {
                                 root() + "/one/mid.nc", root() + "/one/two/deep.nc", root() + "/top.nc" }));

    StringList byPrefix;
    // An empty suffix accepts any ending. The prefix is compared with the file name and not with
    // the path, so deep.nc is found two folders down.
    ListFilesRecursive (byPrefix, root(), "", "deep");
    EXPECT_EQ (sorted (byPrefix), (std::vector<std::string> { root() + "/one/two/deep.nc" }));

    WStringList wide;
    ListFilesRecursiveW (wide, wideRoot(), L".nc", L"");
    EXPECT_EQ (sorted (wide), (std::vector<std::wstring> {
                                  wideRoot() + L"/one/mid.nc", wideRoot() + L"/one/two/deep.nc", wideRoot() + L"/top.nc" }));

    WStringList none;
    ListFilesRecursiveW (none, wideRoot() + L"/missing");
    EXPECT_EQ (none.GetCount(), 0);
}

TEST_F (CoreFileUtils, CopyUtf8ToBufferHasStrncpySemantics)
{
    char buffer[8];

    // The Z fill makes it visible which bytes the copy wrote.
    std::memset (buffer, 'Z', sizeof (buffer));
    EXPECT_EQ (CopyUtf8ToBuffer ("abc", buffer, 6), buffer);
    // Three letters and a limit of 6 give three zeros of padding; the byte after the limit stays
    // as it was.
    EXPECT_EQ (std::string (buffer, 6), std::string ("abc\0\0\0", 6));
    EXPECT_EQ (buffer[6], 'Z');

    // Exactly n bytes: no terminating zero.
    std::memset (buffer, 'Z', sizeof (buffer));
    CopyUtf8ToBuffer ("abcdef", buffer, 4);
    EXPECT_EQ (std::string (buffer, 5), "abcdZ");

    // UTF-8 bytes, not characters.
    std::memset (buffer, 'Z', sizeof (buffer));
    // The accented letter takes two bytes, which leaves room for one zero within the limit of 3.
    CopyUtf8ToBuffer (juce::String::fromUTF8 ("\xc3\xa9"), buffer, 3);
    EXPECT_EQ (std::string (buffer, 3), std::string ("\xc3\xa9\0", 3));
}

TEST_F (CoreFileUtils, FileLength)
{
    // The value of 77 shows that the length is really set to 0 for an empty file and not just left
    // alone.
    uint32_t length = 77;
    EXPECT_TRUE (GetFileLength (write ("empty", "").c_str(), length, true));
    EXPECT_EQ (length, 0u);

    // Three blocks of 64 KiB and a bit, text with line ends read both ways.
    std::string big (3 * 65536 + 5, 'a');
    // The line breaks would change the count if one of the two ways of reading translated them.
    for (size_t i = 100; i < big.size(); i += 100)
        big[i] = '\n';
    const auto bigPath = write ("big", big);
    EXPECT_TRUE (GetFileLength (bigPath.c_str(), length, true));
    EXPECT_EQ (length, big.size());
    EXPECT_TRUE (GetFileLength (bigPath.c_str(), length, false));
    EXPECT_EQ (length, big.size());

    // The file ends exactly at a block boundary, so the end shows only when a further read returns
    // nothing.
    const auto exact = write ("exact", std::string (65536, 'b'));
    EXPECT_TRUE (GetFileLength (exact.c_str(), length, true));
    EXPECT_EQ (length, 65536u);

    length = 5;
    EXPECT_FALSE (GetFileLength (pathOf ("missing").c_str(), length, true));
    // A failure resets the length, so the earlier 5 does not remain.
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
    // The limit is one byte below the size of 196618. The three full blocks make 196608, and the
    // last 10 bytes would pass the limit, so they are not counted.
    EXPECT_FALSE (GetFileLengthUpTo (path.c_str(), length, true, 3 * 65536 + 9));
    EXPECT_EQ (length, 3u * 65536u);
    // The limit is inclusive: a file of exactly that size succeeds.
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
    // The result is 0 for equal files, -1 when either one cannot be opened, and otherwise the
    // number of the first differing line, counted from 1. Here three lines agree and the fourth
    // exists in one file only, which gives 4 in either order.
    EXPECT_EQ (CompareTextFiles (a.c_str(), longer.c_str()), 4);
    EXPECT_EQ (CompareTextFiles (longer.c_str(), a.c_str()), 4);
    EXPECT_EQ (CompareTextFiles (a.c_str(), changed.c_str()), 2);
    // The line break belongs to the line, so "M30" with and without it differ.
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
    // The first piece covers bytes 0 to 258 and the second bytes 259 to 400 with the line break.
    // Byte 300 falls into the second, so the result is 2 although the text has a single line.
    EXPECT_EQ (CompareTextFiles (p.c_str(), q.c_str()), 2);

    // Empty files have the same (no) lines.
    EXPECT_EQ (CompareTextFiles (write ("e1", "").c_str(), write ("e2", "").c_str()), 0);
}
