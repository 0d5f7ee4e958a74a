// Every committed input of the importers' fuzz targets and of the shape
// steps' target (tools/fuzz, corpora under tests/data/fuzz/<target>), as CI
// runs them under the sanitizers: a fault once found stays covered by its file.
#include "ImportFuzzTargets.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "support/FuzzCorpus.h"

TEST (ImportFuzzCorpus, EveryInputOfEveryTargetRunsThroughIt)
{
    int count = 0;
    const CorvantixFuzz::Target* targets = CorvantixFuzz::GetImportTargets (count);
    CorvantixTest::ReplayFuzzCorpora (targets, count);
}

TEST (ImportFuzzCorpus, EmptyAndTinyInputsAreHarmless)
{
    int count = 0;
    const CorvantixFuzz::Target* targets = CorvantixFuzz::GetImportTargets (count);
    const uint8_t bytes[] = { 0xff, 0x00, '\n' };
    for (int i = 0; i < count; ++i)
        for (size_t n = 0; n <= sizeof (bytes); ++n)
            EXPECT_EQ (targets[i].run (n == 0 ? nullptr : bytes, n), 0) << targets[i].name << " " << n;
}
