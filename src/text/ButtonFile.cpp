/*
 * Turns lines of button definition text into ButtonDefinition records. ParseLine sorts out empty
 * lines, comments and spacers first, then splits the rest into tokens, lets parseAction create the
 * record from the first two, and fills in caption and attributes from the remainder. Problems
 * travel back as text in the LineResult, so parsing itself logs nothing. The two free functions do
 * the logging: ParseButtonFile for a single line and unknown commands only, LoadButtonFile for a
 * whole file with line numbers.
 */
#include "text/ButtonFile.h"

#include "core/AppServices.h"
#include "core/NumberUtils.h"
#include "core/TextEncoding.h"
#include "text/CommandTableAccess.h"
#include "text/TextFileLines.h"

namespace
{
    // The fewest tokens of a definition: keyword, target and one more.
    constexpr int minDefinitionTokens = 3;
    constexpr int hexDigitBits = 4;
    constexpr std::uint32_t opaqueAlpha = 0xff000000u;

    struct ScriptKeyword
    {
        const char* keyword;
        int action;
    };

    constexpr ScriptKeyword scriptKeywords[] =
    {
        { "expr",   ButtonActionExpression },
        { "py",     ButtonActionPython },
        { "pythr",  ButtonActionPythonThread },
        { "plugin", ButtonActionPlugin },
    };

    /** The action of a script, expression or plug-in keyword, or -1. */
    int scriptAction (const juce::String& keyword)
    {
        // The comparison is exact, so letter case counts.
        for (const auto& k : scriptKeywords)
            if (keyword == k.keyword)
                return k.action;
        // Action values start at 0, so -1 cannot be mistaken for one; parseAction tests for >= 0.
        return -1;
    }

    juce::String stripQuotes (const juce::String& text)
    {
        // Removes every quote at either end, paired or not; quotes inside the text stay.
        return text.trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");
    }

    /** The two characters backslash and n stand for a line break. */
    juce::String withLineBreaks (const juce::String& text)
    {
        return text.replace ("\\n", "\n");
    }

    bool isTrue (const juce::String& value)
    {
        return value.equalsIgnoreCase ("true");
    }

    /** All hexadecimal digits of the text, read left to right into 32 bits
        (other characters are skipped; digits beyond the eighth push the first
        ones out). */
    std::uint32_t hexDigitsValue (const juce::String& text)
    {
        // For "#ff8000" the # is skipped and the six digits give 0x00ff8000. In "0x80ff0000" the 0
        // of the prefix counts as a digit too, but as the first of nine it is shifted out and does
        // no harm.
        std::uint32_t value = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
            if (digit >= 0)
                value = (value << hexDigitBits) | (std::uint32_t) digit;
        }
        return value;
    }

    std::unique_ptr<ButtonDefinition> spacer (std::uint32_t itemId)
    {
        auto item = std::make_unique<ButtonDefinition>();
        item->action = ButtonActionSpacer;
        item->itemId = itemId;
        return item;
    }

    /** Separators and spacers: the first three characters decide. */
    std::unique_ptr<ButtonDefinition> parseSpacer (const juce::String& line)
    {
        if (line.startsWith ("---")) return spacer (ButtonDefinition::separatorBarId);
        if (line.startsWith ("+++")) return spacer (ButtonDefinition::fixedSpacerId);
        if (line.startsWith ("***")) return spacer (ButtonDefinition::flexibleSpacerId);
        return nullptr;
    }

    /** Steps 6 and 7: the tokens and the action with its target. */
    ButtonFile::LineResult parseAction (const juce::StringArray& tokens, int index, const CommandTableAccess& commands)
    {
        ButtonFile::LineResult result;
        // Trims the colon, so "cmd:" and "cmd" are the same keyword. Reading tokens 0 and 1 relies
        // on ParseLine having checked the token count.
        const juce::String keyword = tokens[0].trimCharactersAtEnd (":");
        auto item = std::make_unique<ButtonDefinition>();

        if (keyword == "cmd")
        {
            const juce::String name = stripQuotes (tokens[1]);
            // The lookup gives 0 for an unknown name, and valid ids start at 1. The separate
            // unknownCommand flag lets ParseButtonFile log this problem and no other.
            const int id = commands.FindCommandByName (name);
            if (id < 1)
            {
                result.problem = ButtonFile::CommandNotFoundText (name);
                result.unknownCommand = true;
                return result;
            }
            item->action = ButtonActionCommand;
            item->itemId = (std::uint32_t) id;
        }
        else if (const int action = scriptAction (keyword); action >= 0)
        {
            item->action = action;
            // Index 5 gives 0x80000005. Command ids are positive ints, whose top bit is clear, so
            // the two kinds of id cannot collide.
            item->itemId = (std::uint32_t) index | ButtonDefinition::scriptItemFlag;
            item->script = withLineBreaks (stripQuotes (tokens[1]));
        }
        else
        {
            result.problem = "unknown action \"" + tokens[0] + "\"";
            return result;
        }

        result.item = std::move (item);
        return result;
    }
}

juce::String ButtonFile::CommandNotFoundText (const juce::String& name)
{
    return "Cmd not found: '" + name + "'";
}

ButtonFile::LineResult ButtonFile::ParseLine (const juce::String& line, int index, const CommandTableAccess& commands)
{
    LineResult result;
    if (line.isEmpty() || line.startsWithChar (';'))
        return result;

    // Must come before the token count check, since a lone "---" is a single token. Whatever
    // follows the three characters is ignored.
    if (auto item = parseSpacer (line))
    {
        result.item = std::move (item);
        return result;
    }

    // Blanks and tabs split, except between double quotes; two in a row give an empty token.
    juce::StringArray tokens;
    // The quotes stay in the tokens: name="My tool" remains one token, and stripQuotes removes
    // them later.
    tokens.addTokens (line, " \t", "\"");
    if (tokens.size() < minDefinitionTokens)
    {
        result.problem = "an action, its target and at least one more item are needed";
        return result;
    }

    // Replaces the whole result, so a problem and its unknownCommand flag reach the caller through
    // the early return below.
    result = parseAction (tokens, index, commands);
    if (result.item == nullptr)
        return result;

    // Step 8: a quoted third token is the caption.
    int firstAttribute = 2;
    // The opening quote that the splitting kept tells a caption from an attribute. A later name
    // attribute overwrites the caption.
    if (tokens[2].startsWithChar ('"'))
    {
        result.item->name = stripQuotes (tokens[2]);
        firstAttribute = 3;
    }

    for (int i = firstAttribute; i < tokens.size(); ++i)
        if (tokens[i].isNotEmpty())
            applyAttribute (*result.item, tokens[i]);

    return result;
}

void ButtonFile::applyAttribute (ButtonDefinition& item, const juce::String& token)
{
    // Only the first = splits, so updown=a==b gives the value "a==b". A token without =, or
    // starting with it, becomes the key as a whole with an empty value; a bare "update" therefore
    // sets the flag to false.
    const int equals = token.indexOfChar ('=');
    const juce::String key = equals > 0 ? token.substring (0, equals) : token;
    const juce::String value = equals > 0 ? stripQuotes (token.substring (equals + 1)) : juce::String();

    // Keys that match no branch are ignored without a report. When a key is repeated, the last
    // accepted value wins.
    if (key == "name")             item.name = withLineBreaks (value);
    else if (key == "image")       item.image = value;
    else if (key == "imagechange") item.imageChange = isTrue (value);
    else if (key == "tooltip")     item.tooltip = value;
    else if (key == "updown")      item.updown = value;
    else if (key == "enable")      item.enable = value;
    else if (key == "update" || key == "updatefast") item.update = isTrue (value);
    else if (key == "val")         item.val = value;
    else if (key == "param")       item.param = value;
    else if (key == "stroke")
    {
        double stroke = 0.0;
        // The field changes only when the number parses; otherwise it keeps its earlier value, by
        // default the negative one that leaves the icon's stroke alone. The size and num branches
        // work the same way.
        if (Corvantix::ParseDoubleC (value.toRawUTF8(), stroke))
            item.stroke = (float) stroke;
    }
    else if (key == "color")
    {
        // The alpha is forced to opaque, so black, "#000000", becomes 0xff000000 and stays
        // distinct from 0, the toolbar's default colour. Any alpha digits in the text are
        // overridden, and a value without either prefix changes nothing.
        if (value.startsWith ("0x") || value.startsWithChar ('#'))
            item.colour = hexDigitsValue (value) | opaqueAlpha;
    }
    else if (key == "size")
    {
        int size = 0;
        if (Corvantix::ParseInt (Corvantix::JuceToStdString (value), size))
            item.size = size;
    }
    else if (key == "typ")
    {
        if (value.startsWith ("me"))      item.style = ButtonDefinition::styleMenu;
        else if (value.startsWith ("sl")) item.style = ButtonDefinition::styleSlider;
    }
    else if (key == "num")
    {
        int num = 0;
        if (Corvantix::ParseIntHex (Corvantix::JuceToStdString (value), num))
            item.num = num;
    }
}

//==============================================================================
std::unique_ptr<ButtonDefinition> ParseButtonFile (const juce::String& line, int index,
                                                   const CommandTableAccess& commands)
{
    auto result = ButtonFile::ParseLine (line, index, commands);
    if (result.unknownCommand)
        Corvantix::GetAppServices().LogAddLine (result.problem, true);
    // The move is needed because a member of a local is not moved implicitly on return, and a
    // unique_ptr cannot be copied.
    return std::move (result.item);
}

int LoadButtonFile (const juce::File& file, ButtonFile::DefinitionList& list, const CommandTableAccess& commands)
{
    const TextFileLines lines = TextFileLines::Read (file, ButtonFile::maxLineBytes, ButtonFile::maxFileBytes);
    const juce::String fileName = file.getFileName();
    auto report = [&fileName] (int number, const juce::String& problem)
    {
        Corvantix::GetAppServices().LogAddLine ("|!" + fileName + ", line " + juce::String (number) + ": " + problem, true);
    };

    if (lines.GetStatus() == TextFileLines::Status::Missing)
        return 0;
    if (lines.GetStatus() != TextFileLines::Status::Read)
    {
        Corvantix::GetAppServices().LogAddLine ("|!" + fileName + ": " + lines.DescribeStatus() + "; no buttons read", true);
        return 0;
    }

    int appended = 0;
    for (const auto& line : lines.GetLines())
    {
        if (line.tooLong)
        {
            report (line.number, "the line is too long; ignored");
            continue;
        }
        if (line.notUtf8)
        {
            report (line.number, "the line is not UTF-8 text; ignored");
            continue;
        }

        // The index counts records in the list, not lines of the file: with four records present
        // the next line gets 5. A line that gives no item leaves the number for the next one, and
        // a second file loaded into the same list continues the count, which keeps script item ids
        // distinct.
        auto result = ButtonFile::ParseLine (line.text.trim(), (int) list.size() + 1, commands);
        if (result.item != nullptr)
        {
            list.push_back (std::move (result.item));
            ++appended;
        }
        else if (result.problem.isNotEmpty())
            report (line.number, result.problem);
    }
    return appended;
}
