// Every committed input of the STL and profile-archive fuzz targets
// (tools/fuzz, corpora under tests/data/fuzz/<target>), as CI runs them under
// the sanitizers: a fault once found stays covered by its file.
#include "FileFuzzTargets.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "support/TestPaths.h"

TEST (FileFuzzCorpus, EveryInputOfEveryTargetRunsThroughIt)
{
    int count = 0;
    const CorvantixFuzz::Target* targets = CorvantixFuzz::GetFileTargets (count);
    ASSERT_GT (count, 0);
    const juce::File root = juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("fuzz");
    for (int i = 0; i < count; ++i)
    {
        const juce::File folder = root.getChildFile (targets[i].name);
        juce::Array<juce::File> files = folder.findChildFiles (juce::File::findFiles, false);
        files.sort();
        EXPECT_FALSE (files.isEmpty()) << folder.getFullPathName();
        for (const juce::File& f : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (f.loadFileAsData (bytes)) << f.getFullPathName();
            SCOPED_TRACE (f.getFullPathName().toStdString());
            EXPECT_EQ (targets[i].run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()), 0);
        }
    }
}
