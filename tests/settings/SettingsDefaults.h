#pragma once

#include "settings/RunningTimeCounter.h"
#include "settings/SettingsHookContext.h"
#include "settings/SettingsHookHost.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsStruct.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>

namespace CorvantixTest
{
/** The owner of a settings record the key hooks need, with nothing behind it:
    no profile, no recent files, no kinematics kinds. */
class NoSettingsHost : public SettingsHookHost
{
public:
    juce::Time GetStartTime() const override { return {}; }
    RunningTimeCounter& GetRunningTime() override { return counter; }
    juce::File GetProfileFolder() const override { return {}; }
    juce::StringArray GetRecentFiles() const override { return {}; }
    void SetRecentFiles (const juce::StringArray&) override {}
    void SetUIFontName (const juce::String&) override {}
    KinematicsSettings* GetKinematicsSettings() const noexcept override { return nullptr; }
    void LogAppend (const juce::String&, bool) override {}

private:
    RunningTimeCounter counter;
};

/** Fills record from a store holding the given keys (none: a fresh profile's
    settings), as the settings file is read. */
inline void ReadSettingsInto (SettingsStruct& record, const juce::StringPairArray& keys = {})
{
    std::memset (&record, 0, sizeof (SettingsStruct));
    juce::PropertySet store;
    for (const auto& key : keys.getAllKeys())
        store.setValue (key, keys[key]);
    NoSettingsHost host;
    SettingsHookContext ctx { host, juce::Time::getCurrentTime() };
    SettingsKeys::ReadAll (record, SettingsReader (store), ctx);
}

/** A settings record read from a store holding the given keys (none: a fresh profile's). */
inline std::unique_ptr<SettingsStruct> SettingsFrom (const juce::StringPairArray& keys = {})
{
    auto record = std::make_unique<SettingsStruct>();
    ReadSettingsInto (*record, keys);
    return record;
}
}
