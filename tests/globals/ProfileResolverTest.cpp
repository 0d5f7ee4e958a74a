#include "globals/MyGlobalsCls.h"
#include "globals/ProfileResolver.h"

#include <gtest/gtest.h>

namespace
{
struct ProfileFixture
{
    juce::TemporaryFile temp { "profile-test" };
    juce::File root = temp.getFile();
    juce::File program = root.getChildFile ("opt/corvantix");
    juce::File start = root.getChildFile ("home/op");
    juce::File profiles = program.getChildFile ("Profiles");

    ProfileFixture()
    {
        profiles.createDirectory();
        start.createDirectory();
    }
    ~ProfileFixture() { root.deleteRecursively(); }

    juce::String defaultFolder() const { return profiles.getFullPathName() + "/"; }
};
}

TEST (ProfileResolution, ChoosesByHostCommandLineDefaultMarkAndFallback)
{
    struct Case
    {
        const char* what;
        juce::String requested;
        juce::StringArray parameters;
        juce::StringArray defaultMarks;   // files "<name>.default" in Profiles
        juce::String folder;              // empty: the default Profiles folder
        juce::String name;
        bool refused;
    };

    const Case cases[] = {
        { "-p with a name", {}, { "-p", "Mill" }, {}, {}, "Mill", false },
        { "/P in capitals", {}, { "/P", "Mill" }, {}, {}, "Mill", false },
        { "profile word", {}, { "profile", "Lathe" }, {}, {}, "Lathe", false },
        { "other parameters first", {}, { "hide", "-x", "-p", "Mill" }, {}, {}, "Mill", false },
        { "-p last: no profile", {}, { "-p" }, { "Lathe" }, {}, "Lathe", false },
        { "a path starting with /p is not the switch", {}, { "/proj/a.nc", "Mill" }, {}, {}, "Default", false },
        { "/PROFILE is not the switch", {}, { "/PROFILE", "/home/u/profiles/Lathe" }, {}, {}, "Default", false },
        { "a name with a separator is refused", {}, { "-p", "/home/u/profiles/Lathe" }, {}, {}, "Default", true },
        { "a backslash is refused", {}, { "-p", "..\\Mill" }, {}, {}, "Default", true },
        { "'..' is refused", {}, { "-p", ".." }, {}, {}, "Default", true },
        { "settings file that does not exist", {}, { "Mill.settings" }, {}, {}, "Mill", false },
        { "semicolon ends the scan", {}, { ";comment", "-p", "Mill" }, {}, {}, "Default", false },
        { "one .default mark", {}, {}, { "Lathe" }, {}, "Lathe", false },
        { "two .default marks", {}, {}, { "Lathe", "Mill" }, {}, "Default", false },
        { "host name wins over the command line", "Mill", { "-p", "Other" }, {}, {}, "Mill", false },
        { "host path", "/home/u/profiles/Lathe", {}, {}, "/home/u/profiles/", "Lathe", false },
        { "host path with backslashes", "C:\\p\\Lathe", {}, {}, "C:\\p\\", "Lathe", false },
        { "host '..' is refused", "..", {}, {}, {}, "Default", true },
    };

    for (const auto& c : cases)
    {
        ProfileFixture fx;
        for (auto& mark : c.defaultMarks)
            fx.profiles.getChildFile (mark + ".default").replaceWithText ("");

        const auto choice = ProfileResolver::Resolve (c.requested, c.parameters, fx.program, fx.start);
        EXPECT_EQ (choice.profilesFolder, c.folder.isEmpty() ? fx.defaultFolder() : c.folder) << c.what;
        EXPECT_EQ (choice.profileName, c.name) << c.what;
        EXPECT_EQ (choice.refusal.isNotEmpty(), c.refused) << c.what;
    }
}

TEST (ProfileResolution, ExistingSettingsFileSelectsItsFolderName)
{
    ProfileFixture fx;
    const auto file = fx.start.getChildFile ("x/Mill/Settings.settings");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Settings/>");

    // Relative to the directory the program was started in, and absolute.
    for (const auto& parameter : { juce::String ("x/Mill/Settings.settings"), file.getFullPathName() })
    {
        const auto choice = ProfileResolver::Resolve ({}, { parameter }, fx.program, fx.start);
        EXPECT_EQ (choice.profilesFolder, fx.defaultFolder()) << parameter;
        EXPECT_EQ (choice.profileName, "Mill") << parameter;
        EXPECT_EQ (choice.requestedProfile, "Mill") << parameter;
    }
}

TEST (ProfileResolution, FolderMarksAreNotDefaultFiles)
{
    ProfileFixture fx;
    fx.profiles.getChildFile ("Lathe.default").createDirectory();
    fx.profiles.getChildFile ("Mill.DEFAULT").replaceWithText ("");  // the ending is compared as stored
    EXPECT_EQ (ProfileResolver::Resolve ({}, {}, fx.program, fx.start).profileName, "Default");
}

TEST (ProfileResolution, PreparingAddsMissingFoldersAndKeepsFiles)
{
    ProfileFixture fx;
    const auto profile = fx.profiles.getChildFile ("Deep/Mill");
    ProfileResolver::PrepareFolder (profile);
    for (auto* sub : { "Scripts", "UserGen", "UserCmd" })
        EXPECT_TRUE (profile.getChildFile (sub).isDirectory()) << sub;

    const auto other = fx.profiles.getChildFile ("Lathe");
    other.createDirectory();
    other.getChildFile ("Scripts").replaceWithText ("a plain file");
    ProfileResolver::PrepareFolder (other);
    EXPECT_TRUE (other.getChildFile ("Scripts").existsAsFile());
    EXPECT_TRUE (other.getChildFile ("UserCmd").isDirectory());
}

TEST (ProfileResolution, GlobalObjectAppliesTheChoiceAndReportsARefusal)
{
    ProfileFixture fx;
    MyGlobalsCls g;
    g.ResolveProfile ({ "-p", "../../etc" }, fx.program, fx.start);

    EXPECT_EQ (g.profileName, "Default");
    EXPECT_EQ (g.profilesFolder, fx.defaultFolder());
    EXPECT_EQ (g.programFolder, fx.program.getFullPathName());
    EXPECT_TRUE (g.GetProfileFolder().getChildFile ("UserGen").isDirectory());

    juce::String log;
    for (int i = 0; i < g.GetLogLineCount(); ++i)
        g.GetLogLine (i, log);
    EXPECT_TRUE (log.contains ("Profile Error"));
    EXPECT_TRUE (log.contains ("../../etc"));
}
