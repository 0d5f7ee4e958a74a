// sha256_f and md5_f: names below the profile folder or absolute, digests
// checked against what sha256sum and md5sum printed for the same bytes.
#include "expression/Evaluator.h"
#include "expression/ProfileFileResolver.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
// Looks names up below one folder. JUCE's getChildFile returns an absolute path unchanged, so
// absolute names work through it as well.
struct FolderResolver : Corvantix::ExpressionUtils::ProfileFileResolver
{
    juce::File GetProfileFile (const juce::String& name) const override { return folder.getChildFile (name); }
    juce::File folder;
};

// Each result overwrites the one before, so after a run this holds the text of the last statement
// only.
struct Last : Corvantix::ExpressionUtils::Callback
{
    void OnResult (const std::string&, const std::string& text, double) override { resultText = text; }
    void OnError (const std::string&, const std::string&) override {}
    std::string resultText;
};

/** The sha256sum and md5sum lines for the pattern of the given length. */
void referenceDigests (size_t length, std::string& sha, std::string& md5)
{
    std::ifstream file (std::string (CORVANTIX_TEST_DATA_DIR) + "/expression/hash_vectors.tsv");
    std::string line;
    while (std::getline (file, line))
    {
        std::istringstream fields (line);
        size_t n = 0;
        // Lines starting with "#" are comments; the others hold length, SHA-256 and MD5. sha and
        // md5 are filled by each row that is read, so they belong to the wanted length only when
        // the function returns from here.
        if (line[0] != '#' && (fields >> n >> sha >> md5) && n == length)
            return;
    }
    ADD_FAILURE() << "no reference for length " << length;
}
}

TEST (ExpressionFileDigest, HashesFilesByProfileOrAbsoluteName)
{
    // Used only for its unique temporary name, under which a folder is then created.
    const juce::TemporaryFile folderHolder;
    FolderResolver resolver;
    resolver.folder = folderHolder.getFile();
    ASSERT_TRUE (resolver.folder.createDirectory());

    std::vector<char> bytes (4096);
    // Gives 3, 10, 17 and so on, wrapping at 256: byte 36 is 255 and byte 37 is 6. The reference
    // digests belong to exactly this pattern, so changing the formula breaks the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char ((7 * i + 3) & 255);
    const auto file = resolver.folder.getChildFile ("sub/data.bin");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    std::string sha, md5;
    referenceDigests (4096, sha, md5);

    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetFileResolver (&resolver);
    Last last;
    double value = 0;
    std::string error;

    ASSERT_TRUE (evaluator.Execute ("sha256_f('sub/data.bin')", value, error, &last)) << error;
    // The numeric value is the count of bytes hashed; the digest travels as the result text.
    EXPECT_EQ (value, 4096);
    EXPECT_EQ (last.resultText, sha);

    ASSERT_TRUE (evaluator.Execute ("md5_f('" + file.getFullPathName().toStdString() + "')", value, error, &last)) << error;
    EXPECT_EQ (value, 4096);
    EXPECT_EQ (last.resultText, md5);

    // A folder or a missing name: 0 and no text.
    ASSERT_TRUE (evaluator.Execute ("sha256_f('sub')", value, error, &last));
    EXPECT_EQ (value, 0);
    EXPECT_EQ (last.resultText, "");
    // md5('x') leaves a digest as text first, so the empty text below shows that the failing md5_f
    // clears it.
    ASSERT_TRUE (evaluator.Execute ("md5('x'); md5_f('sub/none.bin')", value, error, &last));
    EXPECT_EQ (value, 0);
    EXPECT_EQ (last.resultText, "");

    // An empty file has the digest of the empty message.
    const auto empty = resolver.folder.getChildFile ("empty.txt");
    ASSERT_TRUE (empty.create());
    ASSERT_TRUE (evaluator.Execute ("sha256_f('empty.txt')", value, error, &last));
    // The value is 0 just as for a missing file, so only the text tells the two apart.
    EXPECT_EQ (value, 0);
    EXPECT_EQ (last.resultText, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    resolver.folder.deleteRecursively();
}
