#include "FileFuzzTargets.h"

#include "handlers/profile/ProfileArchive.h"
#include "view3d/geometry/StlReader.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

namespace CorvantixFuzz
{

namespace
{
    int Stl (const uint8_t* data, size_t size)
    {
        // The reader takes a path: the input goes through a temporary file.
        juce::TemporaryFile temp (".stl");
        if (! temp.getFile().replaceWithData (data, size) && size > 0)
            return 0;
        std::vector<MeshTriangle> triangles;
        ReadStlFile (temp.getFile().getFullPathName(), triangles);
        return 0;
    }

    int Profile (const uint8_t* data, size_t size)
    {
        // The archive as a file, opened as the import opens one: a stored
        // name that is not valid UTF-8 refuses it before any string is made.
        const juce::TemporaryFile archive (".zip");
        if (! archive.getFile().replaceWithData (data, size))
            return 0;
        juce::String openError;
        const auto opened = ProfileArchive::Open (archive.getFile(), openError);
        if (opened == nullptr)
            return 0;
        juce::ZipFile& zip = *opened;

        // An empty profile of its own for every input, in the temporary folder.
        const juce::TemporaryFile folder ("profile");
        const juce::File profile = folder.getFile();
        if (! profile.createDirectory())
            return 0;

        // Small limits keep one input quick; the checks are the same.
        ProfileArchive::Limits limits;
        limits.maxEntries = 200;
        limits.maxUnpackedBytes = 1 << 20;
        const ProfileArchive::Inspection inspection
            = ProfileArchive::Inspect (zip, profile, profile.getChildFile (ProfileArchive::settingsName), limits);
        if (inspection.ok)
        {
            // The settings are refused, so the unpacked files are rolled back too.
            juce::String error;
            ProfileArchive::Extract (zip, inspection, profile, limits, [] { return false; }, error);
        }
        profile.deleteRecursively();
        return 0;
    }

    const Target targets[] = { { "stl", &Stl }, { "profile", &Profile } };
}

const Target* GetFileTargets (int& count) noexcept
{
    count = (int) (sizeof (targets) / sizeof (targets[0]));
    return targets;
}

const Target* FindFileTarget (const char* name) noexcept
{
    for (const auto& t : targets)
        if (std::strcmp (t.name, name) == 0)
            return &t;
    return nullptr;
}

} // namespace CorvantixFuzz
