#pragma once

#include "support/RecordingAppServices.h"
#include "support/TempFolder.h"
#include "text/LanguageCls.h"

#include <gtest/gtest.h>

#include <string>

namespace CorvantixTest
{
/** A language owner whose language folder is a fresh temporary folder, with
    the log recorded. */
class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        langFolder = temp.File ("Lang");
        ASSERT_TRUE (langFolder.createDirectory().wasOk());
        language.SetLanguageFolder (langFolder);
    }

    /** Writes the bytes as they are (no line-end conversion). */
    juce::File WriteFile (const juce::String& name, const std::string& bytes) const
    {
        const auto file = langFolder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    /** A small German file used by several tests. */
    void WriteGerman() const
    {
        WriteFile ("de.txt", "(name,Deutsch)\nOK=Gut\nCancel=Abbrechen\nWnd/Work=Werkst\xc3\xbc" "ck\n");
    }

    TempFolder temp;
    RecordingAppServices services;
    LanguageCls language;
    juce::File langFolder;
};
}
