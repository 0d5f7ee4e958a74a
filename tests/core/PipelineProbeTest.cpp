/*
 * Checks that the probe function, declared here directly, returns 12.
 */
#include <gtest/gtest.h>
int corvantixPipelineProbe();
TEST (PipelineProbe, Works) { EXPECT_EQ (corvantixPipelineProbe(), 12); }
