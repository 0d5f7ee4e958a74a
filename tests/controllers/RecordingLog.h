/*
 * Collects what the code under test logs so that a test can read it back. Both logging calls
 * append to one array behind a mutex, so worker threads may log while the test thread reads; a
 * line's flag is ignored and clearing keeps the lines.
 */
#pragma once

#include "core/AppServices.h"

#include <mutex>

namespace CorvantixTest
{

/** Application services that keep the log lines, installed for the scope. */
class RecordingLog : public Corvantix::AppServices
{
public:
    // The destructor installs null, not the previous services, so two of these must not overlap.
    RecordingLog() { Corvantix::SetAppServices (this); }
    ~RecordingLog() override { Corvantix::SetAppServices (nullptr); }

    void LogAppend (const juce::String& text, bool) override { add (text); }
    void LogAddLine (const juce::String& text, bool) override { add (text); }
    void LogClear() override {}
    juce::File GetProfileFolder() const override { return {}; }
    juce::String Translate (const juce::String& english) const override { return english; }

    // Copies under the lock, so the result stays stable while logging goes on.
    juce::StringArray Lines() const
    {
        const std::lock_guard<std::mutex> g (mutex);
        return lines;
    }

private:
    void add (const juce::String& text)
    {
        const std::lock_guard<std::mutex> g (mutex);
        lines.add (text);
    }

    mutable std::mutex mutex;
    juce::StringArray lines;
};

} // namespace CorvantixTest
