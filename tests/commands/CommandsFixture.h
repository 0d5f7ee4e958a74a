#pragma once

#include "FakeCommandHost.h"

#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace CorvantixTest
{

/** Application services that translate from a small table, installed for the
    object's lifetime. */
class ScopedTranslation : public Corvantix::AppServices
{
public:
    explicit ScopedTranslation (std::map<juce::String, juce::String> table) : texts (std::move (table))
    {
        Corvantix::SetAppServices (this);
    }
    ~ScopedTranslation() override { Corvantix::SetAppServices (nullptr); }

    void LogAppend (const juce::String&, bool) override {}
    void LogAddLine (const juce::String&, bool) override {}
    void LogClear() override {}
    juce::File GetProfileFolder() const override { return {}; }
    juce::String Translate (const juce::String& english) const override
    {
        const auto it = texts.find (english);
        return it != texts.end() ? it->second : english;
    }

private:
    std::map<juce::String, juce::String> texts;
};

/** A command table over a fake host whose profile folder is a fresh folder. */
class CommandsTest : public ::testing::Test
{
protected:
    CommandsTest() { host.profileFolder = profile.Folder(); }

    /** Builds the table (reading or writing the profile's Keys.txt). */
    CommandsCls& Build()
    {
        commands = std::make_unique<CommandsCls> (host, host);
        commands->InitCommands();
        return *commands;
    }

    void WriteKeys (const juce::String& text) { ASSERT_TRUE (profile.File ("Keys.txt").replaceWithText (text)); }

    CommandInfo& Record (CommandID id)
    {
        auto* r = commands->GetCommand (id);
        EXPECT_NE (r, nullptr) << id;
        return *r;
    }

    TempFolder profile;
    FakeCommandHost host;
    std::unique_ptr<CommandsCls> commands;
};

} // namespace CorvantixTest
