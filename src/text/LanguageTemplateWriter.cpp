/*
 * Assembles the template in one string by walking the catalogue lines in order. A key line asks
 * the caller's translate function for its value, while the menu line hands the string to
 * writeMenuEntries, which takes names and captions straight from the command table.
 */
#include "text/LanguageTemplateWriter.h"
#include "core/TextEncoding.h"

#include "text/CommandTableAccess.h"
#include "text/LanguageFileParser.h"
#include "text/TextCatalogue.h"

namespace
{
    constexpr const char* lineEnd = "\n";

    bool isProfileCommand (int id)
    {
        // Both ranges include their ends: 120 to 219 and 837 to 936.
        return (id >= LanguageTemplateWriter::firstGeneratorCommand && id <= LanguageTemplateWriter::lastGeneratorCommand)
            || (id >= LanguageTemplateWriter::firstUserCommand && id <= LanguageTemplateWriter::lastUserCommand);
    }
}

juce::String LanguageTemplateWriter::BuildText (const juce::String& languageName, const TranslateFunction& translate,
                                                const CommandTableAccess* commands)
{
    juce::String out;
    out.preallocateBytes (64 * 1024);

    out << LanguageFileParser::namePrefix << languageName << ")" << lineEnd << lineEnd;

    const auto* lines = TextCatalogue::GetLines();
    for (int i = 0; i < TextCatalogue::GetLineCount(); ++i)
    {
        const auto& line = lines[i];
        switch (line.kind)
        {
            case TextCatalogue::LineKind::Section:
                out << ";" << Corvantix::ExternalUtf8ToJuceString (line.text) << lineEnd;
                break;
            case TextCatalogue::LineKind::Key:
            {
                const auto key = Corvantix::ExternalUtf8ToJuceString (line.text);
                out << key << "=" << translate (key) << lineEnd;
                break;
            }
            case TextCatalogue::LineKind::GroupEnd:
                out << lineEnd;
                break;
            case TextCatalogue::LineKind::MenuCommands:
                // Without a table the section title written before this line stays, just with no
                // entries below it.
                if (commands != nullptr)
                    writeMenuEntries (out, *commands);
                break;
        }
    }
    return out;
}

void LanguageTemplateWriter::writeMenuEntries (juce::String& out, const CommandTableAccess& commands)
{
    for (int index = 0; index <= lastMenuCommandIndex; ++index)
    {
        CommandTableAccess::Command command;
        // A skipped index does not end the loop, so gaps in the table are harmless. This test
        // comes before the group's empty line below, so a skipped command leaves no stray gap in
        // the text.
        if (! commands.GetCommandAt (index, command) || command.id < 1 || isProfileCommand (command.id)
            || command.name.startsWithChar ('/'))
            continue;

        // Each menu or submenu head opens a group of its own.
        if (command.name.startsWithChar ('@'))
            out << lineEnd;

        // The whole run of leading "@" and "/" characters goes, so "@File" is written under the
        // key "File". The value is the table's display text; translate is not asked here.
        out << command.name.trimCharactersAtStart ("@/") << "=" << command.displayText << lineEnd;
    }
}
