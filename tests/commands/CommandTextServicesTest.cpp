// The command table as the text services see it: the menu section of the
// language template, the "cmd" lines of the toolbar button files, the
// File/Language commands and the key names of the menus.
#include "CommandsFixture.h"

#include "commands/CommandTableView.h"
#include "text/ButtonFile.h"
#include "text/KeyCodes.h"
#include "text/LanguageCls.h"
#include "text/LanguageTemplateWriter.h"

using namespace CorvantixTest;

namespace
{
class CommandTextServices : public CommandsTest
{
protected:
    /** The lines of the template's ";Menu" section, up to the next section. */
    static juce::StringArray MenuSection (const juce::String& templateText)
    {
        juce::StringArray lines;
        lines.addLines (templateText);
        const int start = lines.indexOf (";Menu");
        EXPECT_GE (start, 0);
        juce::StringArray section;
        for (int i = start + 1; i < lines.size() && ! lines[i].startsWithChar (';'); ++i)
            section.add (lines[i]);
        return section;
    }
};
}

TEST_F (CommandTextServices, EnglishTemplateWrittenWithTheTableHasItsMenuSection)
{
    auto& c = Build();
    const CommandTableView view (c);
    TempFolder lang;
    LanguageCls language;
    language.SetLanguageFolder (lang.Folder());
    ASSERT_TRUE (language.WriteEnglishTable (&view));

    const auto section = MenuSection (lang.File (LanguageCls::templateFileName).loadFileAsString());

    // Menu heads open a group; entries carry the caption the menus show.
    for (const char* line : { "File=File", "File/Close=Close", "File/Open ...=Open ...", "File/Generate=Generate",
                              "File/Language=Language", "Help/About ...=About ..." })
        EXPECT_TRUE (section.contains (line)) << line;
    const int fileHead = section.indexOf ("File=File");
    ASSERT_GT (fileHead, 0);
    EXPECT_EQ (section[fileHead - 1], "");
    EXPECT_LT (fileHead, section.indexOf ("File/Close=Close"));
    EXPECT_LT (section.indexOf ("File/Close=Close"), section.indexOf ("Help/About ...=About ..."));

    // Hidden commands, the profile's generators and user commands and the
    // jog group after the menus are not for translators.
    for (const auto& line : section)
    {
        EXPECT_FALSE (line.startsWith ("File/Recent Files/Recent ")) << line;
        EXPECT_FALSE (line.startsWith ("File/Language/Language ")) << line;
        EXPECT_FALSE (line.startsWith ("File/Generate/Generate ")) << line;
        EXPECT_FALSE (line.startsWith ("Machine/User Commands/UserCommand ")) << line;
        EXPECT_FALSE (line.startsWith ("Jog")) << line;
        EXPECT_FALSE (line.startsWith ("Not Implemented")) << line;
        EXPECT_FALSE (line.startsWith ("Unknown")) << line;
    }

    // The template reads back as a language whose menu captions are the English ones.
    ASSERT_TRUE (language.LoadLanguageFile (LanguageCls::templateFileName));
    EXPECT_EQ (language.Translate ("File/Open ..."), "Open ...");
}

TEST_F (CommandTextServices, TemplateWriterRangesAreTheTablesFamilies)
{
    Build();
    struct Case { int first; int last; CommandFamily family; };
    const Case cases[] = {
        { LanguageTemplateWriter::firstGeneratorCommand, LanguageTemplateWriter::lastGeneratorCommand,
          CommandFamily::generator },
        { LanguageTemplateWriter::firstUserCommand, LanguageTemplateWriter::lastUserCommand,
          CommandFamily::userCommand },
        { LanguageCls::firstLanguageCommand, LanguageCls::lastLanguageCommand, CommandFamily::language },
    };
    for (const auto& k : cases)
    {
        EXPECT_NE (Record (k.first - 1).row.family, k.family) << k.first;
        for (int id = k.first; id <= k.last; ++id)
            EXPECT_EQ (Record (id).row.family, k.family) << id;
        EXPECT_NE (Record (k.last + 1).row.family, k.family) << k.last;
    }
    // The menu section ends where the jog group begins.
    EXPECT_EQ (Record (LanguageTemplateWriter::lastMenuCommandIndex + 1).path, "@@Jog");
}

TEST_F (CommandTextServices, LanguageListEntriesAreTheFileLanguageCommands)
{
    Build();
    for (int index = 0; index < LanguageCls::maxMenuLanguages; ++index)
    {
        const int id = LanguageCls::GetLanguageCommandId (index);
        auto& record = Record (id);
        EXPECT_EQ (record.path, LanguageCls::GetLanguageCommandName (index)) << index;
        EXPECT_EQ (record.row.familyNumber, index + 1) << index;
        EXPECT_EQ (Record (record.parentId).path, "File/Language") << index;
        EXPECT_EQ (LanguageCls::GetLanguageIndexOfCommand (id), index);
    }
    // The list may be longer than the menu: the entries past it have no command.
    EXPECT_EQ (LanguageCls::GetLanguageCommandId (LanguageCls::maxMenuLanguages), 0);
    EXPECT_NE (Record (LanguageCls::lastLanguageCommand + 1).row.family, CommandFamily::language);
}

TEST_F (CommandTextServices, ButtonFileCommandsAreFoundByPublicName)
{
    auto& c = Build();
    const CommandTableView view (c);

    auto item = ParseButtonFile ("cmd File.Open_... \"Open\"", 1, view);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->action, ButtonActionCommand);
    EXPECT_EQ (item->itemId, 4u);
    EXPECT_EQ (item->name, "Open");

    // Public names compare exactly.
    EXPECT_EQ (ParseButtonFile ("cmd file.open_...", 2, view), nullptr);
    EXPECT_EQ (ParseButtonFile ("cmd File.No_Such_Command", 3, view), nullptr);
}

TEST_F (CommandTextServices, ViewOfATableNotBuiltHasNoRecords)
{
    CommandsCls unbuilt (host, host);
    const CommandTableView view (unbuilt);
    CommandTableAccess::Command command;
    EXPECT_FALSE (view.GetCommandAt (3, command));
    EXPECT_EQ (view.FindCommandByName ("File.Close"), 0);

    auto& c = Build();
    const CommandTableView built (c);
    ASSERT_TRUE (built.GetCommandAt (3, command));
    EXPECT_EQ (command.id, 3);
    EXPECT_EQ (command.name, "File/Close");
    EXPECT_EQ (command.displayText, "Close");
    EXPECT_FALSE (built.GetCommandAt (c.GetCommandCount(), command));
}

// The menus show the key names of the text services, number pad and media keys included.
TEST_F (CommandTextServices, MenuShortcutTextsNameTheKeys)
{
    auto& c = Build();
    struct Case { int keyCode; std::uint32_t modifiers; const char* alias; const char* expected; };
    const Case cases[] = {
        { KeyCodes::numberPad0 + 7, KeyCodes::ctrlModifier, "", "Ctrl+NUM7" },
        { KeyCodes::FunctionKey (5), KeyCodes::shiftModifier, "run", "Shift+F5   /RUN" },
        { KeyCodes::deleteKey, 0, "", "Delete" },
        { KeyCodes::playKey, KeyCodes::altModifier, "", "Alt+Play" },
    };
    auto& record = Record (3);
    for (const auto& k : cases)
    {
        record.SetBinding (KeyCodes::MakeShortcut (k.keyCode, k.modifiers), k.alias, 0);
        c.RefreshCommandTexts (&record);
        EXPECT_EQ (record.GetShortcutText(), k.expected);
    }

    // A built-in default binding of the table (Jog X- on Ctrl+Left, no Keys.txt yet).
    EXPECT_EQ (Record (CommandIds::firstJog).GetShortcutText(), "Ctrl+Left");
}
