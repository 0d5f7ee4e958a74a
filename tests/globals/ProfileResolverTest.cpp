/*
 * Checks how a profile's folder and name are chosen, and how the chosen folder is made ready for
 * use. The choice draws on the host's text, the command-line parameters, the ".default" marks in
 * the Profiles folder and, last, the name "Default". Every test builds its own folder tree with
 * the fixture and passes the program and start folders in explicitly, so no result depends on the
 * working directory. The first tests call the resolver alone; the last one goes through the global
 * object, which resolves and prepares in one call.
 */
#include "globals/MyGlobalsCls.h"
#include "settings/ProfileResolver.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
struct ProfileFixture
{
    juce::TemporaryFile temp { "profile-test" };
    // The temporary file itself is never written; its unique path serves as the name of a folder.
    juce::File root = temp.getFile();
    juce::File program = root.getChildFile ("opt/corvantix");
    juce::File start = root.getChildFile ("home/op");
    juce::File profiles = program.getChildFile ("Profiles");

    ProfileFixture()
    {
        profiles.createDirectory();
        start.createDirectory();
    }
    // Runs before temp is destroyed, so the folder is gone by the time temp tries to delete a file
    // at that path. Deleting a plain file would not remove a filled folder.
    ~ProfileFixture() { root.deleteRecursively(); }

    // The resolver returns folders with a closing separator, which getFullPathName leaves off.
    juce::String defaultFolder() const { return profiles.getFullPathName() + "/"; }
};
}

TEST (ProfileResolution, ChoosesByHostCommandLineDefaultMarkAndFallback)
{
    struct Case
    {
        // Names the row in a failure message, since all rows share the same two expectations.
        const char* what;
        juce::String requested;
        juce::StringArray parameters;
        juce::StringArray defaultMarks;   // files "<name>.default" in Profiles
        juce::String folder;              // empty: the default Profiles folder; relative: from the start folder
        juce::String name;
    };

    const Case cases[] = {
        // The switch: "/p", "-p" or "profile" at the start, letter case aside.
        { "-p with a name", {}, { "-p", "Mill" }, {}, {}, "Mill" },
        { "/P in capitals", {}, { "/P", "Mill" }, {}, {}, "Mill" },
        { "profile word", {}, { "PROFILE", "Lathe" }, {}, {}, "Lathe" },
        { "-profile begins with -p", {}, { "-profile", "Mill" }, {}, {}, "Mill" },
        { "a word beginning with /p is the switch", {}, { "/proj/a.nc", "Mill" }, {}, {}, "Mill" },
        { "other parameters first", {}, { "hide", "-x", "-p", "Mill" }, {}, {}, "Mill" },
        { "the next parameter as it is", {}, { "-p", "Lathe.settings" }, {}, {}, "Lathe.settings" },
        { "-p last: the .default rule", {}, { "-p" }, { "Lathe" }, {}, "Lathe" },
        { "-p last and no mark", {}, { "-p" }, {}, {}, "Default" },
        { "-p with an empty text", {}, { "-p", "" }, {}, {}, "Default" },
        // A path after the switch: the folder up to the last separator.
        { "-p with an absolute path", {}, { "-p", "/home/u/profiles/Lathe" }, {}, "/home/u/profiles/", "Lathe" },
        { "/PROFILE with an absolute path", {}, { "/PROFILE", "/home/u/profiles/Lathe" }, {}, "/home/u/profiles/", "Lathe" },
        { "a trailing separator", {}, { "-p", "/home/u/profiles/Lathe/" }, {}, "/home/u/profiles/", "Lathe" },
        { "a relative path is taken from the start folder", {}, { "-p", "profiles/Lathe" }, {}, "profiles/", "Lathe" },
        { "a backslash path", {}, { "-p", "sub\\Lathe" }, {}, "sub/", "Lathe" },
        { "'/' goes before a backslash", {}, { "-p", "a/b\\c" }, {}, "a/", "b\\c" },
        { "'..' is a name like any other", {}, { "-p", ".." }, {}, {}, ".." },
        // A settings file: its name when it does not exist.
        { "settings file that does not exist", {}, { "Mill.settings" }, {}, {}, "Mill" },
        { "ending in capitals, in a folder", {}, { "x/Mill.SETTINGS" }, {}, {}, "Mill" },
        { "the first match decides", {}, { "Lathe.settings", "-p", "Mill" }, {}, {}, "Lathe" },
        // ";" ends the scan only before a match.
        { "semicolon ends the scan", {}, { ";comment", "-p", "Mill" }, {}, {}, "Default" },
        { "semicolon after the switch", {}, { "-p", "Mill", ";x" }, {}, {}, "Mill" },
        // No profile given.
        { "one .default mark", {}, {}, { "Lathe" }, {}, "Lathe" },
        { "two .default marks", {}, {}, { "Lathe", "Mill" }, {}, "Default" },
        // The host program's text goes first.
        { "host name wins over the command line", "Mill", { "-p", "Other" }, {}, {}, "Mill" },
        { "host path", "/home/u/profiles/Lathe", {}, {}, "/home/u/profiles/", "Lathe" },
    };

    for (const auto& c : cases)
    {
        // A new tree for each row, so that the marks of one row cannot turn up in the next and
        // change its default.
        ProfileFixture fx;
        for (auto& mark : c.defaultMarks)
            fx.profiles.getChildFile (mark + ".default").replaceWithText ("");

        // getChildFile returns an absolute path as it is and puts a relative one below the start
        // folder: "/home/u/profiles/" stays, while "profiles/" becomes home/op/profiles below the
        // root. File drops the closing separator, so it is added again.
        const auto expectedFolder = c.folder.isEmpty() ? fx.defaultFolder()
                                  : juce::File::addTrailingSeparator (fx.start.getChildFile (c.folder).getFullPathName());

        const auto choice = ProfileResolver::Resolve (c.requested, c.parameters, fx.program, fx.start);
        EXPECT_EQ (choice.profilesFolder, expectedFolder) << c.what;
        EXPECT_EQ (choice.profileName, c.name) << c.what;
    }
}

// For a settings file that exists, the profile takes the name of the folder holding it:
// x/Mill/Settings.settings gives "Mill", not "Settings". The file's own name counts only when the
// file is missing, as in the table above. The profiles folder stays the default one although the
// file lies elsewhere, and requestedProfile holds the derived name instead of the parameter.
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

// Neither entry may count as a mark. If just one of them did, it would be the single mark and its
// name, "Lathe" or "Mill", would replace "Default".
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
    // Neither "Deep" nor "Mill" exists yet, so the parent folders have to be created as well.
    const auto profile = fx.profiles.getChildFile ("Deep/Mill");
    ProfileResolver::PrepareFolder (profile);
    for (auto* sub : { "Scripts", "UserGen", "UserCmd" })
        EXPECT_TRUE (profile.getChildFile (sub).isDirectory()) << sub;

    const auto other = fx.profiles.getChildFile ("Lathe");
    other.createDirectory();
    // A plain file blocks the place of one subfolder. It must survive with the other folders still
    // made, so one failure does not end the preparation.
    other.getChildFile ("Scripts").replaceWithText ("a plain file");
    ProfileResolver::PrepareFolder (other);
    EXPECT_TRUE (other.getChildFile ("Scripts").existsAsFile());
    EXPECT_TRUE (other.getChildFile ("UserCmd").isDirectory());
}

TEST (ProfileResolution, GlobalObjectPreparesAProfileGivenAsAPath)
{
    ProfileFixture fx;

    // Absolute, and relative to the folder the program was started in (not to
    // the working directory at the time the folder is used).
    const juce::File absolute = fx.root.getChildFile ("home/u/profiles/Lathe");
    const juce::File relative = fx.start.getChildFile ("mine/Mill");

    for (const auto& [parameter, folder] : { std::pair { absolute.getFullPathName(), absolute },
                                             std::pair { juce::String ("mine/Mill"), relative } })
    {
        // A new object for each path, so the names and the log checked below come from this call
        // alone.
        MyGlobalsCls g;
        g.ResolveProfile ({ "-p", parameter }, fx.program, fx.start);

        EXPECT_EQ (g.GetProfileFolder(), folder) << parameter;
        EXPECT_EQ (g.profileName, folder.getFileName()) << parameter;
        // A path is kept as it was typed, unlike a settings file, where the folder's name takes
        // its place.
        EXPECT_EQ (g.requestedProfile, parameter);
        EXPECT_EQ (g.programFolder, fx.program.getFullPathName());
        for (auto* sub : { "Scripts", "UserGen", "UserCmd" })
            EXPECT_TRUE (folder.getChildFile (sub).isDirectory()) << parameter << " " << sub;
        EXPECT_EQ (g.GetLogLineCount(), 0);
    }
}
