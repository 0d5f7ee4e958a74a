// Test entry point: GoogleTest with a fixed C locale at start, whatever the
// environment says, so that tests that switch locales do so on purpose.
#include <clocale>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    std::setlocale (LC_ALL, "C");
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
