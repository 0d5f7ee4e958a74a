/*
 * Raises each fatal signal in a gtest child process with the handler installed, and checks that
 * the report reaches stderr and that the process still dies of that signal; the report writer is
 * also run directly on a file.
 */
#include "core/CrashHandler.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void crashWith (int signal)
{
    // Left alive on purpose: the process ends inside the handler.
    auto* handler = new Corvantix::CrashHandler();
    handler->Install();
    std::raise (signal);
    // Reached only if the signal did not end the process; exit code 0 then fails the
    // KilledBySignal check.
    std::_Exit (0);
}
}

TEST (CrashHandler, FatalSignalsWriteTheReportAndEndTheProcess)
{
    // The flag is global to the test program, so the old style is kept and put back after the
    // loop.
    const std::string style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (const int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
    {
        SCOPED_TRACE (signal);
        EXPECT_EXIT (crashWith (signal), ::testing::KilledBySignal (signal),
                     "Crash: signal " + std::to_string (signal) + "\n.*");
    }
    GTEST_FLAG_SET (death_test_style, style);
}

TEST (CrashReport, WritesSignalAndFrames)
{
    juce::TemporaryFile temp;
    FILE* f = std::fopen (temp.getFile().getFullPathName().toRawUTF8(), "w");
    ASSERT_NE (f, nullptr);
    Corvantix::CrashHandler::WriteReport (fileno (f), 11);
    std::fclose (f);
    juce::StringArray lines;
    temp.getFile().readLines (lines);
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "Crash: signal 11");
}
