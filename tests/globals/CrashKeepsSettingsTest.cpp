#include "SettingsTestSupport.h"

#include "core/CrashHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void crashWhileRunning (MyGlobalsCls& globals, SettingsStruct& record)
{
    // A running object with changed settings: a crash handler that shut down
    // or saved would write them now.
    globals.initialised.store (true);
    record.uiRefreshRate = 999;
    auto* handler = new Corvantix::CrashHandler(); // left alive: the process ends in it
    handler->Install();
    std::raise (SIGSEGV);
    std::_Exit (0);
}
}

TEST (CrashHandler, CrashedProcessLeavesTheLastGoodSettingsFile)
{
    // The child is a fork of this state, so it crashes with this very profile.
    const std::string style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "fast");
    CorvantixTest::SettingsFixture fx;
    fx.globals->ReadSettings();
    ASSERT_TRUE (fx.globals->SaveSettingsTo (fx.settingsFile()));
    const juce::String lastGood = fx.settingsFile().loadFileAsString();

    EXPECT_EXIT (crashWhileRunning (*fx.globals, *fx.record), ::testing::KilledBySignal (SIGSEGV), "Crash: signal");
    EXPECT_EQ (fx.settingsFile().loadFileAsString(), lastGood);
    GTEST_FLAG_SET (death_test_style, style);
}
