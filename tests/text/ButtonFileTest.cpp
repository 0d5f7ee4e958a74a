// Toolbar button definition lines and files.
#include "support/RecordingAppServices.h"
#include "support/TempFolder.h"
#include "text/ButtonFile.h"
#include "text/FakeCommandTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Feeds button definition lines to ParseLine, ParseButtonFile and LoadButtonFile and checks the
// records, the problem texts and the log. The single-line cases sit in a table, where a row
// carries a function that turns a default ButtonDefinition into the expected one, so it names just
// the fields its line sets. The file tests write a real file in a temporary folder and check which
// lines become records, how script ids are numbered and what is logged. Command names in the lines
// are resolved through one small fake table.
constexpr int startCommand = 350;
constexpr int openCommand = 4;

// Lines find a command by its public name, the fourth argument of Add. The fake compares names by
// exact case and returns 0 for one it lacks, which is why "machine.start" is expected to fail
// while "Machine.Start" gives 350.
CorvantixTest::FakeCommandTable commandTable()
{
    CorvantixTest::FakeCommandTable table;
    table.Add (startCommand, "Machine/Start", "Start", "Machine.Start");
    table.Add (openCommand, "File/Open ...", "Open ...", "File.Open");
    return table;
}

/** Every field of two records, so a case states only what differs from the defaults. */
void expectSameFields (const ButtonDefinition& got, const ButtonDefinition& want, const char* line)
{
    // The checks are non-fatal, so one run shows all differing fields of a record, each with the
    // line that was parsed. A field added to ButtonDefinition goes unchecked until it gets its own
    // check here.
    EXPECT_EQ (got.style, want.style) << line;
    EXPECT_EQ (got.action, want.action) << line;
    EXPECT_EQ (got.itemId, want.itemId) << line;
    EXPECT_EQ (got.script, want.script) << line;
    EXPECT_EQ (got.name, want.name) << line;
    EXPECT_EQ (got.num, want.num) << line;
    EXPECT_EQ (got.tooltip, want.tooltip) << line;
    EXPECT_EQ (got.image, want.image) << line;
    EXPECT_EQ (got.imageChange, want.imageChange) << line;
    // Equal to within a few units in the last place, so rounding in the conversion from text does
    // not fail a case.
    EXPECT_FLOAT_EQ (got.stroke, want.stroke) << line;
    EXPECT_EQ (got.colour, want.colour) << line;
    EXPECT_EQ (got.updown, want.updown) << line;
    EXPECT_EQ (got.enable, want.enable) << line;
    EXPECT_EQ (got.update, want.update) << line;
    EXPECT_EQ (got.size, want.size) << line;
    EXPECT_EQ (got.val, want.val) << line;
    EXPECT_EQ (got.param, want.param) << line;
}

using Fields = std::function<void (ButtonDefinition&)>;

/** An expression button with target "e" at index 7, the base of the attribute cases. */
Fields expr (Fields more = nullptr)
{
    // The extra function is captured by value because the returned one runs long after expr has
    // ended. It is called after the base fields are set, so a case can also override them.
    return [more] (ButtonDefinition& d)
    {
        d.action = ButtonActionExpression;
        // The 7 must match the index that LinesGiveTheirRecords passes to ParseLine, since script
        // items take their id from it.
        d.itemId = 7u | ButtonDefinition::scriptItemFlag;
        d.script = "e";
        if (more)
            more (d);
    };
}

// Three outcomes can be stated: fields with "" for an accepted line, null with "" for a line
// skipped silently, and null with a text for a rejected line.
struct LineCase
{
    const char* line;
    Fields fields;          // null: the line gives no item
    const char* problem;    // part of the problem text; "" for none
};

// The rows state rules that are easy to miss. A third token is required, but a bare x leaves the
// name at its default while "Go" sets it. A second space after "cmd:" yields an empty command
// name. Unknown attributes and unreadable values leave the default and are no problem. Colours
// keep their low 24 bits under an alpha of ff, so #123456789 becomes 0xff456789. An escaped line
// break is decoded in a script and in name=, but not in a quoted caption.
const LineCase lineCases[] =
{
    // Lines that are not items.
    { "", nullptr, "" },
    { "; cmd: Machine.Start \"Go\"", nullptr, "" },
    // Separators and spacers: the first three characters decide.
    { "---", [] (ButtonDefinition& d) { d.action = ButtonActionSpacer; d.itemId = ButtonDefinition::separatorBarId; }, "" },
    { "--- cmd: Machine.Start x", [] (ButtonDefinition& d) { d.action = ButtonActionSpacer; d.itemId = ButtonDefinition::separatorBarId; }, "" },
    { "+++", [] (ButtonDefinition& d) { d.action = ButtonActionSpacer; d.itemId = ButtonDefinition::fixedSpacerId; }, "" },
    { "***x", [] (ButtonDefinition& d) { d.action = ButtonActionSpacer; d.itemId = ButtonDefinition::flexibleSpacerId; }, "" },
    { "**", nullptr, "at least one more" },
    // Commands.
    { "cmd: Machine.Start", nullptr, "at least one more" },
    { "cmd: Machine.Start x", [] (ButtonDefinition& d) { d.itemId = startCommand; }, "" },
    { "cmd Machine.Start \"Go\"", [] (ButtonDefinition& d) { d.itemId = startCommand; d.name = "Go"; }, "" },
    { "cmd:\t\"File.Open\"\t\"Open\"", [] (ButtonDefinition& d) { d.itemId = openCommand; d.name = "Open"; }, "" },
    { "CMD: Machine.Start \"Go\"", nullptr, "unknown action" },
    { "cmd:  Machine.Start \"Go\"", nullptr, "Cmd not found: ''" },
    { "cmd: machine.start \"Go\"", nullptr, "Cmd not found: 'machine.start'" },
    { "cmd: \"Machine.Start\" \"Start\\nNow\" image=start.png imagechange=TRUE tooltip=\"Start the program\"",
      [] (ButtonDefinition& d)
      {
          d.itemId = startCommand;
          d.name = "Start\\nNow";  // the caption token keeps backslash and n
          d.image = "start.png";
          // The value may be written in capitals here, unlike that of typ, where "Menu" is ignored
          // further down.
          d.imageChange = true;
          d.tooltip = "Start the program";
      }, "" },
    // Scripts, expressions and plug-ins.
    { "pythr: \"Scripts/run.py 1 2\" \"Run\" color=#2060C0",
      [] (ButtonDefinition& d)
      {
          d.action = ButtonActionPythonThread;
          d.itemId = 7u | ButtonDefinition::scriptItemFlag;
          // The quotes keep the script and its arguments together as one token, spaces included.
          d.script = "Scripts/run.py 1 2";
          d.name = "Run";
          // The six digits give red, green and blue; the alpha byte ff is added.
          d.colour = 0xff2060c0u;
      }, "" },
    { "py: a\\nb x", [] (ButtonDefinition& d)
      { d.action = ButtonActionPython; d.itemId = 7u | ButtonDefinition::scriptItemFlag; d.script = "a\nb"; }, "" },
    { "plugin: \"MyPlugin\" \"Cut\" val=DoCut param=3", [] (ButtonDefinition& d)
      {
          d.action = ButtonActionPlugin;
          d.itemId = 7u | ButtonDefinition::scriptItemFlag;
          d.script = "MyPlugin";
          d.name = "Cut";
          d.val = "DoCut";
          // Kept as text, whereas num and size are converted to numbers.
          d.param = "3";
      }, "" },
    { "expr: \"x=1\" x", [] (ButtonDefinition& d)
      { d.action = ButtonActionExpression; d.itemId = 7u | ButtonDefinition::scriptItemFlag; d.script = "x=1"; }, "" },
    { "macro: e \"M\"", nullptr, "unknown action" },
    // Attributes, each kind of value.
    { "expr: e x color=#FF0000", expr ([] (ButtonDefinition& d) { d.colour = 0xffff0000u; }), "" },
    { "expr: e x color=0x80FF0000", expr ([] (ButtonDefinition& d) { d.colour = 0xffff0000u; }), "" },
    { "expr: e x color=#123456789", expr ([] (ButtonDefinition& d) { d.colour = 0xff456789u; }), "" },
    { "expr: e x color=red colour=#FF0000", expr(), "" },
    { "expr: e x num=0x1A", expr ([] (ButtonDefinition& d) { d.num = 26; }), "" },
    { "expr: e x num=#1A", expr ([] (ButtonDefinition& d) { d.num = 26; }), "" },
    { "expr: e x num=26", expr ([] (ButtonDefinition& d) { d.num = 26; }), "" },
    { "expr: e x num=abc", expr(), "" },
    { "expr: e x typ=menu", expr ([] (ButtonDefinition& d) { d.style = ButtonDefinition::styleMenu; }), "" },
    { "expr: e x typ=Menu", expr(), "" },
    { "expr: e x typ=slider", expr ([] (ButtonDefinition& d) { d.style = ButtonDefinition::styleSlider; }), "" },
    { "expr: e x stroke=1.5", expr ([] (ButtonDefinition& d) { d.stroke = 1.5f; }), "" },
    { "expr: e x stroke=thick", expr(), "" },
    { "expr: e x size=40", expr ([] (ButtonDefinition& d) { d.size = 40; }), "" },
    { "expr: e x size=wide", expr(), "" },
    { "expr: e x update=true", expr ([] (ButtonDefinition& d) { d.update = true; }), "" },
    { "expr: e x updatefast=True", expr ([] (ButtonDefinition& d) { d.update = true; }), "" },
    { "expr: e x update=true update=no", expr(), "" },
    { "expr: e x name=A\\nB", expr ([] (ButtonDefinition& d) { d.name = "A\nB"; }), "" },
    { "expr: e \"Cap\" name=Other", expr ([] (ButtonDefinition& d) { d.name = "Other"; }), "" },
    { "expr: e tooltip=Hi", expr ([] (ButtonDefinition& d) { d.tooltip = "Hi"; }), "" },
    { "expr: e x updown=\"a == b\" enable=ready", expr ([] (ButtonDefinition& d) { d.updown = "a == b"; d.enable = "ready"; }), "" },
    { "expr: e x  =odd novalue imagechange", expr(), "" },
};

TEST (ButtonFile, LinesGiveTheirRecords)
{
    const auto commands = commandTable();
    for (const auto& c : lineCases)
    {
        // The index shows only in the ids of script items; the command, separator and spacer rows
        // expect ids that do not depend on it.
        const auto result = ButtonFile::ParseLine (c.line, 7, commands);
        // An empty function means that no item is expected. A row with expr() is not empty even
        // without an argument, so it expects an item with just the base fields.
        if (c.fields == nullptr)
            EXPECT_EQ (result.item, nullptr) << c.line;
        else if (result.item == nullptr)
            ADD_FAILURE() << c.line << ": no item (" << result.problem << ")";
        else
        {
            ButtonDefinition want;
            c.fields (want);
            expectSameFields (*result.item, want, c.line);
        }
        // A row with "" passes this check whatever the text, since every string contains the empty
        // one. The next check then demands that the problem is really empty.
        EXPECT_TRUE (result.problem.contains (c.problem)) << c.line << ": " << result.problem;
        EXPECT_EQ (result.problem.isEmpty(), *c.problem == 0) << c.line << ": " << result.problem;
    }
}

TEST (ButtonFile, ParseButtonFileLogsOnlyUnknownCommands)
{
    const auto commands = commandTable();
    // Never handed to the parser, yet it collects what the parser logs, so it must exist before
    // the calls below.
    CorvantixTest::RecordingAppServices services;

    EXPECT_EQ (ParseButtonFile ("cmd: Missing \"X\"", 1, commands), nullptr);
    EXPECT_EQ (ParseButtonFile ("bogus: x y", 1, commands), nullptr);
    EXPECT_EQ (ParseButtonFile ("cmd: Machine.Start", 1, commands), nullptr);
    EXPECT_NE (ParseButtonFile ("cmd: Machine.Start x", 1, commands), nullptr);

    // Compares the whole log: the unknown action and the missing third token also gave null, but
    // without a line of their own.
    EXPECT_EQ (services.GetLines(), juce::StringArray ("Cmd not found: 'Missing'"));
}

TEST (ButtonFile, BadLinesAreReportedByNumberAndTheRestLoads)
{
    CorvantixTest::TempFolder temp;
    CorvantixTest::RecordingAppServices services;
    const auto commands = commandTable();

    const std::string content = "; the top toolbar\n"                          // 1
                                "\n"                                            // 2
                                "---\n"                                         // 3
                                "cmd: Machine.Start \"Start\"\n"                // 4
                                "cmd: Missing \"X\"\n"                          // 5
                                "py: \"a.py\" \"A\"\r\n"                        // 6
                                "bogus: x y\n"                                  // 7
                                "expr: " + std::string (5000, 'x') + " \"L\"\n" // 8
                                "expr: x \"Y\"\n"                               // 9
                                "py: \"\xff.py\" \"Bad\"\n"                     // 10
                                "cmd: File.Open\n"                              // 11
                                "   +++   \n";                                  // 12
    const auto file = temp.File ("BtnTop.txt");
    // Written as raw bytes, so that the lone 0xff and the carriage return reach the loader
    // unchanged.
    ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));

    ButtonFile::DefinitionList list;
    EXPECT_EQ (LoadButtonFile (file, list, commands), 5);

    // Fatal on a mismatch, because the indexing below needs five records.
    ASSERT_EQ (list.size(), 5u);
    EXPECT_EQ (list[0]->itemId, ButtonDefinition::separatorBarId);
    EXPECT_EQ (list[1]->itemId, (std::uint32_t) startCommand);
    // Script ids count the records accepted before them, plus 1.
    EXPECT_EQ (list[2]->itemId, 3u | ButtonDefinition::scriptItemFlag);
    EXPECT_EQ (list[2]->script, "a.py");
    EXPECT_EQ (list[3]->itemId, 4u | ButtonDefinition::scriptItemFlag);
    EXPECT_EQ (list[3]->name, "Y");
    EXPECT_EQ (list[4]->itemId, ButtonDefinition::fixedSpacerId);

    const juce::StringArray expected { "BtnTop.txt, line 5: Cmd not found: 'Missing'",
                                       "BtnTop.txt, line 7: unknown action",
                                       "BtnTop.txt, line 8: the line is too long",
                                       "BtnTop.txt, line 10: the line is not UTF-8",
                                       "BtnTop.txt, line 11: " };
    const auto logged = services.GetLines();
    // The loop runs over the expected texts, so without this check a surplus log line would go
    // unnoticed.
    ASSERT_EQ (logged.size(), expected.size()) << logged.joinIntoString ("\n");
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE (logged[i].contains (expected[i])) << logged[i];
}

TEST (ButtonFile, AppendsToTheListAndCountsItsRecords)
{
    CorvantixTest::TempFolder temp;
    CorvantixTest::RecordingAppServices services;
    const auto commands = commandTable();
    const auto file = temp.File ("BtnLeft.txt");
    ASSERT_TRUE (file.replaceWithText ("---\npy: a x\n"));

    ButtonFile::DefinitionList list;
    // The return value counts the records this call added, not the size of the list, so the second
    // load gives 2 again.
    ASSERT_EQ (LoadButtonFile (file, list, commands), 2);
    EXPECT_EQ (list[1]->itemId, 2u | ButtonDefinition::scriptItemFlag);

    // The list keeps its first two records, so the second script has three before it and gets
    // number 4. Counting by list rather than by file keeps ids distinct when several files fill
    // one list.
    ASSERT_EQ (LoadButtonFile (file, list, commands), 2);
    EXPECT_EQ (list[3]->itemId, 4u | ButtonDefinition::scriptItemFlag);

    // A missing file is no error: the toolbar has no buttons of its own then.
    EXPECT_EQ (LoadButtonFile (temp.File ("BtnRight.txt"), list, commands), 0);
    EXPECT_EQ (list.size(), 4u);
    EXPECT_TRUE (services.GetLines().isEmpty());
}
}
