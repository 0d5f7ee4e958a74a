/*
 * Finds the numbered panel files of a folder and takes their lines apart. A line goes through
 * SplitFields first; the other parsers then work on single fields and strip the quotes that the
 * split left in. No state is kept between calls, and malformed numbers fall back to a value
 * instead of failing.
 */
#include "panels/StatePanelFile.h"

std::vector<StatePanelFile::Found> StatePanelFile::FindFiles (const juce::File& folder)
{
    std::vector<Found> found;
    if (! folder.isDirectory())
        return found;
    const auto listing = folder.findChildFiles (juce::File::findFiles, false, "State*");
    for (int n = 1;; ++n)
    {
        const juce::String plain = "State" + juce::String (n);
        const auto exact = folder.getChildFile (plain + ".txt");
        // The plain name wins: when State3.txt exists, a State3_Tool.txt is not listed.
        if (exact.existsAsFile())
        {
            found.push_back ({ exact, plain, n });
            continue;
        }
        bool any = false;
        for (const auto& f : listing)
        {
            const auto fileName = f.getFileName();
            // The underscore keeps State1 from matching State10_Tool.txt.
            if (fileName.startsWith (plain + "_") && fileName.endsWith (".txt"))
            {
                // Cut at the first underscore only, so State3_Tool_A.txt gets the title "Tool_A".
                const auto title = f.getFileNameWithoutExtension().fromFirstOccurrenceOf ("_", false, false);
                found.push_back ({ f, title, n });
                any = true;
                // One file per number: of several titles the first in the listing is taken.
                break;
            }
        }
        // With only State1 and State32 present, the search ends at 30 and State32 is not found.
        if (! any && n >= searchAllBelow)
            break;
    }
    return found;
}

// The line name="Feed rate" size=40 gives two fields, name="Feed rate" with its quotes and
// size=40. Runs of blanks make no empty fields, and a quote left open takes in the rest of the
// line.
juce::StringArray StatePanelFile::SplitFields (const juce::String& line)
{
    juce::StringArray fields;
    juce::String current;
    bool quoted = false, inField = false;
    for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
            quoted = ! quoted;
        if (! quoted && (c == ' ' || c == '\t'))
        {
            if (inField)
                fields.add (current);
            current.clear();
            inField = false;
            continue;
        }
        current += juce::String::charToString (c);
        inField = true;
    }
    if (inField)
        fields.add (current);
    return fields;
}

juce::String StatePanelFile::Unquote (const juce::String& field)
{
    return field.trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");
}

juce::String StatePanelFile::Key (const juce::String& field)
{
    return field.endsWithChar (':') ? field.dropLastCharacters (1) : field;
}

// Both typ="DT" and DT give -4. Letter case counts, and text that is neither a code nor a number
// gives 0.
int StatePanelFile::ParseFormat (const juce::String& field)
{
    auto t = field.startsWith ("typ=") ? field.substring (4) : field;
    t = Unquote (t);
    if (t == "B")  return -1;
    if (t == "X")  return -2;
    if (t == "T")  return -3;
    if (t == "DT") return -4;
    if (t == "C")  return -5;
    return t.getIntValue();
}

juce::String StatePanelFile::ParseCaption (const juce::String& field)
{
    return Unquote (field.startsWith ("name=") ? field.substring (5) : field);
}

std::vector<StatePanelFile::Attribute> StatePanelFile::ParseAttributes (const juce::StringArray& fields, int first)
{
    std::vector<Attribute> out;
    for (int i = first; i < fields.size(); ++i)
    {
        const auto& f = fields[i];
        if (f.isEmpty())
            continue;
        // Split at the first "=", so a value may itself contain one; a word without "=" becomes a
        // name with an empty value.
        if (f.containsChar ('='))
            out.push_back ({ f.upToFirstOccurrenceOf ("=", false, false),
                             Unquote (f.fromFirstOccurrenceOf ("=", false, false)) });
        else
            out.push_back ({ f, {} });
    }
    return out;
}

bool StatePanelFile::ParseColour (const juce::String& value, juce::Colour& colour)
{
    juce::String digits;
    if (value.startsWith ("0x"))
        digits = value.substring (2);
    else if (value.startsWithChar ('#'))
        digits = value.substring (1);
    else
        return false;
    // "#FF8000" is read as 0x00FF8000, which alone would be fully transparent; the alpha is
    // therefore set to 0xff, also over one given in the text.
    colour = juce::Colour ((juce::uint32) digits.getHexValue64()).withAlpha ((juce::uint8) 0xff);
    return true;
}

int StatePanelFile::ParseSize (const juce::String& value)
{
    // "150" gives 100; text without a number counts as 0 and gives 20.
    return juce::jlimit (20, 100, value.getIntValue());
}
