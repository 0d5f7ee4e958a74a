#pragma once

#include <juce_core/juce_core.h>
#include "support/TestPaths.h"

namespace CorvantixTest
{
/** What a run of one of the built tools (gcode-sim) gave: whether it ended in
    time, its exit code and what it printed on the stream asked for. */
struct ToolRun
{
    bool finished = false;
    juce::uint32 exitCode = 0;
    juce::String output;
};

/** The built tool of that name in the build's bin folder. */
inline juce::File BuiltTool (const char* name)
{
    return juce::File (CORVANTIX_BINARY_DIR).getChildFile ("bin").getChildFile (name);
}

/** Runs a command (the tool first) and reads its standard output, or its
    error output when errors is set. A tool run takes well under a second: one
    that has not ended after a minute hangs and is ended. */
inline ToolRun RunTool (const juce::StringArray& command, bool errors)
{
    ToolRun r;
    juce::ChildProcess child;
    if (! child.start (command, errors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
        return r;
    r.output = child.readAllProcessOutput();
    r.finished = child.waitForProcessToFinish (60000);
    if (! r.finished)
        child.kill();
    r.exitCode = child.getExitCode();
    return r;
}
} // namespace CorvantixTest
