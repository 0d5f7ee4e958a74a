#pragma once

#include "core/AppServices.h"

#include <mutex>
#include <vector>

namespace CorvantixTest
{
/** Application services for a test: a profile folder of the test's choice
    and a log that keeps its lines. Installed for the object's lifetime. */
class ScopedAppServices final : public Corvantix::AppServices
{
public:
    explicit ScopedAppServices (juce::File profile = {})
        : previous (&Corvantix::GetAppServices()), profileFolder (std::move (profile))
    {
        Corvantix::SetAppServices (this);
    }
    // The services installed before come back, so later tests in the same
    // process log where they expect to.
    ~ScopedAppServices() override { Corvantix::SetAppServices (previous); }

    ScopedAppServices (const ScopedAppServices&) = delete;
    ScopedAppServices& operator= (const ScopedAppServices&) = delete;

    void LogAppend (const juce::String& text, bool) override { add (text); }
    void LogAddLine (const juce::String& text, bool) override { add (text); }
    void LogClear() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        lines.clear();
    }
    juce::File GetProfileFolder() const override { return profileFolder; }
    juce::String Translate (const juce::String& english) const override { return english; }

    std::vector<juce::String> Lines() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lines;
    }

private:
    Corvantix::AppServices* previous;
    void add (const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard (lock);
        lines.push_back (text);
    }

    juce::File profileFolder;
    mutable std::mutex lock;
    std::vector<juce::String> lines;
};
}
