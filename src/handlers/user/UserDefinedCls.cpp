/*
 * Builds the menu lists from the files of a profile folder. Reload collects and sorts the paths,
 * lets ParseHeader take name, description, exec text and number from the leading comment lines,
 * and swaps the finished list in. Files are read outside the lock, so readers wait only for the
 * swap. An index holds only until the next reload: the list may change between GetCount and
 * GetItem, and callers have to expect null.
 */
#include "handlers/user/UserDefinedCls.h"

namespace
{
// The range from tab to carriage return also holds line feed, vertical tab and form feed.
bool isBlank (juce::juce_wchar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

juce::String trimBlanksStart (const juce::String& s)
{
    int i = 0;
    while (i < s.length() && isBlank (s[i]))
        ++i;
    return s.substring (i);
}

juce::String trimBlanksEnd (const juce::String& s)
{
    int end = s.length();
    while (end > 0 && isBlank (s[end - 1]))
        --end;
    return s.substring (0, end);
}

juce::String trimBlanks (const juce::String& s) { return trimBlanksEnd (trimBlanksStart (s)); }

/** The rest of a "(name" or "(desc" line: blanks and commas off the front, blanks and ")" off the end. */
juce::String cleanComment (const juce::String& rest)
{
    // Blanks go before and after the commas, so ", Probe Z, 12)" becomes "Probe Z, 12"; commas
    // inside the text stay for the caller to split at.
    auto s = trimBlanksStart (trimBlanksStart (rest).trimCharactersAtStart (","));
    return trimBlanksEnd (trimBlanksEnd (s).trimCharactersAtEnd (")"));
}

/** The decimal integer at the start of text; 0 when there is none. */
int32_t parseInt (const juce::String& text)
{
    const auto digits = text.trimStart();
    // i is the place of the first digit, past a sign if there is one: "-5 mm" gives -5, "T5" gives
    // 0.
    int i = (digits.startsWithChar ('-') || digits.startsWithChar ('+')) ? 1 : 0;
    if (i >= digits.length() || ! juce::CharacterFunctions::isDigit (digits[i]))
        return 0;
    return (int32_t) digits.getLargeIntValue();
}

juce::StringArray readLines (const juce::File& file)
{
    // A file that cannot be opened gives no lines, which ParseHeader treats like a file without
    // any: it is not listed.
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block, UserDefinedCls::headerBytes);
    juce::StringArray lines;
    lines.addLines (block.toString());
    return lines;
}
} // namespace

bool UserDefinedCls::ParseHeader (const juce::File& file, bool& nameFound, juce::String& name, juce::String& description,
                                  juce::String& exec, int32_t& number)
{
    // All results are reset first, so a false return never leaves values of another file in them.
    nameFound = false;
    name.clear();
    description.clear();
    exec.clear();
    number = 0;
    if (! file.existsAsFile() || file.getSize() == 0)
        return false;
    const auto lines = readLines (file);
    if (lines.isEmpty())
        return false;

    const bool python = file.getFileExtension().equalsIgnoreCase (".py");
    bool descFound = false, execFound = false;
    for (int i = 0; i < lines.size(); ++i)
    {
        // Without this a G-code file with a "#!" line would end its header right there, as the
        // line starts with none of '%', ';' and '('.
        if (i == 0 && lines[0].startsWith ("#!"))
            continue;
        const auto line = trimBlanksStart (lines[i]);
        if (line.isEmpty())
            continue;
        if (! python)
        {
            if (line.startsWithChar ('%') || line.startsWithChar (';'))
                continue;
            // The first line that is no comment is the first block; name lines after it are not
            // seen.
            if (! line.startsWithChar ('('))
                break;
            const auto head = line.substring (0, 5);
            if (head.equalsIgnoreCase ("(name"))
            {
                const auto text = cleanComment (line.substring (5));
                // The first comma splits: "(name Probe Z, 12)" gives the name "Probe Z" and the
                // number 12. Without a comma the number stays 0.
                const int comma = text.indexOfChar (',');
                if (comma >= 0)
                {
                    name = trimBlanks (text.substring (0, comma));
                    number = parseInt (trimBlanksStart (text.substring (comma + 1)));
                }
                else
                    name = text;
                nameFound = true;
                if (descFound)
                    break;
            }
            else if (head.equalsIgnoreCase ("(desc"))
            {
                description = cleanComment (line.substring (5));
                descFound = true;
                if (nameFound)
                    break;
            }
            // Other comments do not end the header, so a licence or tool note may stand above the
            // name.
            continue;
        }

        if (! line.startsWithChar ('#'))
            break;
        const auto text = trimBlanksStart (line.trimCharactersAtStart ("#"));
        const int equals = text.indexOfChar ('=');
        if (equals < 0)
            continue;
        // Only the first four characters before the '=' count, so "description = x" sets the
        // description too. The minimum keeps the key from running into the value when less stands
        // before the '='.
        const auto key = text.substring (0, juce::jmin (4, equals));
        // Split at the first '=' only: "exec = a=1" gives "a=1".
        const auto value = trimBlanks (text.substring (equals + 1));
        if (key.equalsIgnoreCase ("name"))
        {
            name = value;
            nameFound = true;
        }
        else if (key.equalsIgnoreCase ("desc"))
        {
            description = value;
            descFound = true;
        }
        else if (key.equalsIgnoreCase ("exec"))
        {
            exec = value;
            execFound = true;
        }
        // A Python file without an exec line is read on to its first line that is neither blank
        // nor a comment.
        if (nameFound && descFound && execFound)
            break;
    }

    // An empty name line counts as none. The file name then serves, "010_Face.gcode" as "Face",
    // while the description, exec text and number found so far are kept.
    if (nameFound && name.isNotEmpty())
        return true;
    name = file.getFileNameWithoutExtension().trimCharactersAtStart ("0123456789_");
    return true;
}

int UserDefinedCls::Reload (const juce::File& profile)
{
    std::vector<std::shared_ptr<const UserDefinedItem>> found;
    const auto folder = profile.getChildFile (folderName);
    // With no profile or no such folder, found stays empty and the swap below empties the list.
    if (profile != juce::File() && folder.isDirectory())
    {
        juce::StringArray paths;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            if (! f.getFileName().startsWithChar ('.'))
                paths.add (f.getFullPathName());
        // Compares character by character and by case, so "10_a" comes before "2_b"; numeric
        // prefixes need equal lengths. The place in this order decides the command number, so a
        // new file can shift those after it.
        paths.sort (false);
        for (const auto& path : paths)
        {
            auto item = std::make_shared<UserDefinedItem>();
            bool nameFound = false;
            if (! ParseHeader (juce::File (path), nameFound, item->name, item->description, item->exec, item->number))
                continue;
            item->path = path;
            found.push_back (std::move (item));
        }
    }
    // found was declared before the guard and is destroyed after it, so the old list is released
    // once the lock is free again.
    const std::lock_guard<std::mutex> guard (lock);
    items.swap (found);
    return (int) items.size();
}

int UserDefinedCls::GetCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) items.size();
}

std::shared_ptr<const UserDefinedItem> UserDefinedCls::GetItem (int index) const
{
    // The reference is copied under the lock; afterwards the item no longer depends on the list.
    const std::lock_guard<std::mutex> guard (lock);
    if (index < 0 || index >= (int) items.size())
        return nullptr;
    return items[(size_t) index];
}

void UserDefinedCls::Clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    items.clear();
}
