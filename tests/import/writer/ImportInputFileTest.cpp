// Every importer that reads its whole file into memory refuses a file past
// the one size bound with the same words, and a missing file likewise. The
// large file is sparse: it takes no room on the disk.
#include "../ImportTestSupport.h"
#include "support/TempFolder.h"

#include "import/drill/NCDrill2GCode.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/hpgl/HPGL2GCode.h"
#include "import/writer/ImportLimits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace
{
// Opens the file empty and sets its length with ftruncate, writing no byte; the result is false
// when open, ftruncate or close fails.
bool makeSparse (const juce::File& file, juce::int64 size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool sized = ::ftruncate (fd, (off_t) size) == 0;
    // close comes first in the condition, so the descriptor is given back even when ftruncate
    // failed.
    return ::close (fd) == 0 && sized;
}
}

TEST (ImportInputFile, EveryImporterRefusesAMissingOrOversizedFileWithTheSameWords)
{
    CorvantixTest::TempFolder folder;
    const juce::File small = folder.File ("small.txt");
    small.replaceWithText ("IN;\n");
    juce::MemoryBlock data;
    // An empty string means the file was read. Its size is compared with the file's own and not
    // with the four characters of the text, because replaceWithText may write another line ending.
    EXPECT_EQ (ImportLimits::ReadInputFile (small, data), juce::String());
    EXPECT_EQ ((juce::int64) data.getSize(), small.getSize());

    const juce::File big = folder.File ("big.txt");
    // One byte past the bound is the closest size that has to be refused. If the file could not be
    // made, the checks below would meet a missing or short one, so the test stops here.
    ASSERT_TRUE (makeSparse (big, ImportLimits::maxFileBytes + 1));
    const juce::File missing = folder.File ("missing.txt");
    EXPECT_EQ (ImportLimits::ReadInputFile (big, data), "the file is larger than 512 MB");
    EXPECT_EQ (ImportLimits::ReadInputFile (missing, data), "the file cannot be read");

    using Import = std::function<ImportResult (const juce::File&)>;
    const std::pair<const char*, Import> importers[] = {
        { "Gerber", [] (const juce::File& f) {
              ImportJob job;
              return Gerber2GCode (ImportGerberData::FromSettings (*CorvantixTest::SettingsFrom(), f), ImportSettings {}).Convert (job);
          } },
        { "HPGL", [] (const juce::File& f) {
              ImportCADData d;
              d.File = f;
              ImportJob job;
              return HPGL2GCode (d, ImportSettings {}).Convert (job);
          } },
        { "drill", [] (const juce::File& f) {
              ImportNCDrillData d;
              d.File = f;
              ImportJob job;
              return NCDrill2GCode (d, ImportSettings {}).Read (job);
          } },
    };
    // Both files go through each importer, and each call makes its own job, so nothing a refused
    // file leaves there reaches the next call.
    for (const auto& [name, import] : importers)
    {
        SCOPED_TRACE (name);
        for (const auto& [file, says] : { std::pair { big, "the file is larger than 512 MB" },
                                          std::pair { missing, "the file cannot be read" } })
        {
            const ImportResult r = import (file);
            EXPECT_TRUE (r.IsFailed());
            EXPECT_EQ (r.message, says);
        }
    }
}
