/*
 * Packs a profile folder into one zip file and brings the files of such an archive back into a
 * profile. An import takes three calls in order: Open tests the stored names and opens the zip,
 * Inspect judges entries and settings without writing, and Extract unpacks what the Inspection
 * lists. The Inspection holds entry indexes, so Extract needs the same zip that Inspect saw.
 * Extract unpacks everything to a staging folder before it replaces a file of the profile, and
 * records its renames in a list of Move that rollBack works through when a later step fails.
 */
#include "handlers/profile/ProfileArchive.h"

#include "core/TextEncoding.h"
#include "core/ReplacingFileWriter.h"
#include "handlers/profile/ArchiveEntryNames.h"
#include "settings/SettingsDocumentCheck.h"

#include <climits>
#include <cstdlib>

namespace
{
constexpr int compression = 9;

/** The settings whose values make the program run code or load a library. */
const char* const codeSettings[] = { "pythonLib", "gcodeSubprocedureFolders", "eventOnStart", "eventOnEnd", "eventOnStop" };
/** The settings never written into an archive. */
const char* const secretSettings[] = { "password" };
/** Folders (first name of the path) and files whose content the program runs. */
const char* const codeFolders[] = { "Scripts", "UserCmd", "UserGen", "Plugins" };
const char* const codeFiles[] = { "Plugin.txt", "Expr.txt" };
const char* const codeExtensions[] = { ".py", ".so", ".sub", ".gcode" };
/** A settings document larger than this is no settings document. */
constexpr juce::int64 settingsLimit = 16 * 1024 * 1024;

/** The output stream of the zip builder over the temporary-file writer. */
class ReplacingOutputStream final : public juce::OutputStream
{
public:
    explicit ReplacingOutputStream (Corvantix::ReplacingFileWriter& w) : writer (w) {}

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    // The count stands in for a file position: the zip builder asks for it to store each entry's
    // offset in the directory.
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t bytes) override
    {
        if (! writer.Write (data, bytes))
            return false;
        position += (juce::int64) bytes;
        return true;
    }

private:
    Corvantix::ReplacingFileWriter& writer;
    juce::int64 position = 0;
};

// The canonical path with links, "." and ".." resolved; empty when the path does not exist, as
// realpath needs each part of it on disk.
juce::String realPath (const juce::File& f)
{
    char resolved[PATH_MAX];
    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return Corvantix::ExternalUtf8ToJuceString (resolved);
}

/** True when target, resolved through every link that exists on its way, lies inside folder. */
bool staysInside (const juce::File& folder, const juce::File& target)
{
    // The folder itself has to exist, otherwise its canonical path is empty and every target is
    // refused.
    const auto root = realPath (folder);
    if (root.isEmpty() || ! target.isAChildOf (folder))
        return false;
    // realPath fails for a file still to be made, so the nearest ancestor that exists is resolved
    // instead. With only /p/A on disk, /p/A/B/x.txt is judged by /p/A; if A is a link to /tmp, the
    // result is /tmp and the target is refused.
    auto existing = target;
    while (! existing.exists() && existing != folder)
        existing = existing.getParentDirectory();
    // An existing file of that name that is a link would lead elsewhere.
    if (existing == target && target.isSymbolicLink())
        return false;
    const auto resolved = realPath (existing);
    // The added slash keeps a neighbour out: /home/p2 begins with /home/p but not with /home/p/.
    return resolved == root || resolved.startsWith (root + "/");
}

/** A settings document, checked before it is parsed: an archive's comes from outside. */
std::unique_ptr<juce::XmlElement> parseSettings (juce::InputStream& in, juce::String& error)
{
    if (in.getTotalLength() > settingsLimit)
    {
        error = "the document is larger than " + juce::File::descriptionOfSizeInBytes (settingsLimit);
        return nullptr;
    }
    return SettingsDocumentCheck::Parse (in.readEntireStreamAsString(), {}, error);
}

// Finds the first direct child of that tag name, in any capitals. A missing document, a missing
// key and an empty value give the same empty text, which Inspect relies on when there are no
// current settings.
juce::String settingOf (const juce::XmlElement* root, const char* key)
{
    if (root == nullptr)
        return {};
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (key))
            return child->getAllSubText();
    return {};
}

void listFolder (const juce::File& folder, juce::Array<juce::File>& out)
{
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
    children.sort();
    for (const auto& child : children)
    {
        // A linked folder is skipped before the recursion, so a link back to a parent cannot make
        // it endless.
        if (child.getFileName().startsWithChar ('.') || child.isSymbolicLink())
            continue;
        if (child.isDirectory())
            listFolder (child, out);
        else if (child.existsAsFile() && ! ProfileArchive::IsKeyFile (child))
            out.add (child);
    }
}
} // namespace

//==============================================================================
juce::Array<juce::File> ProfileArchive::ListProfileFiles (const juce::File& profile)
{
    juce::Array<juce::File> files;
    if (profile.isDirectory())
        listFolder (profile, files);
    return files;
}

// Goes by the name alone, in any capitals. The last test looks at the beginning, so "id_rsa.pub"
// and "ID_RSA_old" match too.
bool ProfileArchive::IsKeyFile (const juce::File& file)
{
    const auto name = file.getFileName().toLowerCase();
    for (const char* extension : { ".pem", ".key", ".p12", ".pfx", ".kdbx" })
        if (name.endsWith (extension))
            return true;
    return name.startsWith ("id_rsa") || name.startsWith ("id_ecdsa") || name.startsWith ("id_ed25519")
        || name.startsWith ("id_dsa");
}

bool ProfileArchive::SettingsWithoutSecrets (const juce::File& settings, juce::MemoryBlock& out)
{
    juce::FileInputStream in (settings);
    if (! in.openedOk())
        return false;
    juce::String error;
    auto root = parseSettings (in, error);
    if (root == nullptr)
        return false;
    for (const char* key : secretSettings)
        for (auto* child = root->getFirstChildElement(); child != nullptr;)
        {
            // The next sibling is fetched first, because removeChildElement deletes the child
            // (second argument true) and its link with it.
            auto* next = child->getNextElement();
            if (child->getTagName().equalsIgnoreCase (key))
                root->removeChildElement (child, true);
            child = next;
        }
    const auto text = root->toString();
    out.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return true;
}

bool ProfileArchive::Write (const juce::File& target, const juce::File& profile, const juce::File& programSource,
                            const std::vector<SupportBundle::Entry>& generated, double* progress, juce::String& error)
{
    juce::ZipFile::Builder builder;
    for (const auto& file : ListProfileFiles (profile))
    {
        const auto name = file.getRelativePathFrom (profile).replaceCharacter ('\\', '/');
        if (name == settingsName)
        {
            juce::MemoryBlock settings;
            // A settings file that cannot be read is left out rather than copied with its secrets.
            if (SettingsWithoutSecrets (file, settings))
                builder.addEntry (new juce::MemoryInputStream (std::move (settings)), compression, name,
                                  file.getLastModificationTime());
            continue;
        }
        // Notes the file only; its content is read and compressed in writeToStream below, so a
        // file that vanishes in between fails the export there.
        builder.addFile (file, compression, name);
    }
    if (programSource.existsAsFile() && ! programSource.isSymbolicLink())
        builder.addFile (programSource, compression, "Data/Src/" + programSource.getFileName());
    for (const auto& entry : generated)
        builder.addEntry (new juce::MemoryInputStream (entry.data, true), compression, entry.name,
                          juce::Time::getCurrentTime());

    Corvantix::ReplacingFileWriter writer (target.getFullPathName().toWideCharPointer());
    if (! writer.IsOpen())
    {
        error = Corvantix::ExternalUtf8ToJuceString (writer.GetErrorText());
        return false;
    }
    ReplacingOutputStream out (writer);
    if (! builder.writeToStream (out, progress))
    {
        error = "a file of the profile could not be read";
        return false;   // the writer's destructor removes the temporary file
    }
    if (! writer.Commit())
    {
        error = Corvantix::ExternalUtf8ToJuceString (writer.GetErrorText());
        return false;
    }
    return true;
}

//==============================================================================
bool ProfileArchive::IsDataEntry (const juce::String& name)
{
    // Both separators count, so a name beginning with "Data\" is skipped and not refused for its
    // backslash. Capitals matter: "data/x" is an ordinary entry.
    return name.startsWith ("Data/") || name.startsWith ("Data\\");
}

std::unique_ptr<juce::ZipFile> ProfileArchive::Open (const juce::File& archive, juce::String& error)
{
    juce::FileInputStream in (archive);
    if (! in.openedOk())
    {
        error = "the file cannot be read";
        return nullptr;
    }
    // The names are tested before the ZipFile is built, since building it already decodes them. A
    // file without a zip directory passes here and is refused by Inspect, which finds no entries.
    if (const auto why = ArchiveEntryNames::Check (in); why.isNotEmpty())
    {
        error = why;
        return nullptr;
    }
    return std::make_unique<juce::ZipFile> (archive);
}

juce::String ProfileArchive::CheckEntryName (const juce::String& name)
{
    if (IsDataEntry (name))
        return {};
    if (name.isEmpty())
        return "an empty name";
    if (name.containsChar ('\\'))
        return "a backslash in the name";
    if (name.startsWithChar ('/') || (name.length() > 1 && name[1] == ':'))
        return "an absolute name";
    for (int i = 0; i < name.length(); ++i)
        if (name[i] < 0x20 || name[i] == 0x7f)
            return "a control character in the name";
    // The token after a trailing slash is empty and is dropped, so the folder "A/B/" gives A and
    // B. "A//" still has an empty part and is refused.
    auto parts = juce::StringArray::fromTokens (name, "/", "");
    if (name.endsWithChar ('/'))
        parts.remove (parts.size() - 1);
    for (const auto& part : parts)
    {
        if (part == "..")
            return "a name that climbs out of its folder";
        if (part.isEmpty() || part == ".")
            return "an empty part in the name";
    }
    return {};
}

bool ProfileArchive::IsExecutableEntry (const juce::String& name)
{
    const auto first = name.upToFirstOccurrenceOf ("/", false, false);
    // The folder names count only with a slash after them: "scripts/a.txt" is listed, while a
    // top-level file called "Scripts" does not match here.
    if (name.containsChar ('/'))
        for (const char* folder : codeFolders)
            if (first.equalsIgnoreCase (folder))
                return true;
    for (const char* file : codeFiles)
        if (name.equalsIgnoreCase (file))
            return true;
    for (const char* extension : codeExtensions)
        if (name.endsWithIgnoreCase (extension))
            return true;
    return false;
}

ProfileArchive::Inspection ProfileArchive::Inspect (juce::ZipFile& zip, const juce::File& profile,
                                                    const juce::File& currentSettings, const Limits& limits)
{
    Inspection r;
    auto refuse = [&r] (const juce::String& why) {
        r.ok = false;
        r.error = why;
        r.entries.clear();
        r.executable.clear();
        return r;
    };
    const int count = zip.getNumEntries();
    if (count == 0)
        return refuse ("the file is no profile archive");
    if (count > limits.maxEntries)
        return refuse ("the archive holds more than " + juce::String (limits.maxEntries) + " entries");

    juce::int64 total = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto& name = entry->filename;
        if (IsDataEntry (name))
            continue;
        if (const auto why = CheckEntryName (name); why.isNotEmpty())
            return refuse ("\"" + name + "\": " + why);
        if (entry->isSymbolicLink)
            return refuse ("\"" + name + "\": a symbolic link");
        if (name.endsWithChar ('/'))
            continue;   // a folder: made as its files need it
        // The sum is tested after each entry: with 1 GiB allowed, two entries of 600 MiB are
        // refused at the second. These sizes are only what the archive states, so unpack counts
        // the real bytes later.
        total += entry->uncompressedSize;
        if (entry->uncompressedSize < 0 || total > limits.maxUnpackedBytes)
            return refuse ("the archive unpacks to more than " + juce::File::descriptionOfSizeInBytes (limits.maxUnpackedBytes));
        // CheckEntryName judged the text of the name; this asks the disk, where a link inside the
        // profile may lead out. The profile folder must exist by now, or the first file is
        // refused.
        if (! staysInside (profile, profile.getChildFile (name)))
            return refuse ("\"" + name + "\": a name that leads out of the profile folder");
        if (r.settingsEntry < 0 && name.equalsIgnoreCase (settingsName))
            r.settingsEntry = i;
        if (IsExecutableEntry (name))
            r.executable.add (name);
        r.entries.push_back (i);
    }
    if (r.settingsEntry < 0)
        return refuse ("the archive holds no settings file");

    // Settings that make the program run code or load a library are code too.
    std::unique_ptr<juce::XmlElement> current;
    juce::String why;
    if (juce::FileInputStream in (currentSettings); in.openedOk())
        current = parseSettings (in, why);   // unreadable: none, and every code setting brought is listed
    // Drops a message about the current settings, which would otherwise appear in a refusal of the
    // archive's.
    why.clear();
    std::unique_ptr<juce::InputStream> settingsStream (zip.createStreamForEntry (r.settingsEntry));
    auto brought = settingsStream != nullptr ? parseSettings (*settingsStream, why) : nullptr;
    if (brought == nullptr)
        return refuse ("the archive's settings file cannot be read" + (why.isNotEmpty() ? ": " + why : juce::String()));
    for (const char* key : codeSettings)
    {
        const auto value = settingOf (brought.get(), key).trim();
        // Listed when the archive brings a value that is not empty and differs from the current
        // one. Folders "/a" and "/b" on two lines become one line, "gcodeSubprocedureFolders = /a;
        // /b".
        if (value.isNotEmpty() && value != settingOf (current.get(), key).trim())
            r.executable.add (juce::String (key) + " = " + value.replace ("\n", "; "));
    }
    r.ok = true;
    return r;
}

//==============================================================================
namespace
{
/** The files moved into the profile, to be undone in reverse order. */
struct Move
{
    // An empty backup means that nothing stood at final before, so undoing the move just deletes
    // the new file.
    juce::File final, backup;
};

// Deletes the new file, then moves the old one back. It goes backward so that, where two moves hit
// the same path, the earliest state returns last. The list is emptied, so a second call does
// nothing.
void rollBack (std::vector<Move>& moves)
{
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
    {
        it->final.deleteFile();
        if (it->backup != juce::File())
            it->backup.moveFileTo (it->final);
    }
    moves.clear();
}

/** Copies one entry's bytes, never more than it declared. */
bool unpack (juce::ZipFile& zip, int index, const juce::File& dest, juce::int64& budget, juce::String& error)
{
    const auto* entry = zip.getEntry (index);
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr || ! dest.getParentDirectory().createDirectory())
    {
        error = "\"" + entry->filename + "\" cannot be unpacked";
        return false;
    }
    // A later entry of the same name replaces the earlier one (the stream would append).
    dest.deleteFile();
    juce::FileOutputStream out (dest);
    if (! out.openedOk())
    {
        error = "\"" + dest.getFullPathName() + "\" cannot be written";
        return false;
    }
    juce::HeapBlock<char> buffer (65536);
    juce::int64 written = 0;
    for (;;)
    {
        // Zero or less is the end of the data or a read error; the length test after the loop
        // tells a short entry from a complete one.
        const int got = in->read (buffer, 65536);
        if (got <= 0)
            break;
        written += got;
        budget -= got;
        // Tested before the write, so the staged file never grows past the declared size. An entry
        // of 100000 bytes may arrive as 65536 and 34464; one further byte ends the import. The
        // budget is shared by all entries of one Extract.
        if (written > entry->uncompressedSize || budget < 0)
        {
            error = "\"" + entry->filename + "\" unpacks to more than it declares";
            return false;
        }
        if (! out.write (buffer, (size_t) got))
        {
            error = "\"" + dest.getFullPathName() + "\" cannot be written";
            return false;
        }
    }
    // The stream buffers its output, so a full disk may show only at the flush; the status is
    // asked after it.
    out.flush();
    if (out.getStatus().failed() || written != entry->uncompressedSize)
    {
        error = "\"" + entry->filename + "\" is damaged";
        return false;
    }
    return true;
}
} // namespace

bool ProfileArchive::Extract (juce::ZipFile& zip, const Inspection& inspection, const juce::File& profile,
                              const Limits& limits, const std::function<bool()>& apply, juce::String& error)
{
    if (! inspection.ok || ! profile.createDirectory())
    {
        error = inspection.error.isNotEmpty() ? inspection.error : "the profile folder cannot be made";
        return false;
    }
    // Beside the profile, on the same volume: the files are renamed into place.
    const auto staging = profile.getSiblingFile (profile.getFileName() + ".import").getNonexistentSibling (false);
    const auto backup = profile.getSiblingFile (profile.getFileName() + ".previous").getNonexistentSibling (false);
    // Removes both folders on every way out from here. It runs after any rollBack in this
    // function, which still needs the backups; after a success the replaced files are gone for
    // good.
    struct Cleanup
    {
        juce::File a, b;
        ~Cleanup()
        {
            a.deleteRecursively();
            b.deleteRecursively();
        }
    } cleanup { staging, backup };
    if (! staging.createDirectory())
    {
        error = "no folder for unpacking beside the profile";
        return false;
    }

    // The settings entry, whatever its capitals, becomes the settings file that is applied.
    auto nameOf = [&zip, &inspection] (int index) {
        return index == inspection.settingsEntry ? juce::String (settingsName) : zip.getEntry (index)->filename;
    };
    juce::int64 budget = limits.maxUnpackedBytes;
    // Everything is unpacked before the first rename, so a damaged entry ends the import with the
    // profile's files untouched.
    for (const int index : inspection.entries)
        if (! unpack (zip, index, staging.getChildFile (nameOf (index)), budget, error))
            return false;

    std::vector<Move> moves;
    for (const int index : inspection.entries)
    {
        const auto name = nameOf (index);
        const auto staged = staging.getChildFile (name);
        if (! staged.existsAsFile())
            continue;   // a later entry of the same name took its place already
        Move move { profile.getChildFile (name), {} };
        // The path is tested again because the disk may have changed since Inspect; being first in
        // the chain, the test also keeps folders from being made outside the profile. A folder of
        // that name is not replaced by a file.
        bool ok = staysInside (profile, move.final) && move.final.getParentDirectory().createDirectory()
               && ! move.final.isDirectory();
        if (ok && move.final.exists())
        {
            move.backup = backup.getChildFile (name);
            ok = move.backup.getParentDirectory().createDirectory() && move.final.moveFileTo (move.backup);
        }
        if (ok && ! staged.moveFileTo (move.final))
        {
            // This move is not in the list yet, so rollBack would miss it and its old file is put
            // back here.
            if (move.backup != juce::File())
                move.backup.moveFileTo (move.final);
            ok = false;
        }
        if (! ok)
        {
            error = "\"" + move.final.getFullPathName() + "\" cannot be replaced";
            rollBack (moves);
            return false;
        }
        // Recorded once the renames have succeeded, so rollBack does not delete an old file that
        // is still in its place.
        moves.push_back (move);
    }

    // apply runs with the new files in place and the backups still there, so the files can be put
    // back when it fails. An empty function counts as success.
    if (apply && ! apply())
    {
        error = "the settings could not be applied";
        rollBack (moves);
        return false;
    }
    return true;
}
