// A host program that loads the library with dlopen, without starting the
// system, drives an instance running as its own process.
#include "RemoteFixture.h"
#include <cmath>
#include "support/TestPaths.h"

using namespace CorvantixTest;

TEST (ApiHostProgram, DrivesARunningInstanceThroughTheLoadedLibrary)
{
    ScopedRuntimeDir dir;
    HeadlessInstance instance (dir);
    ASSERT_TRUE (instance.IsReady());
    // The pipe answers before the simulator has connected and the first
    // refresh has derived the work position; until then it reads as NaN.
    // Wait for it, bounded.
    {
        RawClient client (instance.socketPath);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        auto known = [&client] {
            const auto block = client.Ask ("poswork");
            if (block.rfind ("X: ", 0) != 0)
                return false;
            char* rest = nullptr;
            const double x = std::strtod (block.c_str() + 3, &rest);
            return rest != block.c_str() + 3 && std::isfinite (x);
        };
        while (! known() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    const auto library = juce::File (CORVANTIX_BINARY_DIR).getChildFile ("lib").getChildFile ("libCorvantixLibRPi.so");
    const auto run = RunTool ({ BuiltTool ("corvantix-api-host").getFullPathName(), library.getFullPathName() }, false);
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0u) << run.output;

    juce::StringPairArray values;
    for (const auto& line : juce::StringArray::fromLines (run.output))
        if (line.contains ("="))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    EXPECT_EQ (values["missing"], "") << run.output;
    EXPECT_EQ (values["running"], "0") << "the host runs no application of its own";
    EXPECT_EQ (values["ver"], "20211115");
    EXPECT_EQ (values["version"], "Corvantix Vexo 21.11.15");
    EXPECT_EQ (values["runningExt"], "1");
    EXPECT_EQ (values["idle"], "1");
    EXPECT_EQ (values["position"], "1 0.000 0.000 0.000");
    EXPECT_EQ (values["setParam"], "1");
    EXPECT_EQ (values["getParam"], "4.250");
    EXPECT_EQ (values["open"], "1");
    EXPECT_EQ (values["loaded"], "1 lines=1");
    EXPECT_EQ (values["start"], "1");
    EXPECT_EQ (values["ended"], "1");
    EXPECT_EQ (values["end"], "1 3.000 4.000 -1.000");
    EXPECT_EQ (values["motorX"], "3.000");
    EXPECT_EQ (instance.Stop(), 0);
}
