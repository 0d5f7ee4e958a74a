// The STL reader against admesh: binary files admesh wrote (from Debian's
// example solid and a generated sphere) read facet by facet as admesh's own
// ASCII rendering of them says (tools/stl/make_stl_fixtures.sh), the damaged
// files refused with the value that is missing, and the model folder's
// containment of part files.
#include "support/TempFolder.h"
#include "view3d/geometry/StlReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>
#include "support/TestPaths.h"

namespace
{
juce::File stlData (const char* name)
{
    return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("view3d/stl").getChildFile (name);
}

/** The facets of admesh's ASCII rendering, in order. */
std::vector<MeshTriangle> readReference (const juce::File& file)
{
    std::vector<MeshTriangle> out;
    std::ifstream in (file.getFullPathName().toStdString());
    std::string word;
    int corner = 0;
    // Reading goes word by word, so facet, loop and solid lines are passed over without being
    // parsed. Each "normal" opens a facet and the next three "vertex" words fill its corners; the
    // limit of 3 keeps a surplus vertex from writing past the array. A file that cannot be opened
    // gives an empty list, which the caller's facet count catches.
    while (in >> word)
    {
        if (word == "normal")
        {
            out.emplace_back();
            in >> out.back().normal.x >> out.back().normal.y >> out.back().normal.z;
            corner = 0;
        }
        else if (word == "vertex" && ! out.empty() && corner < 3)
        {
            auto& c = out.back().corner[corner++];
            in >> c.x >> c.y >> c.z;
        }
    }
    return out;
}

void expectNear (const VECTOR& a, const VECTOR& b, const std::string& what)
{
    // The tolerance is relative above 1 and absolute below it: 2e-4 for a coordinate of 200, but
    // 1e-6 for 0.5. Floats and their printed decimals hold a limited number of digits, so a fixed
    // tolerance would be too strict for large coordinates.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (a[k], b[k], 1e-6 * std::max (1.0, std::abs (b[k]))) << what << " axis " << k;
}
} // namespace

TEST (StlReader, ReadsWhatAdmeshWrote)
{
    struct Case
    {
        const char* name;
        size_t facets;
    };
    // The counts are written out so that a reader and a reference that both came up short could
    // not agree with each other. A block has 6 faces of 2 triangles, hence 12.
    const Case cases[] = { { "block.stl", 12 }, { "block-moved.stl", 12 }, { "two-blocks.stl", 24 }, { "sphere.stl", 320 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<MeshTriangle> triangles;
        const auto result = ReadStlFile (stlData (c.name).getFullPathName(), triangles);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto reference = readReference (stlData (c.name).getSiblingFile (juce::String (c.name) + ".txt"));
        ASSERT_EQ (reference.size(), c.facets);
        // Both sizes are asserted before the loop, which indexes the two lists together.
        ASSERT_EQ (triangles.size(), c.facets);
        for (size_t i = 0; i < triangles.size(); ++i)
        {
            expectNear (triangles[i].normal, reference[i].normal, "normal of facet " + std::to_string (i));
            for (int k = 0; k < 3; ++k)
                expectNear (triangles[i].corner[k], reference[i].corner[k], "facet " + std::to_string (i));
        }
    }
}

TEST (StlReader, DamagedFilesAreRefusedWithTheMissingValue)
{
    struct Case
    {
        const char* name;
        const char* message;
        size_t triangles;
    };
    // The last number is what stays in the list after the failure. A facet enters the list before
    // its values are read, so a cut facet is counted too. The file with trailing bytes leaves 0,
    // because its size is compared with the count before any facet is read.
    const Case cases[] = {
        { "bad-short-header.stl", "Input file is not a valid STL file", 0 },
        { "bad-short-count.stl", "Input file is not a valid STL file (missing number of facets)", 0 },
        { "bad-cut-facet.stl", "Input file is not a valid STL file (missing vertex z-coordinate)", 2 },
        { "bad-no-attribute.stl", "Input file is not a valid STL file (missing attribute byte count)", 1 },
        { "bad-trailing.stl", "Input file is not a valid STL file (facet count does not match the file size)", 0 },
        { "missing.stl", "Input file is not a valid", 0 },
    };
    for (const auto& c : cases)
    {
        std::vector<MeshTriangle> triangles;
        const auto result = ReadStlFile (stlData (c.name).getFullPathName(), triangles);
        EXPECT_TRUE (result.failed()) << c.name;
        // The whole text is compared, so the shorter message for the file that is not there has to
        // stay as it is.
        EXPECT_EQ (result.getErrorMessage(), c.message) << c.name;
        EXPECT_EQ (triangles.size(), c.triangles) << c.name;
    }
    // The ASCII form: its bytes 80 to 83 spell a count far beyond the file.
    std::vector<MeshTriangle> triangles;
    const auto ascii = ReadStlFile (stlData ("bad-ascii.stl").getFullPathName(), triangles);
    ASSERT_TRUE (ascii.failed());
    // Only the start of the message is fixed, as the value that runs out depends on the length of
    // the text. Four spaces in the count's place, for example, would read as 0x20202020, more than
    // 538 million facets.
    EXPECT_TRUE (ascii.getErrorMessage().startsWith ("Input file is not a valid STL file (missing ")) << ascii.getErrorMessage();

    // The failed read may have left facets behind, and the check for an empty list needs a clean
    // start.
    triangles.clear();
    EXPECT_TRUE (ReadStlFile (stlData ("empty.stl").getFullPathName(), triangles).wasOk());
    EXPECT_TRUE (triangles.empty());
}

TEST (StlReader, OnlyRegularFilesInsideTheModelFolder)
{
    CorvantixTest::TempFolder temp;
    // The model folder lies one level down, so that "../outside.stl" names a file that exists and
    // is refused for its place.
    const auto folder = temp.Folder().getChildFile ("3dObj");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (stlData ("block.stl").copyFileTo (folder.getChildFile ("part.stl")));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (stlData ("block.stl").copyFileTo (folder.getChildFile ("sub/inner.stl")));
    // A valid STL file, so nothing about its content could explain a refusal.
    ASSERT_TRUE (stlData ("block.stl").copyFileTo (temp.Folder().getChildFile ("outside.stl")));
    ASSERT_EQ (::symlink (temp.Folder().getChildFile ("outside.stl").getFullPathName().toRawUTF8(),
                          folder.getChildFile ("link-out.stl").getFullPathName().toRawUTF8()), 0);
    // The target is relative and resolves from the link's own folder, so this link stays inside.
    ASSERT_EQ (::symlink ("part.stl", folder.getChildFile ("link-in.stl").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.stl").getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        { "part.stl", true },   { "sub/inner.stl", true },     { "link-in.stl", true },
        { "../outside.stl", false }, { "sub/../../outside.stl", false }, { "link-out.stl", false },
        { "/etc/hostname", false }, { "", false }, { "nothing.stl", false },
    };
    // The resolved file is used only where success is expected. Reading it then shows that the
    // path, or the link, really leads to the block with its 12 facets.
    for (const auto& c : cases)
    {
        juce::File file;
        const auto result = ResolveModelFile (folder, c.name, file);
        EXPECT_EQ (result.wasOk(), c.ok) << c.name << ": " << result.getErrorMessage();
        if (c.ok)
        {
            std::vector<MeshTriangle> triangles;
            EXPECT_TRUE (ReadStlFile (file.getFullPathName(), triangles).wasOk()) << c.name;
            EXPECT_EQ (triangles.size(), 12u);
        }
    }
    // A FIFO inside the folder is no part file: refused without waiting for a writer.
    juce::File fifo;
    // The path check accepts the FIFO, since it exists inside the folder; turning it away is left
    // to ReadStlFile. An ordinary blocking open for reading would wait for a writer, and this test
    // would hang instead of failing.
    ASSERT_TRUE (ResolveModelFile (folder, "fifo.stl", fifo).wasOk());
    std::vector<MeshTriangle> triangles;
    const auto result = ReadStlFile (fifo.getFullPathName(), triangles);
    EXPECT_EQ (result.getErrorMessage(), "Input file is not a regular file");
}

TEST (StlReader, LargeFilesReadWholeAndCutAcrossTheirReads)
{
    // More facets than one read takes, every value its own, so that a facet
    // lost, doubled or shifted at the seam between two reads shows.
    constexpr uint32_t facets = 2 * 4096 + 5;
    // Sixteenths keep the 12 values of a facet apart from each other and from those of the next
    // facet. The largest, 8196 + 11/16, still fits a float exactly, which is why the checks below
    // can ask for equality.
    auto value = [] (uint32_t facet, int v) { return (float) facet + (float) v / 16.0f; };
    std::string bytes (84, '\0');
    // The count is stored low byte first: 8197 is 0x2005, giving the bytes 05 20 00 00.
    for (int k = 0; k < 4; ++k)
        bytes[80 + k] = (char) ((facets >> (8 * k)) & 0xff);
    for (uint32_t f = 0; f < facets; ++f)
    {
        // Twelve floats of 4 bytes and the 2 attribute bytes make the 50 bytes of a facet. The
        // floats are copied in the machine's own byte order, so the data is right on a
        // little-endian machine.
        for (int v = 0; v < 12; ++v)
        {
            const float x = value (f, v);
            bytes.append (reinterpret_cast<const char*> (&x), 4);
        }
        // The length is given, and the bytes are not zero, so a reader that took them for part of
        // a coordinate would get a wrong value.
        bytes.append ("\x01\x02", 2);
    }
    struct Case
    {
        size_t length;
        const char* message; // null: read whole
        size_t triangles;
    };
    // The second length ends exactly after 4096 facets, so the next one is entered with no values:
    // 4097. The third has 20 bytes more than 4097 facets, which cover the normal (12) and the
    // first corner's x and y (8), so z is missing. The last lacks only the final attribute bytes,
    // and all facets are in the list.
    const Case cases[] = {
        { bytes.size(), nullptr, facets },
        { 84 + 50 * 4096, "Input file is not a valid STL file (missing normal x-coordinate)", 4097 },
        { 84 + 50 * 4097 + 20, "Input file is not a valid STL file (missing vertex z-coordinate)", 4098 },
        { bytes.size() - 2, "Input file is not a valid STL file (missing attribute byte count)", facets },
    };
    CorvantixTest::TempFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto file = temp.File ("large.stl");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), c.length));
        std::vector<MeshTriangle> triangles;
        const auto result = ReadStlFile (file.getFullPathName(), triangles);
        EXPECT_EQ (result.wasOk(), c.message == nullptr) << result.getErrorMessage();
        EXPECT_EQ (result.getErrorMessage(), c.message != nullptr ? c.message : "");
        ASSERT_EQ (triangles.size(), c.triangles);
        // Whole division drops the cut facet, whose values are not all there: (50 * 4097 + 20) /
        // 50 = 4097 facets to compare out of 4098 in the list.
        const uint32_t complete = c.message == nullptr ? facets : (uint32_t) ((c.length - 84) / 50);
        for (uint32_t f = 0; f < complete && f < c.triangles; ++f)
        {
            const auto& t = triangles[f];
            // The values at both ends of the normal and of the corners are compared, so a shift
            // inside a facet shows as well as one between facets.
            ASSERT_EQ (t.normal.x, value (f, 0)) << f;
            ASSERT_EQ (t.normal.z, value (f, 2)) << f;
            ASSERT_EQ (t.corner[0].x, value (f, 3)) << f;
            ASSERT_EQ (t.corner[2].z, value (f, 11)) << f;
        }
    }
}
