// The command table: records, texts, display paths, public names and the
// lookups by identity and name.
#include "CommandsFixture.h"

#include "commands/CommandPublicName.h"
#include "text/KeyCodes.h"
#include "text/KeyNames.h"

using namespace CorvantixTest;

namespace
{
// The trailing underscore keeps the fixture's name apart from CommandTable, the scope that holds
// the generated rows.
class CommandTable_ : public CommandsTest
{
};
}

TEST_F (CommandTable_, SlotsAtTheEdgesOfTheTable)
{
    auto& c = Build();
    // The count includes slot 0 and the two placeholders at the end, so valid ids run from 0 to
    // 1057. An id outside that range gives a null record.
    EXPECT_EQ (c.GetCommandCount(), 1058);
    ASSERT_NE (c.GetCommand (0), nullptr);
    EXPECT_EQ (c.GetCommand (0)->id, 0);
    EXPECT_EQ (c.GetCommand (0)->path, "/Unknown");
    EXPECT_EQ (c.GetCommand (1056)->path, "/Not Implemented");
    EXPECT_EQ (c.GetCommand (1057)->path, "/Not Implemented");
    EXPECT_EQ (c.GetCommand (1058), nullptr);
    EXPECT_EQ (c.GetCommand (-1), nullptr);

    // Every record sits at the index of its id.
    for (int id = 0; id < c.GetCommandCount(); ++id)
        EXPECT_EQ (c.GetCommand (id)->id, id);
}

TEST_F (CommandTable_, FamiliesNumberTheirPaths)
{
    auto& c = Build();
    struct Case { CommandID id; const char* path; CommandID parent; };
    // The number in a path is the id's place in its family, not the id: 443 is tool 5 because that
    // family starts at 439. Slot 987 belongs to no command and has parent 0.
    const Case cases[] = {
        { 9, "/File/Recent Files/Recent 1", 8 },
        { 108, "/File/Recent Files/Recent 100", 8 },
        { 120, "File/Generate/Generate 1", 119 },
        { 259, "/File/Language/Language 32", 227 },
        { 403, "Machine/Outputs/Output 1", 399 },
        { 434, "Machine/Outputs/Output 32", 399 },
        { 443, "/Machine/Tools/Change_Tool 5", 438 },
        { 639, "/Machine/Tools/Select_Tool 100", 539 },
        { 837, "Machine/User Commands/UserCommand 1", 836 },
        { 260, "/File/Update", 227 },
        { 987, "/Unknown", 0 },
    };
    for (const auto& k : cases)
    {
        EXPECT_EQ (c.GetCommand (k.id)->path, k.path) << k.id;
        EXPECT_EQ (c.GetCommand (k.id)->parentId, k.parent) << k.id;
    }
}

TEST_F (CommandTable_, DisplayNamesAreTranslatedUnlessHidden)
{
    // In place before Build, because the names below are read without a refresh first. The keys
    // are paths without their leading marks, so "@@File" is found as "File".
    ScopedTranslation translation ({ { "File", "Datei" }, { "View/Show/Show Grid", "Ansicht/Zeigen/Gitter" } });
    auto& c = Build();

    EXPECT_EQ (c.GetCommand (2)->GetDisplayName(), "Datei");                // "@@File"
    EXPECT_EQ (c.GetCommand (276)->GetDisplayName(), "Gitter");             // last part of the translation
    EXPECT_EQ (c.GetCommand (277)->GetDisplayName(), "Show Axes Lines");    // untranslated item
    EXPECT_EQ (c.GetCommand (443)->GetDisplayName(), "Change_Tool 5");      // hidden: never translated
    // The result tells whether texts were made: false for a hidden command and for a null record,
    // true for a visible one.
    EXPECT_FALSE (c.RefreshCommandTexts (c.GetCommand (443)));
    EXPECT_TRUE (c.RefreshCommandTexts (c.GetCommand (2)));
    EXPECT_FALSE (c.RefreshCommandTexts (nullptr));
}

TEST_F (CommandTable_, DisplayPathWalksTheParents)
{
    auto& c = Build();
    // The names from the parent down to the command are joined with the given separator, so the
    // first "Show" is the parent's name and "Show Axes Lines" the command's own.
    EXPECT_EQ (c.GetCommandDisplayNamePath (277, " "), "Show Show Axes Lines");
    EXPECT_EQ (c.GetCommandDisplayNamePath (712, "/"),
               "Work Position/Offset/Axis To Zero/X");
    EXPECT_EQ (c.GetCommandDisplayNamePath (5000, "/"), "");

    // Leading "*" goes from the command's own name, not from its parents'.
    c.SetCommandName (274, "*Show");
    c.SetCommandName (277, "**Axes");
    EXPECT_EQ (c.GetCommandDisplayNamePath (277, "|"), "*Show|Axes");
}

TEST_F (CommandTable_, ShortcutTextShowsKeyAndAlias)
{
    auto& c = Build();
    const auto ctrlF = KeyCodes::MakeShortcut ('f', KeyCodes::ctrlModifier);

    auto& both = Record (314);
    both.SetBinding (ctrlF, "find", 0);
    // SetBinding is followed by a refresh each time, since the shortcut text is made by
    // RefreshCommandTexts. With both a key and an alias, the alias follows three spaces and a
    // slash, in capitals.
    c.RefreshCommandTexts (&both);
    EXPECT_EQ (both.GetShortcutText(), KeyPressToText (ctrlF) + "   /FIND");

    auto& aliasOnly = Record (3);
    // Key 0 means that no key is bound. The alias then stands alone, without the slash.
    aliasOnly.SetBinding (0, "cls", 0);
    c.RefreshCommandTexts (&aliasOnly);
    EXPECT_EQ (aliasOnly.GetShortcutText(), "CLS");

    // Hidden commands get no shortcut text.
    auto& hidden = Record (443);
    hidden.SetBinding (ctrlF, "t5", 0);
    c.RefreshCommandTexts (&hidden);
    EXPECT_EQ (hidden.GetShortcutText(), "");
}

TEST_F (CommandTable_, EmptyNameRestoresTheDerivedName)
{
    auto& c = Build();
    c.SetCommandName (9, "/home/op/part.nc");
    // A name that was set is shown whole. Its slashes are not taken as path separators, unlike
    // those of a table path.
    EXPECT_EQ (Record (9).GetDisplayName(), "/home/op/part.nc");
    c.SetCommandName (9, "");
    EXPECT_EQ (Record (9).GetDisplayName(), "Recent 1");
    c.SetCommandName (-3, "ignored");   // no record: nothing happens
}

TEST (CommandPublicName, PathsBecomeNames)
{
    // Slashes become dots and spaces become underscores, while commas, dots and minus signs stay.
    // The other marks are dropped with nothing in their place, so "<->" leaves "-" and "X+Y-"
    // becomes "XY-". The last case puts one dropped character between each pair of letters.
    const std::pair<const char*, const char*> cases[] = {
        { "View/Show/Show Grid", "View.Show.Show_Grid" },
        { "@@File", "File" },
        { "/File/Recent Files/Recent 3", "File.Recent_Files.Recent_3" },
        { "View/Show/Show G28, G30", "View.Show.Show_G28,_G30" },
        { "Program/Copy XYZ->UVW", "Program.Copy_XYZ-UVW" },
        { "Program/Swap XYZ<->UVW", "Program.Swap_XYZ-UVW" },
        { "File/Open ...", "File.Open_..." },
        { "Jog/Jog Axis X+Y-", "Jog.Jog_Axis_XY-" },
        { "a\\b:c*d?e\"f|g[h](i)^j#k%l&m!n@o+p=q{r}s't~u", "abcdefghijklmnopqrstu" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (GetCommandName (juce::String (path)), name) << path;
}

TEST_F (CommandTable_, EveryRowIsFoundByItsName)
{
    auto& c = Build();
    // Ids are visited in rising order and each overwrites the entry of its name, so the map ends
    // up holding the highest id.
    std::map<juce::String, CommandID> highest;
    for (int id = 0; id < c.GetCommandCount(); ++id)
        highest[GetCommandName (*c.GetCommand (id))] = id;

    for (int id = 0; id < c.GetCommandCount(); ++id)
    {
        const auto name = GetCommandName (*c.GetCommand (id));
        // Records that share a public name are found as the highest of them.
        EXPECT_EQ (c.FindCommandByName (name), highest[name]) << id;
        EXPECT_EQ (c.FindCommandByName (name.toStdString()), highest[name]) << id;
    }
    EXPECT_EQ (c.FindCommandByName (juce::String ("Not_Implemented")), 1057);
    EXPECT_EQ (c.FindCommandByName (std::string ("Machine.Start")), 350);
    // The lookup is case-sensitive and takes public names, not table paths. A name that is not
    // found gives 0.
    EXPECT_EQ (c.FindCommandByName (std::string ("machine.start")), 0);
    EXPECT_EQ (c.FindCommandByName (std::string ("Machine/Start")), 0);
    EXPECT_EQ (c.FindCommandByName (std::string()), 0);
}

TEST_F (CommandTable_, InitialCheckedStatesComeFromSettingsAndMachine)
{
    // Everything is set before Build, because the initial ticks are worked out while the table is
    // built; no update is called before they are checked.
    host.settings.displayGrid = 1;
    host.settings.displayG30 = 1;
    host.settings.displayGauges = -7;
    host.settings.softLimitsIgnore = 3;
    host.settings.pauseOptionalEnabled = 1;
    host.overrideSpeed = false;
    host.limitsEnabled = true;
    auto& c = Build();

    // Not every tick is a plain copy of its setting. Gauges at -7 are nonzero but still unticked,
    // 281 is ticked by G30 alone, and soft limits are ticked only when they are not ignored.
    const std::pair<CommandID, bool> expected[] = {
        { 276, true },   // displayGrid
        { 275, false },  // displayPosition 0
        { 281, true },   // G28 or G30
        { 284, false },  // gauges only above 0
        { 388, false },  // soft limits ignored
        { 384, true },
        { 364, false },  // feed override from the machine
        { 389, true },
        { 397, true },   // CW starts checked
        { 398, false },
        { 350, false },
    };
    for (const auto& [id, checked] : expected)
        EXPECT_EQ (c.GetCommand (id)->checked.load(), checked) << id;
}

TEST_F (CommandTable_, ToolbarsFollowTheControllerForMistFloodAndSpindle)
{
    auto& c = Build();
    auto& mist = Record (394);
    auto& other = Record (385);

    // The record and the controller flag are made to disagree. The toolbar must follow the flag,
    // and reading it must not change the record's own tick.
    mist.checked = false;
    host.mistFlag = 1;
    EXPECT_TRUE (mist.IsCheckedForToolbar());
    EXPECT_FALSE (mist.checked.load());
    host.mistFlag = 0;
    EXPECT_FALSE (mist.IsCheckedForToolbar());

    host.spindleOnFlag = 1;
    EXPECT_TRUE (Record (396).IsCheckedForToolbar());
    host.floodFlag = 1;
    EXPECT_TRUE (Record (395).IsCheckedForToolbar());

    // A command without a controller flag behind it answers from its own record.
    other.checked = true;
    EXPECT_TRUE (other.IsCheckedForToolbar());
    other.enabled = true;
    EXPECT_TRUE (other.IsEnabledForToolbar());
    EXPECT_FALSE (c.GetCommand (397)->checkedRef.FollowsStatus());
}

TEST_F (CommandTable_, ShutdownEmptiesTheTableAndTheMaps)
{
    auto& c = Build();
    c.Shutdown();
    // After Shutdown the count is 0, so even an id that was valid before gives null, and a lookup
    // by name falls back to 0.
    EXPECT_EQ (c.GetCommandCount(), 0);
    EXPECT_EQ (c.GetCommand (350), nullptr);
    EXPECT_EQ (c.FindCommandByName (std::string ("Machine.Start")), 0);
    // The counters cover the whole life of the table here: Build and Shutdown together make one
    // pipe restart and one stop.
    EXPECT_EQ (host.pipeStops, 1);
    EXPECT_EQ (host.pipeRestarts, 1);
}
