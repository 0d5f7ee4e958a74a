#pragma once

#include "globals/MyGlobalsCls.h"
#include "shell/look/EmbeddedTypefaces.h"
#include "shell/look/MyLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace CorvantixTest
{
/** The settings record at its defaults (what reading an empty settings file gives). */
inline const SettingsStruct& DefaultSettingsRecord()
{
    static const auto defaults = []
    {
        auto record = std::make_unique<SettingsStruct>();
        *record = SettingsStruct {};
        auto* previous = MyGlobals.settingsRecord;
        MyGlobals.settingsRecord = record.get();
        MyGlobals.ReadSettings();
        MyGlobals.settingsRecord = previous;
        return record;
    }();
    return *defaults;
}

/** A test with the program's look installed as the default look and feel, the
    settings at their defaults, the colour table filled from them and the
    user-interface typeface set to the built-in face, so that renderings are
    the same on every machine. Settings, typeface name and look are restored
    afterwards. Components a test makes must be gone before it ends. */
class LookFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedSettings = std::make_unique<SettingsStruct> (MySettings);
        savedFontName = MyGlobals.GetUIFontName();
        MySettings = DefaultSettingsRecord();
        MyGlobals.SetUIFontName (EmbeddedTypefaces::UiFamilyName());
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        ApplyLookAndFeelColours();
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        MySettings = *savedSettings;
        MyGlobals.SetUIFontName (savedFontName);
        juce::Typeface::clearTypefaceCache();
    }

    MyLookAndFeel look;

private:
    std::unique_ptr<SettingsStruct> savedSettings;
    juce::String savedFontName;
};
}
