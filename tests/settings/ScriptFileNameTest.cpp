// Script names of the profile: a plain name in its Scripts folder or none.
#include "settings/ScriptFileName.h"

#include <gtest/gtest.h>

// The three calls must agree on a non-empty name: an empty Problem goes with IsAllowed and a path
// under Scripts, any other with refusal and a default juce::File. Joined unchecked, x/../../y
// would end at /profiles/Mill/y, outside the Scripts folder.
TEST (ScriptFileName, OnlyPlainNamesInsideTheScriptsFolderAreAllowed)
{
    const juce::File profile ("/profiles/Mill");
    for (const char* allowed : { "OnStart.gcode", "Begin.nc", "my start", "v1.2.gcode" })
    {
        SCOPED_TRACE (allowed);
        EXPECT_TRUE (ScriptFileName::Problem (allowed).isEmpty());
        EXPECT_TRUE (ScriptFileName::IsAllowed (allowed));
        EXPECT_EQ (ScriptFileName::Resolve (profile, allowed).getFullPathName(), "/profiles/Mill/Scripts/" + juce::String (allowed));
    }
    for (const char* refused : { "Sub/Start.nc", "..", "../Settings.settings", "x/../../y", "/etc/passwd", "a\\b.gcode",
                                 "C:start.gcode", "~/start.gcode", "..gcode" })
    {
        SCOPED_TRACE (refused);
        EXPECT_TRUE (ScriptFileName::Problem (refused).isNotEmpty());
        EXPECT_FALSE (ScriptFileName::IsAllowed (refused));
        EXPECT_EQ (ScriptFileName::Resolve (profile, refused), juce::File());
    }
    // No name: no script, and no file.
    EXPECT_TRUE (ScriptFileName::IsAllowed (""));
    // IsAllowed is true here although no file results, so a caller must also compare what Resolve
    // gives with juce::File().
    EXPECT_EQ (ScriptFileName::Resolve (profile, ""), juce::File());
}
