/*
 * Walks the central directory of a zip file and tests the stored names as raw bytes. Check asks
 * findDirectory for the directory's start and entry count, loads everything from there to the end
 * of the file into memory, and steps from entry to entry until a name fails, the count is reached
 * or an entry would run past the loaded bytes. Both functions move the stream's read position and
 * do not restore it, so a caller that goes on reading has to set it again.
 */
#include "handlers/profile/ArchiveEntryNames.h"

#include "core/TextEncoding.h"

#include <cstdint>

namespace
{
constexpr std::uint32_t endRecordSignature = 0x06054b50;
constexpr std::uint32_t directorySignature = 0x02014b50;
constexpr int endRecordSize = 22;
constexpr int directoryEntrySize = 46;
constexpr juce::int64 searchedBytes = 1048576;

std::uint32_t little32 (const char* p)
{
    // Bytes go through unsigned char, since a plain char of 0x80 or more may be negative and would
    // fill the upper bits when widened.
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16) | ((std::uint32_t) b[3] << 24);
}

std::uint32_t little16 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8);
}

/** Where the directory starts and how many entries it has; -1 when there is no end record. */
juce::int64 findDirectory (juce::InputStream& in, int& entries)
{
    const auto total = in.getTotalLength();
    auto pos = total;
    const auto lowest = juce::jmax ((juce::int64) 0, pos - searchedBytes);
    char buffer[32] = {};
    while (pos > lowest)
    {
        // Windows of 22 bytes from the end, each with the first 4 bytes of
        // the one after it, so that a signature across two windows is found.
        pos = juce::jmax ((juce::int64) 0, pos - endRecordSize);
        if (! in.setPosition (pos))
            return -1;
        std::memcpy (buffer + endRecordSize, buffer, 4);
        if (in.read (buffer, endRecordSize) != endRecordSize)
            return -1;
        for (int i = 0; i < endRecordSize; ++i)
        {
            if (little32 (buffer + i) != endRecordSignature)
                continue;
            char record[endRecordSize] = {};
            in.setPosition (pos + i);
            in.read (record, endRecordSize);
            entries = (int) little16 (record + 10);
            auto offset = (juce::int64) little32 (record + 16);
            // The directory may begin four bytes before the stated offset: when the signature is
            // not at the offset but is at offset - 4, the earlier place is taken. Below 4 that
            // place would lie before the start of the file, so the offset stands as read.
            if (offset >= 4)
            {
                char signature[4] = {};
                in.setPosition (offset);
                if (in.read (signature, 4) != 4 || little32 (signature) != directorySignature)
                {
                    in.setPosition (offset - 4);
                    if (in.read (signature, 4) == 4 && little32 (signature) == directorySignature)
                        offset -= 4;
                }
            }
            return offset;
        }
    }
    return -1;
}
} // namespace

namespace ArchiveEntryNames
{
juce::String Check (juce::InputStream& in)
{
    int entries = 0;
    const auto start = findDirectory (in, entries);
    const auto total = in.getTotalLength();
    if (start < 0 || start >= total)
        return {};
    const auto size = (size_t) (total - start);
    juce::MemoryBlock directory;
    in.setPosition (start);
    if (in.readIntoMemoryBlock (directory, (ssize_t) size) != size)
        return {};

    const auto* data = static_cast<const char*> (directory.getData());
    size_t pos = 0;
    for (int i = 0; i < entries; ++i)
    {
        if (pos + directoryEntrySize > size)
            break;
        const char* entry = data + pos;
        const size_t nameLength = little16 (entry + 28);
        if (pos + directoryEntrySize + nameLength > size)
            break;
        const char* name = entry + directoryEntrySize;
        if (! Corvantix::IsWellFormedUtf8 (name, nameLength))
            return "entry " + juce::String (i + 1) + " (\"" + Corvantix::ExternalUtf8ToJuceString (name, nameLength)
                   + "\"): a name that is not valid UTF-8";
        // An entry is 46 fixed bytes, then the name, the extra field and the comment: with lengths
        // 8, 0 and 0 the next entry starts 54 bytes further on.
        pos += directoryEntrySize + nameLength + little16 (entry + 30) + little16 (entry + 32);
    }
    return {};
}
} // namespace ArchiveEntryNames
