// Every committed input of the text-command and C API fuzz targets
// (tools/fuzz, corpora under tests/data/fuzz/<target>), as CI runs them under
// the sanitizers: a fault once found stays covered by its file.
#include "CommandFuzzTargets.h"

#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "support/FuzzCorpus.h"

TEST (CommandFuzzCorpus, EveryInputOfEveryTargetRunsThroughIt)
{
    CorvantixTest::RecordingAppServices quietLog;
    CorvantixFuzz::CommandSession session;
    int count = 0;
    const CorvantixFuzz::Target* targets = CorvantixFuzz::GetCommandTargets (count);
    CorvantixTest::ReplayFuzzCorpora (targets, count);
    // The session answers: a target that reached no command table would find nothing.
    const std::string version = "version";
    CorvantixFuzz::FindCommandTarget ("pipe")->run (reinterpret_cast<const uint8_t*> (version.data()), version.size());
    EXPECT_NE (session.GetReplies().find ('\0'), std::string::npos);
    EXPECT_EQ (session.GetReplies().find ("<unknown>"), std::string::npos);
}
