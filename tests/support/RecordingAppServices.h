#pragma once

#include "core/AppServices.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <mutex>

namespace CorvantixTest
{
/** Application services that keep every log line and answer a profile folder
    chosen by the test (texts stay untranslated); installed for the object's
    lifetime, after which the services installed before are back. */
class RecordingAppServices final : public Corvantix::AppServices
{
public:
    explicit RecordingAppServices (const juce::File& profile = {})
        : profileFolder (profile), previous (&Corvantix::GetAppServices())
    {
        Corvantix::SetAppServices (this);
    }
    ~RecordingAppServices() override { Corvantix::SetAppServices (previous); }

    RecordingAppServices (const RecordingAppServices&) = delete;
    RecordingAppServices& operator= (const RecordingAppServices&) = delete;

    void LogAppend (const juce::String& text, bool) override { add (text); }
    void LogAddLine (const juce::String& text, bool) override { add (text); }
    void LogClear() override
    {
        const std::lock_guard<std::mutex> lock (linesLock);
        lines.clear();
    }
    juce::File GetProfileFolder() const override { return profileFolder; }
    juce::String Translate (const juce::String& english) const override { return english; }

    juce::StringArray GetLines() const
    {
        const std::lock_guard<std::mutex> lock (linesLock);
        return lines;
    }

    /** The log lines that contain every one of the parts. */
    juce::StringArray LinesWith (std::initializer_list<const char*> parts) const
    {
        juce::StringArray found;
        for (const auto& line : GetLines())
        {
            bool all = true;
            for (const char* part : parts)
                all = all && line.contains (part);
            if (all)
                found.add (line);
        }
        return found;
    }

    /** Number of kept lines that contain text. */
    int Count (const char* text) const { return LinesWith ({ text }).size(); }

    juce::File profileFolder;

private:
    void add (const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (linesLock);
        lines.add (text);
    }

    Corvantix::AppServices* previous;
    mutable std::mutex linesLock;
    juce::StringArray lines;
};
}
