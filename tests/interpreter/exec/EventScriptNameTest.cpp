// Event scripts are files of the profile's Scripts folder: a run refuses a
// start or end script named with a path, and names the setting it refused.
#include "RunFixture.h"

#include <gtest/gtest.h>

// Each name is tried first as the start script and then as the end script, with a fresh runner
// each time so that no message carries over.
TEST (EventScriptNames, ARunRefusesStartAndEndScriptsNamedWithAPath)
{
    // The four names cover a step to the parent folder, an absolute path, a subfolder and a
    // backslash.
    for (const char* name : { "../Settings.settings", "/etc/passwd", "Sub/Start.nc", "a\\b" })
    {
        SCOPED_TRACE (name);
        RunTest::Runner start;
        start.runner.GetOptions().EventScripts = true;
        start.runner.GetOptions().Settings.eventOnStart = name;
        // With the other script cleared, only the start name can be refused, so the message has to
        // name that setting.
        start.runner.GetOptions().Settings.eventOnEnd.clear();
        EXPECT_EQ (start.Machine ({ "G91 G0 X1", "M2" }), 1);
        EXPECT_NE (start.Message().find ("start script"), std::string::npos) << start.Message();
        EXPECT_TRUE (start.sink.records.empty()) << "nothing moves";

        RunTest::Runner end;
        end.runner.GetOptions().EventScripts = true;
        end.runner.GetOptions().Settings.eventOnStart.clear();
        end.runner.GetOptions().Settings.eventOnEnd = name;
        EXPECT_EQ (end.Machine ({ "G91 G0 X1", "M2" }), 1);
        EXPECT_NE (end.Message().find ("end script"), std::string::npos) << end.Message();
    }
}

// A plain name passes the check even though no such file exists: the run ends normally with -1 and
// its records still arrive.
TEST (EventScriptNames, APlainNameWithoutAFileLetsTheRunGoOn)
{
    RunTest::Runner r;
    r.runner.GetOptions().EventScripts = true;
    r.runner.GetOptions().Settings.eventOnStart = "NoSuchStart.gcode";
    r.runner.GetOptions().Settings.eventOnEnd = "NoSuchEnd.gcode";
    EXPECT_EQ (r.Machine ({ "G91 G0 X1", "M2" }), -1) << r.Message();
    EXPECT_FALSE (r.sink.records.empty());
}
