// Every committed input of the STL and profile-archive fuzz targets
// (tools/fuzz, corpora under tests/data/fuzz/<target>), as CI runs them under
// the sanitizers: a fault once found stays covered by its file.
#include "FileFuzzTargets.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "support/FuzzCorpus.h"

TEST (FileFuzzCorpus, EveryInputOfEveryTargetRunsThroughIt)
{
    int count = 0;
    const CorvantixFuzz::Target* targets = CorvantixFuzz::GetFileTargets (count);
    CorvantixTest::ReplayFuzzCorpora (targets, count);
}
