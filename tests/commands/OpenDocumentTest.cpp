// Opening a file with the desktop's program: the opener is started directly
// with the file's URL as its one argument, so a folder name holding a command
// substitution or quotes reaches no shell and runs nothing.
#include "commands/GlobalCommandHost.h"
#include "globals/MyGlobalsCls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

TEST (OpenDocument, NoShellSeesThePath)
{
    CorvantixTest::TempFolder folder;
    // A stand-in for the desktop's opener on the PATH: it writes its arguments.
    const juce::File bin = folder.File ("bin");
    bin.createDirectory();
    const juce::File record = folder.File ("arguments.txt");
    const juce::File opener = bin.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                            + record.getFullPathName() + "'\n",
                            false, false, "\n");
    ASSERT_TRUE (opener.setExecutePermission (true));
    const char* previousPath = std::getenv ("PATH");
    const std::string path = previousPath != nullptr ? previousPath : "";
    setenv ("PATH", (bin.getFullPathName().toStdString() + ":" + path).c_str(), 1);

    const juce::File hostile = folder.File ("$(touch INJECTED) `touch TICKED` 'q\" ;touch SEMI");
    ASSERT_TRUE (hostile.createDirectory());
    const juce::File document = hostile.getChildFile ("notes.txt");
    document.replaceWithText ("x");

    {
        auto settings = std::make_unique<SettingsStruct>();
        std::memset (settings.get(), 0, sizeof (SettingsStruct));
        auto globals = std::make_unique<MyGlobalsCls>();
        globals->settingsRecord = settings.get();
        GlobalCommandHost host (*globals);
        ASSERT_TRUE (host.OpenDocument (document));
        for (int i = 0; i < 200 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (20);
    }
    setenv ("PATH", path.c_str(), 1);

    ASSERT_TRUE (record.existsAsFile());
    juce::StringArray arguments;
    record.readLines (arguments);
    arguments.removeEmptyStrings();
    ASSERT_EQ (arguments.size(), 1);
    EXPECT_EQ (juce::URL (arguments[0]).getLocalFile(), document);
    for (const char* marker : { "INJECTED", "TICKED", "SEMI" })
    {
        EXPECT_FALSE (folder.File (marker).exists()) << marker;
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (marker).exists()) << marker;
    }
}
