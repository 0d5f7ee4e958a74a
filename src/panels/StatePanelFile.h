#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The state panel files of a profile ("State" N ".txt" or "State" N "_"
    title ".txt") and the grammar of their lines: fields split at spaces and
    tabs with double-quoted parts kept whole, a key, the format and caption
    fields of parameter and expression lines, and name=value attributes.
    Plain text work without a screen; any thread. */
class StatePanelFile
{
public:
    /** Numbers below this may be missing; the first missing one from here on ends the search. */
    static constexpr int searchAllBelow = 30;
    /** The room a "---" line leaves, pixels. */
    static constexpr int gapHeight = 15;

    struct Found
    {
        juce::File file;
        juce::String name;      ///< the panel's initial name
        int number = 0;
    };

    struct Attribute
    {
        juce::String name, value;
    };

    /** The panel files of the folder in the order of their numbers. */
    static std::vector<Found> FindFiles (const juce::File& folder);
    /** The fields of a trimmed line; quotes stay in the fields. */
    static juce::StringArray SplitFields (const juce::String& line);
    /** The field with double quotes trimmed from both ends. */
    static juce::String Unquote (const juce::String& field);
    /** The key of a line's first field: a trailing ":" removed. */
    static juce::String Key (const juce::String& field);
    /** Format code of a "param" or "expr" line's third field ("B" -1, "X" -2, "T" -3, "DT" -4, "C" -5, else decimals). */
    static int ParseFormat (const juce::String& field);
    /** Caption of the fourth field ("name=" removed, quotes trimmed). */
    static juce::String ParseCaption (const juce::String& field);
    /** The attributes from field index first on. */
    static std::vector<Attribute> ParseAttributes (const juce::StringArray& fields, int first);
    /** A "0x" or "#" hexadecimal colour made opaque; false for any other text. */
    static bool ParseColour (const juce::String& value, juce::Colour& colour);
    /** A "size" attribute's value, limited to 20 .. 100. */
    static int ParseSize (const juce::String& value);
};
