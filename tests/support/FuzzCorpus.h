#pragma once

// Replays the committed corpora of fuzz targets (tools/fuzz): every file of
// tests/data/fuzz/<target> through its target, as CI runs them under the
// sanitizers, so that a fault once found stays covered by its file.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "support/TestPaths.h"

namespace CorvantixTest
{

/** Runs every corpus file of each of the count targets (each with a name and
    a run function answering 0). */
template <typename Target>
void ReplayFuzzCorpora (const Target* targets, int count)
{
    ASSERT_GT (count, 0);
    const juce::File root = juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("fuzz");
    for (int i = 0; i < count; ++i)
    {
        const juce::File folder = root.getChildFile (targets[i].name);
        juce::Array<juce::File> files = folder.findChildFiles (juce::File::findFiles, false);
        files.sort();
        // Each target has seeds of real files: a missing folder is a mistake.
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

} // namespace CorvantixTest
