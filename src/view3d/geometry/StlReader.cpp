#include "view3d/geometry/StlReader.h"
#include "core/TextEncoding.h"

#include "core/FileUtils.h"
#include "core/HugePageMemory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
const char* const notValid = "Input file is not a valid STL file";
constexpr size_t headerBytes = 84;
constexpr size_t facetBytes = 50;
/** Facets read with one call: 200 KB, reused for the whole file. */
constexpr size_t facetsPerRead = 4096;

juce::Result fail (const char* what)
{
    return juce::Result::fail (juce::String (notValid) + (what != nullptr ? juce::String (" (") + what + ")" : ""));
}

float readFloat (const unsigned char* p) noexcept
{
    uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    float f;
    std::memcpy (&f, &bits, 4);
    return f;
}

/** Value v of a facet: 0 to 2 the normal, then the corners, x, y, z each. */
double& facetValue (MeshTriangle& t, int v) noexcept
{
    VECTOR& target = v < 3 ? t.normal : t.corner[(v - 3) / 3];
    return v % 3 == 0 ? target.x : v % 3 == 1 ? target.y : target.z;
}

void readFacet (const unsigned char* p, MeshTriangle& t) noexcept
{
    t.normal.Set (readFloat (p), readFloat (p + 4), readFloat (p + 8));
    for (int k = 0; k < 3; ++k)
        t.corner[k].Set (readFloat (p + 12 + 12 * k), readFloat (p + 16 + 12 * k), readFloat (p + 20 + 12 * k));
}

/** The facet that the end of the file cuts short (bytes < 50): appended
    with the values it holds, and refused with the first value missing. */
juce::Result readCutFacet (const unsigned char* p, size_t bytes, std::vector<MeshTriangle>& triangles)
{
    static const char* const missing[] = { "missing normal x-coordinate", "missing normal y-coordinate",
                                           "missing normal z-coordinate", "missing vertex x-coordinate",
                                           "missing vertex y-coordinate", "missing vertex z-coordinate" };
    triangles.emplace_back();
    auto& t = triangles.back();
    for (int v = 0; v < 12; ++v)
    {
        if (4 * (size_t) v + 4 > bytes)
            return fail (missing[v < 3 ? v : 3 + (v % 3)]);
        facetValue (t, v) = readFloat (p + 4 * v);
    }
    return fail ("missing attribute byte count");
}

struct FileCloser
{
    void operator() (FILE* f) const noexcept { std::fclose (f); }
};
} // namespace

juce::Result ReadStlFile (const juce::String& path, std::vector<MeshTriangle>& triangles)
{
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
        return juce::Result::fail ("Input file is not a valid");
    if (! S_ISREG (info.st_mode))
        return juce::Result::fail ("Input file is not a regular file");
    std::unique_ptr<FILE, FileCloser> file (Corvantix::FOpenUtf8 (path, "rb"));
    if (file == nullptr)
        return juce::Result::fail ("Input file is not a valid");
    // The file that was opened decides (the name may lead elsewhere by now).
    if (::fstat (::fileno (file.get()), &info) != 0 || ! S_ISREG (info.st_mode))
        return juce::Result::fail ("Input file is not a regular file");

    unsigned char header[headerBytes];
    const size_t got = std::fread (header, 1, sizeof (header), file.get());
    if (got < 80)
        return fail (nullptr);
    if (got < headerBytes)
        return fail ("missing number of facets");
    const uint32_t count = (uint32_t) header[80] | ((uint32_t) header[81] << 8) | ((uint32_t) header[82] << 16)
                           | ((uint32_t) header[83] << 24);
    const uint64_t size = (uint64_t) info.st_size;
    if (size > headerBytes + facetBytes * (uint64_t) count)
        return fail ("facet count does not match the file size");
    if (count == 0)
        return juce::Result::ok();

    // The count is checked against the size, so the facets the file holds
    // are reserved at once (and no more: a count beyond the file costs
    // nothing), and their pages are made present in one go.
    const uint64_t whole = std::min<uint64_t> (count, (size - headerBytes) / facetBytes);
    const size_t first = triangles.size();
    triangles.reserve (first + (size_t) whole + (whole < count ? 1 : 0));
    HugePageMemory::PrepareForWriting (triangles.data() + first, (triangles.capacity() - first) * sizeof (MeshTriangle));

    std::unique_ptr<unsigned char[]> buffer (new unsigned char[facetsPerRead * facetBytes]);
    for (uint64_t done = 0; done < whole;)
    {
        const size_t wanted = (size_t) std::min<uint64_t> (facetsPerRead, whole - done);
        const size_t bytes = std::fread (buffer.get(), 1, wanted * facetBytes, file.get());
        const size_t facets = bytes / facetBytes;
        for (size_t i = 0; i < facets; ++i)
        {
            triangles.emplace_back();
            readFacet (buffer.get() + i * facetBytes, triangles.back());
        }
        if (facets < wanted) // the file became shorter while it was read
            return readCutFacet (buffer.get() + facets * facetBytes, bytes - facets * facetBytes, triangles);
        done += facets;
    }
    if (whole == count)
        return juce::Result::ok();
    const size_t rest = std::fread (buffer.get(), 1, facetBytes - 1, file.get());
    return readCutFacet (buffer.get(), rest, triangles);
}

juce::Result ResolveModelFile (const juce::File& folder, const juce::String& name, juce::File& file)
{
    if (name.isEmpty())
        return juce::Result::fail ("The part names no file");
    if (juce::File::isAbsolutePath (name) || name.startsWithChar ('~'))
        return juce::Result::fail ("The part file must lie in the model folder: " + name);
    const auto candidate = folder.getChildFile (name);
    char* base = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);
    char* real = ::realpath (candidate.getFullPathName().toRawUTF8(), nullptr);
    const juce::String basePath = base != nullptr ? Corvantix::ExternalUtf8ToJuceString (base) : juce::String();
    const juce::String realPath = real != nullptr ? Corvantix::ExternalUtf8ToJuceString (real) : juce::String();
    std::free (base);
    std::free (real);
    if (basePath.isEmpty() || realPath.isEmpty())
        return juce::Result::fail ("The part file does not exist: " + name);
    if (! realPath.startsWith (basePath + "/"))
        return juce::Result::fail ("The part file must lie in the model folder: " + name);
    file = juce::File (realPath);
    return juce::Result::ok();
}
