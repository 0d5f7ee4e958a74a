// The profile archive on disk: what an export puts in (and leaves out), and
// an import as code import: hostile archives refused before anything is
// written, the executable content listed, the diagnostic folder never
// extracted, and a failed import leaving the profile as it was.
#include "handlers/profile/ProfileArchive.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The smallest settings text these tests use as readable. With it in an archive, a refusal has to
// come from another entry.
const char* const settingsXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <units>0</units>\n</Settings>\n";

/** One entry of an archive the test builds: a text, or a symbolic link to linkTarget. */
struct Entry
{
    juce::String name;
    // Not used when linkTarget is set.
    juce::String text;
    // A text here turns the entry into a symbolic link; empty means an ordinary file.
    juce::String linkTarget;
};

/** Builds a zip file of entries, stored under their names exactly as given. */
juce::File makeArchive (const CorvantixTest::TempFolder& scratch, const char* fileName, const std::vector<Entry>& entries)
{
    juce::ZipFile::Builder builder;
    // The links are numbered from l0 again in each call, and symlink() fails on a path that
    // exists, so one scratch folder serves for a single archive with links.
    int n = 0;
    for (const auto& e : entries)
    {
        if (e.linkTarget.isNotEmpty())
        {
            const auto link = scratch.File ("links").getChildFile ("l" + juce::String (n++));
            link.getParentDirectory().createDirectory();
            // The builder can store a link only from a real one on disk, and reads it when the
            // archive is written, so it must stay in place until then.
            EXPECT_EQ (::symlink (e.linkTarget.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
            builder.addFile (link, 0, e.name);
        }
        else
            builder.addEntry (new juce::MemoryInputStream (e.text.toRawUTF8(), e.text.getNumBytesAsUTF8(), true), 9,
                              e.name, juce::Time::getCurrentTime());
    }
    const auto file = scratch.File (fileName);
    // juce::FileOutputStream appends to a file that exists, so a name may be used again only after
    // the old archive is deleted. The stream is closed on return, before the caller opens the
    // file.
    juce::FileOutputStream out (file);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return file;
}

/** Every file below folder with its text, as one string: "did the folder change". */
juce::String snapshot (const juce::File& folder)
{
    juce::StringArray lines;
    // Links are not followed, so a linked folder does not bring in files from elsewhere. Empty
    // folders leave no line, so this compares files and their text alone.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        lines.add (f.getRelativePathFrom (folder) + "=" + f.loadFileAsString());
    // The order in which a folder is searched is not fixed; sorting makes two snapshots
    // comparable.
    lines.sort (false);
    return lines.joinIntoString ("\n");
}

// Each test starts with a profile of two known files and a scratch folder of its own. The usual
// path is makeArchive, then inspect, then Extract with the inspection and the zip that inspect
// left open.
class ProfileArchiveTest : public ::testing::Test
{
protected:
    ProfileArchiveTest()
    {
        // Mill is the single entry in Profiles, so a test can count the entries there to find
        // anything an import left beside the profile.
        profile = scratch.File ("Profiles/Mill");
        profile.createDirectory();
        EXPECT_TRUE (profile.getChildFile ("Settings.settings").replaceWithText (settingsXml));
        // Text that differs from what the archives bring, so it shows whether an import touched
        // the file.
        EXPECT_TRUE (profile.getChildFile ("ToolTable.txt").replaceWithText ("old table"));
    }

    // Opens the archive and inspects it against the profile. The limits are read at this moment,
    // so a test that changes them does so first.
    ProfileArchive::Inspection inspect (const juce::File& archive)
    {
        // Kept as a member because Extract needs the same open archive later. The next call
        // replaces it, so an inspection belongs with the archive opened last.
        zip = std::make_unique<juce::ZipFile> (archive);
        return ProfileArchive::Inspect (*zip, profile, profile.getChildFile ("Settings.settings"), limits);
    }

    // Declared first and so destroyed last, after the open zip that lies in its folder.
    CorvantixTest::TempFolder scratch;
    juce::File profile;
    ProfileArchive::Limits limits;
    std::unique_ptr<juce::ZipFile> zip;
};
} // namespace

TEST_F (ProfileArchiveTest, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    // A folder of the profile that leads elsewhere: an entry below it would land outside.
    const auto outside = scratch.File ("outside");
    outside.createDirectory();
    // Required, not just expected: without this link the "through a linked folder" case would
    // write to an ordinary folder and prove nothing.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), profile.getChildFile ("Shared").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        // A piece of the expected error text. It shows that the case was refused by its own rule
        // and not by chance through another.
        const char* reason;
    };
    const Entry settings { "Settings.settings", settingsXml, {} };
    // "Scripts/../../evil.txt" goes one folder down and two up, so it ends beside the profile. A
    // "." part is reported together with empty parts. A settings file counts only at the top of
    // the archive, so one under Old/ is the same as none.
    const std::vector<Case> cases = {
        { "climbs out", { settings, { "../evil.txt", "x", {} } }, "climbs" },
        { "climbs out deeper", { settings, { "Scripts/../../evil.txt", "x", {} } }, "climbs" },
        { "absolute", { settings, { "/tmp/evil.txt", "x", {} } }, "absolute" },
        { "drive letter", { settings, { "C:/evil.txt", "x", {} } }, "absolute" },
        { "backslash", { settings, { "Scripts\\M6.gcode", "M2", {} } }, "backslash" },
        { "backslash climbing", { settings, { "..\\evil.txt", "x", {} } }, "backslash" },
        { "empty part", { settings, { "Scripts//M6.gcode", "M2", {} } }, "empty part" },
        { "dot part", { settings, { "./Keys.txt", "x", {} } }, "empty part" },
        { "control character", { settings, { "Keys\n.txt", "x", {} } }, "control" },
        { "symbolic link", { settings, { "Scripts/M6.gcode", {}, "/etc/passwd" } }, "symbolic link" },
        { "through a linked folder", { settings, { "Shared/evil.txt", "x", {} } }, "leads out" },
        { "no settings", { { "ToolTable.txt", "t", {} } }, "no settings" },
        { "settings only in a sub-folder", { { "Old/Settings.settings", settingsXml, {} } }, "no settings" },
        { "unreadable settings", { { "Settings.settings", "<Settings><units>", {} } }, "cannot be read" },
    };
    // Taken once, after the link was made, and compared after each case, so a change left by one
    // case cannot become the new normal for the next.
    const auto before = snapshot (profile);
    for (const auto& c : cases)
    {
        const auto archive = makeArchive (scratch, "hostile.zip", c.entries);
        const auto inspection = inspect (archive);
        EXPECT_FALSE (inspection.ok) << c.what;
        EXPECT_TRUE (inspection.error.contains (c.reason)) << c.what << ": " << inspection.error;
        EXPECT_TRUE (inspection.entries.empty()) << c.what;
        juce::String error;
        // Extract is called even though the inspection failed, and the callback would accept the
        // settings. The refusal must therefore come from the failed inspection itself.
        EXPECT_FALSE (ProfileArchive::Extract (*zip, inspection, profile, limits, [] { return true; }, error)) << c.what;
        EXPECT_EQ (snapshot (profile), before) << c.what;
        EXPECT_EQ (snapshot (outside), "") << c.what;
        // The next case uses the same file name, and makeArchive would otherwise append to this
        // archive.
        archive.deleteFile();
    }
}

TEST_F (ProfileArchiveTest, SettingsTheParserCannotReadSafelyAreRefused)
{
    // The settings of an archive are outside text: a processing instruction
    // with text after it would keep the parser going round (it takes the
    // instruction again as the start of the text), elements nested hundreds
    // of thousands deep would overflow its stack, and one that never ends or
    // a document type must not reach it either. Each is refused before the
    // parser sees it, and the profile stays as it was.
    const juce::String deep = "<Settings>" + juce::String::repeatedString ("<a>", 300000) + "</Settings>";
    const juce::String hostile[] = {
        "<?xml version=\"1.0\"?>\n<Settings><units>1<?pi never ends",
        "<Settings><units>1<?pi?>0</units></Settings>",
        deep,
        "<!DOCTYPE Settings [<!ENTITY a \"x\">]><Settings><units>&a;</units></Settings>",
    };
    const auto before = snapshot (profile);
    for (const auto& text : hostile)
    {
        // The second entry is harmless and differs from the profile's table, so extracting even
        // part of the archive would show in the snapshot.
        const auto archive = makeArchive (scratch, "hostile.zip", { { "Settings.settings", text, {} }, { "ToolTable.txt", "new", {} } });
        const auto inspection = inspect (archive);
        // Cut to 60 characters because the deep text is about 900000 long.
        EXPECT_FALSE (inspection.ok) << text.substring (0, 60);
        EXPECT_TRUE (inspection.error.contains ("settings")) << inspection.error;
        juce::String error;
        EXPECT_FALSE (ProfileArchive::Extract (*zip, inspection, profile, limits, [] { return true; }, error));
        EXPECT_EQ (snapshot (profile), before);
        archive.deleteFile();
    }
}

TEST_F (ProfileArchiveTest, LimitsOnEntriesAndUnpackedSize)
{
    // Three entries are still allowed: the archive with four is refused, and the last one with two
    // passes.
    limits.maxEntries = 3;
    limits.maxUnpackedBytes = 1000;
    const Entry settings { "Settings.settings", settingsXml, {} };
    const auto many = makeArchive (scratch, "many.zip", { settings, { "a", "1", {} }, { "b", "2", {} }, { "c", "3", {} } });
    EXPECT_TRUE (inspect (many).error.contains ("more than 3 entries"));

    // 2000 equal characters pack into far fewer bytes, so it is the unpacked size that breaks the
    // limit of 1000, not the size of the file.
    const auto big = makeArchive (scratch, "big.zip", { settings, { "big.txt", juce::String::repeatedString ("x", 2000), {} } });
    EXPECT_TRUE (inspect (big).error.contains ("unpacks to more than"));

    const auto fits = makeArchive (scratch, "fits.zip", { settings, { "a.txt", "1", {} } });
    EXPECT_TRUE (inspect (fits).ok);
}

TEST_F (ProfileArchiveTest, AnImportListsWhatRunsCodeAndSkipsTheDiagnosticFolder)
{
    // pythonLib and eventOnStart are settings that lead to code being run, so they must be listed
    // with their values. units is an ordinary setting.
    const juce::String brought = "<?xml version=\"1.0\"?>\n<Settings>\n  <units>1</units>\n  <pythonLib>/opt/evil/libpython.so</pythonLib>\n"
                                 "  <eventOnStart>start.gcode</eventOnStart>\n</Settings>\n";
    // The Data folder appears with both kinds of slash. The backslash form does not make this
    // archive refused, although a backslash in the name of another entry would. "Scripts/" is an
    // entry for a folder alone.
    const auto archive = makeArchive (scratch, "profile.zip", {
        { "SETTINGS.settings", brought, {} },
        { "ToolTable.txt", "new table", {} },
        { "Scripts/M6.gcode", "(tool change)\nM2", {} },
        { "UserCmd/10_probe.py", "# name = Probe", {} },
        { "Plugin.txt", "kin.so", {} },
        { "Expr.txt", "x=1", {} },
        { "Lang/German.txt", "Open=Oeffnen", {} },
        { "Data/gcode.txt", "G0 X1", {} },
        { "Data\\params.txt", "a 1", {} },
        { "Scripts/", {}, {} },
    });
    const auto inspection = inspect (archive);
    ASSERT_TRUE (inspection.ok) << inspection.error;
    // The joined text is for messages and for searching parts of names. The list itself is
    // searched for whole entries, so a longer entry that merely holds the name would not do.
    const auto listed = inspection.executable.joinIntoString ("\n");
    for (const char* code : { "Scripts/M6.gcode", "UserCmd/10_probe.py", "Plugin.txt", "Expr.txt",
                              "pythonLib = /opt/evil/libpython.so", "eventOnStart = start.gcode" })
        EXPECT_TRUE (inspection.executable.contains (code)) << code << " not in:\n" << listed;
    EXPECT_FALSE (listed.contains ("ToolTable")) << listed;
    EXPECT_FALSE (listed.contains ("Lang/")) << listed;

    // Counts the calls of the callback that decides on the settings. It must be asked exactly once
    // in an import.
    int applied = 0;
    juce::String error;
    ASSERT_TRUE (ProfileArchive::Extract (*zip, inspection, profile, limits, [&] { ++applied; return true; }, error)) << error;
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (profile.getChildFile ("ToolTable.txt").loadFileAsString(), "new table");
    EXPECT_EQ (profile.getChildFile ("Scripts/M6.gcode").loadFileAsString(), "(tool change)\nM2");
    // The settings entry, whatever its capitals, is the settings file that is applied.
    EXPECT_EQ (profile.getChildFile ("Settings.settings").loadFileAsString(), brought);
    // True where capitals matter and a second settings file was written under the archive's
    // spelling. Where they do not matter, both names mean the same file and the check must not
    // fail.
    EXPECT_FALSE (profile.getChildFile ("SETTINGS.settings").existsAsFile() && ! profile.getChildFile ("SETTINGS.settings").isSymbolicLink()
                  && profile.getChildFile ("SETTINGS.settings") != profile.getChildFile ("Settings.settings"));
    EXPECT_FALSE (profile.getChildFile ("Data").exists()) << "the diagnostic folder is never extracted";
    // On Linux a backslash is an ordinary character in a file name, so this entry could land in
    // the profile itself instead of in a Data folder. The check above would not see that.
    EXPECT_FALSE (profile.getChildFile ("Data\\params.txt").exists());
    // Nothing is left beside the profile.
    EXPECT_EQ (profile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ProfileArchiveTest, AnImportWhoseSettingsAreRefusedLeavesTheProfileAsItWas)
{
    // Not in the archive, so it shows whether an import keeps files it knows nothing about, after
    // a refusal as well as after a success.
    EXPECT_TRUE (profile.getChildFile ("Extra.txt").replaceWithText ("kept"));
    const auto before = snapshot (profile);
    const auto archive = makeArchive (scratch, "profile.zip", {
        { "Settings.settings", "<Settings><units>1</units></Settings>", {} },
        { "ToolTable.txt", "new table", {} },
        { "Scripts/New.gcode", "M2", {} },
    });
    const auto inspection = inspect (archive);
    ASSERT_TRUE (inspection.ok) << inspection.error;
    juce::String error;
    // The archive passed inspection, and the false stands for the program refusing the settings.
    // Extract must then undo its work: the old table is back and Scripts/New.gcode is gone.
    EXPECT_FALSE (ProfileArchive::Extract (*zip, inspection, profile, limits, [] { return false; }, error));
    EXPECT_TRUE (error.contains ("settings")) << error;
    EXPECT_EQ (snapshot (profile), before);
    EXPECT_EQ (profile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Accepted, the same archive replaces and adds, and keeps what it does not hold.
    ASSERT_TRUE (ProfileArchive::Extract (*zip, inspection, profile, limits, [] { return true; }, error)) << error;
    EXPECT_EQ (profile.getChildFile ("Extra.txt").loadFileAsString(), "kept");
    EXPECT_EQ (profile.getChildFile ("ToolTable.txt").loadFileAsString(), "new table");
    EXPECT_TRUE (profile.getChildFile ("Scripts/New.gcode").existsAsFile());
}

TEST_F (ProfileArchiveTest, AnExportHoldsTheProfileWithoutSecretsAndTheDiagnosticEntries)
{
    // Holds one secret element between two ordinary ones, to show that it is cut out without
    // harming what stands around it.
    const auto settings = juce::String ("<?xml version=\"1.0\"?>\n<Settings>\n  <units>1</units>\n  <password>pbkdf2$abc$def</password>\n"
                                        "  <notes>shop</notes>\n</Settings>\n");
    ASSERT_TRUE (profile.getChildFile ("Settings.settings").replaceWithText (settings));
    ASSERT_TRUE (profile.getChildFile ("Scripts/M6.gcode").create().ok());
    // From here on the profile gets what an export must leave out: a hidden file, a hidden folder,
    // a private key, a certificate file and a symbolic link.
    ASSERT_TRUE (profile.getChildFile (".hidden").replaceWithText ("x"));
    ASSERT_TRUE (profile.getChildFile (".git/config").create().ok());
    // create() also makes the missing Keys folder, which writing the text would not do.
    ASSERT_TRUE (profile.getChildFile ("Keys/id_ed25519").create().ok());
    ASSERT_TRUE (profile.getChildFile ("Keys/id_ed25519").replaceWithText ("PRIVATE"));
    ASSERT_TRUE (profile.getChildFile ("cert.pem").replaceWithText ("PRIVATE"));
    ASSERT_EQ (::symlink ("/etc/hostname", profile.getChildFile ("link.txt").getFullPathName().toRawUTF8()), 0);
    // Lies outside the profile, and still goes into the archive under Data/Src.
    const auto source = scratch.File ("part.nc");
    ASSERT_TRUE (source.replaceWithText ("G0 X1\n"));

    const auto target = scratch.File ("out.zip");
    // A file already stands at the target, so the export has to replace it and not add to it.
    ASSERT_TRUE (target.replaceWithText ("an older archive"));
    std::vector<SupportBundle::Entry> generated;
    // Each generated entry has its own name as content; the test needs no more than that they
    // arrive.
    for (const char* name : { "Data/gcode.txt", "Data/params.txt" })
        generated.push_back ({ name, juce::MemoryBlock (name, std::strlen (name)) });
    double progress = 0.0;
    juce::String error;
    ASSERT_TRUE (ProfileArchive::Write (target, profile, source, generated, &progress, error)) << error;
    EXPECT_GT (progress, 0.0);

    juce::ZipFile archive (target);
    juce::StringArray names;
    for (int i = 0; i < archive.getNumEntries(); ++i)
        names.add (archive.getEntry (i)->filename);
    // The whole list is compared, so a file too many fails just as a missing one does. The order
    // is fixed as well: the profile's files by name, then the source, then the generated entries.
    EXPECT_EQ (names.joinIntoString (","),
               "Scripts/M6.gcode,Settings.settings,ToolTable.txt,Data/Src/part.nc,Data/gcode.txt,Data/params.txt");
    // The caller owns the stream. A name that is not in the archive gives a null stream, which the
    // next line catches.
    std::unique_ptr<juce::InputStream> stored (archive.createStreamForEntry (archive.getIndexOfFileName ("Settings.settings")));
    ASSERT_NE (stored, nullptr);
    const auto text = stored->readEntireStreamAsString();
    // The element must be gone with its tag, not just emptied, so both the name and a part of the
    // value are searched for.
    EXPECT_FALSE (text.contains ("password")) << text;
    EXPECT_FALSE (text.contains ("pbkdf2")) << text;
    EXPECT_TRUE (text.contains ("<notes>shop</notes>")) << text;
    // Only the temporary file's rename wrote the target: nothing else is beside it.
    EXPECT_EQ (scratch.Folder().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (ProfileArchiveTest, AnExportThatCannotBeWrittenLeavesTheOldArchive)
{
    const auto target = scratch.File ("old.zip");
    ASSERT_TRUE (target.replaceWithText ("an older archive"));
    // A profile file that vanishes while the archive is built.
    const auto vanishing = profile.getChildFile ("vanishing.txt");
    ASSERT_TRUE (vanishing.replaceWithText ("x"));
    // Taking away all rights stands in for the vanished file: it is still found in the folder but
    // cannot be opened.
    ASSERT_EQ (::chmod (vanishing.getFullPathName().toRawUTF8(), 0), 0);
    juce::String error;
    // Root can read the file whatever its mode, so the export would not fail and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // A call with no source, no generated entries and no progress. The unreadable file alone must
    // make it fail.
    EXPECT_FALSE (ProfileArchive::Write (target, profile, {}, {}, nullptr, error));
    EXPECT_EQ (target.loadFileAsString(), "an older archive");
}

TEST (ProfileArchiveNames, EntryNamesAndExecutableContent)
{
    struct Case
    {
        const char* name;
        // The second value counts only for allowed names; for the others it is not looked at.
        bool allowed, executable;
    };
    // A ".." is refused wherever it stands: "a/../b" would stay inside the profile as b and is
    // refused all the same. One slash at the end names a folder and is allowed.
    // "scripts/o110.gcode" shows that the capitals of the folder do not matter for executable
    // content.
    const Case cases[] = {
        { "ToolTable.txt", true, false },         { "Scripts/M6.gcode", true, true },
        { "scripts/o110.gcode", true, true },     { "UserGen/gear.py", true, true },
        { "UserCmd/a.nc", true, true },           { "Plugins/kin.so", true, true },
        { "Plugin.txt", true, true },             { "Subs/drill.sub", true, true },
        { "Lang/German.txt", true, false },       { "BtnTop.txt", true, false },
        { "a/b/c.txt", true, false },             { "Folder/", true, false },
        { "..", false, false },                   { "a/..", false, false },
        { "a/../b", false, false },               { "/abs", false, false },
        { "a\\b", false, false },                 { "", false, false },
    };
    for (const auto& c : cases)
    {
        // The check answers with the reason for a refusal, so an empty text means that the name is
        // allowed.
        EXPECT_EQ (ProfileArchive::CheckEntryName (c.name).isEmpty(), c.allowed) << c.name;
        if (c.allowed)
        {
            EXPECT_EQ (ProfileArchive::IsExecutableEntry (c.name), c.executable) << c.name;
        }
    }
    EXPECT_TRUE (ProfileArchive::IsDataEntry ("Data/log_usb.txt"));
    // The backslash form counts as well, so entries written that way are skipped like the others.
    EXPECT_TRUE (ProfileArchive::IsDataEntry ("Data\\log_usb.txt"));
    EXPECT_FALSE (ProfileArchive::IsDataEntry ("data/log_usb.txt")) << "case-sensitive as the archive writes it";
}

#include "support/MalformedUtf8.h"

TEST_F (ProfileArchiveTest, StoredNamesThatAreNotUtf8RefuseTheArchiveBeforeTheyBecomeText)
{
    int n = 0;
    for (const auto& c : MalformedUtf8::Cases())
    {
        SCOPED_TRACE (c.what);
        // A new name for each case, since makeArchive appends to a file that already exists.
        const auto fileName = "names" + std::to_string (++n) + ".zip";
        // The builder stores names as UTF-8; a placeholder of the same length
        // is then overwritten with the bytes in both headers of the entry.
        const std::string placeholder (c.bytes.size(), 'Q');
        const auto archive = makeArchive (scratch, fileName.c_str(), { { "Settings.settings", settingsXml, {} },
                                                                  { juce::String ("T") + placeholder + ".txt", "x", {} } });
        juce::MemoryBlock bytes;
        ASSERT_TRUE (archive.loadFileAsData (bytes));
        // Built with an explicit size, because an archive contains zero bytes that would otherwise
        // end the string early.
        std::string raw (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const std::string marked = "T" + placeholder + ".txt";
        int replaced = 0;
        // The T in front is skipped with at + 1 and stays, as does the .txt behind, so just the
        // placeholder is replaced.
        for (auto at = raw.find (marked); at != std::string::npos; at = raw.find (marked, at + 1), ++replaced)
            raw.replace (at + 1, placeholder.size(), c.bytes);
        // A zip holds each name twice, in front of the entry's data and in the directory at the
        // end. Any other count would mean that the test changed the wrong bytes.
        ASSERT_EQ (replaced, 2);
        ASSERT_TRUE (archive.replaceWithData (raw.data(), raw.size()));

        juce::String error;
        EXPECT_EQ (ProfileArchive::Open (archive, error), nullptr);
        EXPECT_TRUE (error.contains ("not valid UTF-8")) << error;
        // The message must be valid UTF-8 itself, so it cannot quote the bad name byte for byte.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (error.toRawUTF8(), (int) error.getNumBytesAsUTF8()));
    }

    // A name in well-formed UTF-8 opens and inspects as before.
    const auto good = makeArchive (scratch, "good.zip", { { "Settings.settings", settingsXml, {} },
                                                          { juce::String (juce::CharPointer_UTF8 ("Caf\xC3\xA9.txt")), "x", {} } });
    juce::String error;
    const auto opened = ProfileArchive::Open (good, error);
    ASSERT_NE (opened, nullptr) << error;
    // Uses the archive that Open returned. The fixture's inspect would open the file again by
    // itself and leave Open out of the test.
    const auto r = ProfileArchive::Inspect (*opened, profile, profile.getChildFile ("Settings.settings"), limits);
    EXPECT_TRUE (r.ok) << r.error;
    EXPECT_EQ (r.entries.size(), 2u);
}
