// Keys.txt, the built-in default bindings, the key, alias and input maps and
// their rebuilding.
#include "CommandsFixture.h"

#include "commands/KeysFile.h"
#include "text/KeyCodes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace CorvantixTest;

namespace
{
// The sum is 8858370129 in decimal, the form in which Keys.txt stores it: 2 * 4294967296 is
// 8589934592, and 0x10000051 adds 268435537. The upper 32 bits therefore travel with the key code
// as one 64-bit number, and a 32-bit key field would lose them.
constexpr int64_t ctrlLeft = (2LL << 32) + 0x10000051;
const int64_t f5 = KeyCodes::MakeShortcut (KeyCodes::FunctionKey (5), 0);

class CommandBindings : public CommandsTest
{
};
}

// Table-driven: each row is one line of Keys.txt with the outcome expected from ParseLine.
// Acceptance and reporting are separate results, so a line can enter a binding and still be
// reported, as "Machine/Start=abc" does.
TEST (KeysFileLine, ParsesTheForms)
{
    struct Case
    {
        const char* line;
        bool ok;            // a binding is entered
        const char* path;
        // Read as decimal and signed: 0 stands for no key, and a negative number such as -3 is
        // kept as it is.
        int64_t key;
        // Expected in upper case whatever the line holds, so "cls" becomes CLS; an empty pair of
        // quotes gives an empty alias.
        const char* alias;
        // Read as hexadecimal, unlike the key: the text 105 gives 0x105. Reading stops at the
        // first character that is no hexadecimal digit, so 1G gives 0x1.
        int32_t flags;
        bool noted;         // the line is reported
    };
    // The twenty-digit key shows that an overflowing number wraps modulo 2^64 and is not refused:
    // 99999999999999999999 minus 5 * 18446744073709551616 leaves 7766279631452241919. A second
    // equals sign outside quotes rejects the line, while inside quotes it belongs to the alias.
    const Case cases[] = {
        { "View/Zoom In=268435652", true, "View/Zoom In", 0x100000C4, "", 0, false },
        { "Jog/Jog Axis X-=8858370129/\"\"/1001", true, "Jog/Jog Axis X-", ctrlLeft, "", 0x1001, false },
        { "File/Close=0/\"cls\"", true, "File/Close", 0, "CLS", 0, false },
        { "File/Close=/\"a=b/c\"", true, "File/Close", 0, "A=B/C", 0, false },    // quotes protect = and /
        { "Jog Axis X+=0", true, "Jog/Jog Axis X+", 0, "", 0, false },             // old form without the group
        { "Machine/Start=", true, "Machine/Start", 0, "", 0, false },              // unbound
        { "Machine/Start=5/\"\"/FFFFFFFF", true, "Machine/Start", 5, "", 0, false }, // FFFFFFFF is none
        { "Machine/Start=5/\"\"/105", true, "Machine/Start", 5, "", 0x105, false },
        { "Machine/Start=-3", true, "Machine/Start", -3, "", 0, false },
        // Read leniently: the key is the leading integer of its part, the
        // flags are the hexadecimal digits of theirs, a fourth part is ignored.
        { "Machine/Emergency Stop=27 ", true, "Machine/Emergency Stop", 27, "", 0, false },
        { "Machine/Emergency Stop=27\t", true, "Machine/Emergency Stop", 27, "", 0, false },
        { "Machine/Start= 12abc", true, "Machine/Start", 12, "", 0, false },
        { "Machine/Start=1/\"\"/0x1001", true, "Machine/Start", 1, "", 0x1001, false },
        { "Machine/Start=5/\"x\"/1G", true, "Machine/Start", 5, "X", 0x1, false },
        { "Machine/Start=5/\"x\"/1/2", true, "Machine/Start", 5, "X", 0x1, false },
        { "Machine/Start=99999999999999999999", true, "Machine/Start", (int64_t) 7766279631452241919ull, "", 0, false },
        // No number at all: the command is left without a key, and the line is reported.
        { "Machine/Start=abc", true, "Machine/Start", 0, "", 0, true },
        { "Machine/Start=F5/\"go\"", true, "Machine/Start", 0, "GO", 0, true },
        { "Machine/Start", false, "", 0, "", 0, true },
        { "Machine/Start=1=2", false, "", 0, "", 0, true },
    };
    for (const auto& k : cases)
    {
        // Declared inside the loop, so a reason or binding left by one row cannot satisfy the
        // checks of the next.
        juce::String path, reason;
        KeysFile::Binding b;
        EXPECT_EQ (KeysFile::ParseLine (k.line, path, b, reason), k.ok) << k.line;
        EXPECT_EQ (reason.isNotEmpty(), k.noted) << k.line << ": " << reason;
        // A rejected line promises nothing about path and binding, so they are compared only for
        // accepted rows.
        if (! k.ok)
            continue;
        EXPECT_EQ (path, k.path) << k.line;
        EXPECT_EQ (b.key, k.key) << k.line;
        EXPECT_EQ (b.alias, k.alias) << k.line;
        EXPECT_EQ (b.flags, k.flags) << k.line;
    }

    // Blank lines give nothing and are no error.
    juce::String path, reason;
    // A false result with an empty reason is how the caller tells a line to skip silently from one
    // it has to log.
    KeysFile::Binding b;
    EXPECT_FALSE (KeysFile::ParseLine ("   ", path, b, reason));
    EXPECT_TRUE (reason.isEmpty());
}

TEST_F (CommandBindings, DefaultsApplyAndAreWrittenWhenKeysTxtIsMissing)
{
    auto& c = Build();
    c.RebuildCommandMaps();

    // The shortcut maps are filled from the records by RebuildCommandMaps, so the lookups by key
    // come after it, while the Record checks read the bindings directly.
    EXPECT_EQ (c.FindCommandByKey (f5), 268);                      // F5 "View/Zoom In"
    EXPECT_EQ (c.FindCommandByKey (27), CommandIds::emergencyStop); // Escape
    EXPECT_EQ (Record (1001).keyCode.load(), ctrlLeft);
    EXPECT_EQ (Record (1001).inputFlags.load(), 0x1001);
    // This jog command has input flags but no key. The two are independent, and a key of 0 must
    // not cause the flags to be dropped.
    EXPECT_EQ (Record (1007).keyCode.load(), 0);
    EXPECT_EQ (Record (1007).inputFlags.load(), 0x1007);
    EXPECT_TRUE (Record (268).GetShortcutText().isNotEmpty());

    // The written file holds the defaults, the input flags of the jog
    // commands included, so a second start binds the same.
    const auto text = profile.File ("Keys.txt").loadFileAsString();
    // With no key and no alias the line still carries 0 and an empty pair of quotes, because the
    // flags are found by their position as the third part. The Emergency Stop line has neither
    // alias nor flags and ends right after its key.
    EXPECT_TRUE (text.contains ("Jog/Jog Axis A-=0/\"\"/1007\n")) << text;
    EXPECT_TRUE (text.contains ("Jog/Jog Axis X-=8858370129/\"\"/1001\n")) << text;
    EXPECT_TRUE (text.contains ("Machine/Emergency Stop=27\n")) << text;

    // A second instance on the same profile folder stands for the next program start. This time
    // Keys.txt exists, so its bindings come from the file and not from the built-in table.
    FakeCommandHost second;
    second.profileFolder = profile.Folder();
    CommandsCls again (second, second);
    again.InitCommands();
    for (int id = 1; id < again.GetCommandCount(); ++id)
    {
        EXPECT_EQ (again.GetCommand (id)->keyCode.load(), Record (id).keyCode.load()) << id;
        EXPECT_EQ (again.GetCommand (id)->inputFlags.load(), Record (id).inputFlags.load()) << id;
    }
    // An empty log shows that the parser accepts all the lines the writer produced, without a
    // report.
    EXPECT_EQ (second.GetLog().size(), 0);
}

TEST_F (CommandBindings, DefaultsStayWhenKeysTxtCannotBeWritten)
{
    // Set before Build, which looks for Keys.txt during start-up. The parent folder was never
    // created, so the defaults cannot be saved; they stay bound in memory and the failure costs
    // one log line.
    host.profileFolder = profile.File ("missing/deeper");
    auto& c = Build();
    c.RebuildCommandMaps();
    EXPECT_EQ (c.FindCommandByKey (27), CommandIds::emergencyStop);
    EXPECT_EQ (host.CountLog ("could not be written"), 1);
}

TEST_F (CommandBindings, BadLinesAreReportedAndGoodLinesKept)
{
    // The bad lines stand between good ones on purpose: an error must end neither the reading nor
    // the bindings entered before it.
    WriteKeys ("View/Zoom In=268435652\n"
               "this line has no equals sign\n"
               "\n"
               "No/Such/Command=5\n"
               "Machine/Start=x12\n"
               "Machine/Stop=28/\"halt\"\n"
               "Machine/Emergency Stop=27 \n"
               "Machine/Pause=19\t/\"\"/0x1001\n");
    auto& c = Build();
    c.RebuildCommandMaps();

    // This code is the 268435652 of the first line. It differs from f5, the default key of the
    // same command, so the f5 lookup further down can show that defaults are not mixed into an
    // existing file.
    EXPECT_EQ (c.FindCommandByKey (0x100000C4), 268);
    EXPECT_EQ (c.FindCommandByMdi (std::string ("HALT")), CommandIds::stop);
    // "x12" has no leading integer, so the command is entered with key 0. The digits after the
    // letter are not searched for.
    EXPECT_EQ (Record (CommandIds::start).keyCode.load(), 0);
    // A trailing blank or a written "0x" keeps the key and the flags.
    EXPECT_EQ (c.FindCommandByKey (27), CommandIds::emergencyStop);
    EXPECT_EQ (Record (CommandIds::pause).keyCode.load(), 19);
    EXPECT_EQ (Record (CommandIds::pause).inputFlags.load(), 0x1001);
    // The file exists, so no default applies.
    EXPECT_EQ (c.FindCommandByKey (f5), 0);

    const auto log = host.GetLog();
    ASSERT_EQ (log.size(), 3) << log.joinIntoString ("\n");
    EXPECT_TRUE (log[0].contains ("line 2")) << log[0];
    EXPECT_TRUE (log[1].contains ("line 4") && log[1].contains ("No/Such/Command")) << log[1];
    EXPECT_TRUE (log[2].contains ("line 5")) << log[2];
}

TEST_F (CommandBindings, LaterLinesWinAndOldJogLinesClearBindings)
{
    WriteKeys ("Machine/Pause=8\n"
               "Machine/Pause=9\n"
               "Jog/Jog Axis X+=8858370131/\"\"/1002\n"
               "Jog Axis X+=0\n");
    // The records are checked straight after Build, without a rebuild: start-up has already put
    // the bindings into them, and the maps play no part here.
    auto& c = Build();
    EXPECT_EQ (Record (CommandIds::pause).keyCode.load(), 9);
    // The old form without the group resolves to the same command as the line before it. It
    // replaces the whole binding, so the flags 0x1002 go together with the key although the line
    // names no flags.
    EXPECT_EQ (Record (1002).keyCode.load(), 0);
    EXPECT_EQ (Record (1002).inputFlags.load(), 0);
    // Binding a command twice is legal and leaves no trace in the log.
    EXPECT_EQ (host.GetLog().size(), 0);
    juce::ignoreUnused (c);
}

TEST_F (CommandBindings, ShortcutConflictsGoToTheHigherId)
{
    // All three lines claim the alias X and two claim key 77. Refresh stands last in the file but
    // has the lower id 301, so its loss of the alias shows that the id decides and not the order
    // of the lines.
    WriteKeys ("File/Close=77/\"X\"\n"
               "Machine/Start=77/\"x\"\n"
               "View/Refresh=66/\"X\"\n");
    auto& c = Build();
    c.RebuildCommandMaps();
    EXPECT_EQ (c.FindCommandByKey (77), CommandIds::start);
    // The alias is stored in upper case; the higher id wins it too.
    EXPECT_EQ (c.FindCommandByMdi (std::string ("X")), CommandIds::start);
    // The lookup compares exactly and does not convert, so a caller has to pass the alias in upper
    // case.
    EXPECT_EQ (c.FindCommandByMdi (std::string ("x")), 0);
    EXPECT_EQ (c.FindCommandByMdi (std::wstring (L"X")), CommandIds::start);
    // Keys and aliases are settled separately: Refresh lost its alias but is still found by its
    // own key.
    EXPECT_EQ (c.FindCommandByKey (66), 301);
    EXPECT_EQ (c.FindCommandByKey (12345), 0);
}

// A file that exists but cannot be read is not treated like a missing one: neither its own binding
// for 8 nor the default Escape binding for 27 applies.
TEST_F (CommandBindings, UnreadableKeysTxtGivesNoBindings)
{
    WriteKeys ("Machine/Pause=8\n");
    const auto file = profile.File ("Keys.txt");
    ASSERT_TRUE (file.setReadOnly (true));
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    // Root may open a file whatever its mode, so the test tries to open it and does not rely on
    // chmod having an effect.
    juce::FileInputStream probe (file);
    if (probe.openedOk())
        GTEST_SKIP() << "the file stays readable (running as root)";

    auto& c = Build();
    c.RebuildCommandMaps();
    EXPECT_EQ (c.FindCommandByKey (8), 0);
    EXPECT_EQ (c.FindCommandByKey (27), 0);
    EXPECT_EQ (host.CountLog ("could not be read"), 1);
    chmod (file.getFullPathName().toRawUTF8(), 0600);
}

TEST_F (CommandBindings, KeysTxtThatIsNoRegularFileIsRefusedWithALogLine)
{
    const auto file = profile.File ("Keys.txt");
    const auto path = file.getFullPathName().toStdString();
    const auto big = profile.File ("big.txt");
    // The filler repeats a valid 16-character binding and doubles until it passes the limit. Had
    // the file been read, key 8 would be bound, so the failed lookup below shows that the size
    // alone led to the refusal.
    juce::String filler ("Machine/Pause=8\n");
    while (filler.length() <= KeysFile::maxFileBytes)
        filler += filler;
    ASSERT_TRUE (big.replaceWithText (filler));
    // The target of the last row's link. A link is judged by what it points to: this one is read,
    // the one to a device is refused.
    const auto binding = profile.File ("bindings.txt");
    ASSERT_TRUE (binding.replaceWithText ("Machine/Pause=8\n"));

    struct Case
    {
        const char* what;
        // Creates the object under the name Keys.txt and returns whether that worked, so a failed
        // setup is not taken for a refusal.
        std::function<bool()> make;
        const char* reason;     // null: read
    };
    const Case cases[] = {
        { "a FIFO", [&] { return ::mkfifo (path.c_str(), 0600) == 0; }, "not a regular file" },
        { "a link to a device", [&] { return ::symlink ("/dev/zero", path.c_str()) == 0; }, "not a regular file" },
        { "a folder", [&] { return file.createDirectory().wasOk(); }, "not a regular file" },
        { "a file over the limit", [&] { return big.copyFileTo (file); }, "larger than" },
        { "a link to a regular file", [&] { return ::symlink (binding.getFullPathName().toRawUTF8(), path.c_str()) == 0; }, nullptr },
    };
    // All rows use the same path, so it is cleared first. unlink removes files, links and the
    // FIFO, rmdir the folder; whichever does not fit fails, and its result is ignored.
    for (const auto& k : cases)
    {
        ::unlink (path.c_str());
        ::rmdir (path.c_str());
        ASSERT_TRUE (k.make()) << k.what;
        // The host and its log live through all rows, so the count is compared with its value
        // before this row.
        const int before = host.CountLog ("could not be read");
        // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so the
        // kind of file has to be known before its content is read.
        auto& c = Build();      // returns: nothing in its place blocks or grows the start-up
        c.RebuildCommandMaps();
        EXPECT_EQ (c.FindCommandByKey (27), 0) << k.what << ": the file exists, so no default applies";
        if (k.reason == nullptr)
        {
            EXPECT_EQ (c.FindCommandByKey (8), CommandIds::pause) << k.what;
            EXPECT_EQ (host.CountLog ("could not be read"), before) << k.what;
            continue;
        }
        EXPECT_EQ (c.FindCommandByKey (8), 0) << k.what;
        EXPECT_EQ (host.CountLog ("could not be read"), before + 1) << k.what;
        EXPECT_TRUE (host.GetLog()[host.GetLog().size() - 1].contains (k.reason)) << k.what;
    }
    ::unlink (path.c_str());
}

TEST_F (CommandBindings, RoundTripThroughKeysTxt)
{
    auto& c = Build();
    // Build found no Keys.txt and has already written the defaults. These changes exist in the
    // records alone until WriteKeysFile replaces that file.
    Record (3).SetBinding (KeyCodes::MakeShortcut ('w', KeyCodes::ctrlModifier), "close", 0);
    Record (CommandIds::pause).SetBinding (0, "", 0x108);          // input 8 only
    Record (443).SetBinding (KeyCodes::MakeShortcut ('5', KeyCodes::altModifier), "", 0);   // hidden, bound by hand
    Record (CommandIds::emergencyStop).SetBinding (0, "", 0);       // unbound
    // The top bit is set, so the value is negative as an int32_t. It has to be written as eight
    // hexadecimal digits and come back with the same bits.
    Record (1002).SetBinding (ctrlLeft, "", (int32_t) 0x80001002);
    juce::String error;
    ASSERT_TRUE (c.WriteKeysFile (error)) << error;

    FakeCommandHost second;
    second.profileFolder = profile.Folder();
    CommandsCls read (second, second);
    read.InitCommands();
    // Starts at 0 and covers all records, so a change that spilled over to a command not touched
    // above would show as well.
    for (int id = 0; id < c.GetCommandCount(); ++id)
    {
        EXPECT_EQ (read.GetCommand (id)->keyCode.load(), Record (id).keyCode.load()) << id;
        EXPECT_EQ (read.GetCommand (id)->GetMdiAlias(), Record (id).GetMdiAlias()) << id;
        EXPECT_EQ (read.GetCommand (id)->inputFlags.load(), Record (id).inputFlags.load()) << id;
    }
    EXPECT_EQ (second.GetLog().size(), 0) << second.GetLog().joinIntoString ("\n");
}

TEST_F (CommandBindings, InputFlagsBindJogDeviceAndStateManager)
{
    WriteKeys ("Jog/Jog Axis X-=0/\"\"/1003\n"
               "Machine/Start=0/\"\"/105\n"           // digital input 5
               "Machine/Stop=0/\"\"/620\n"            // extension words 1 and 2, input 32
               "Machine/Pause=0/\"\"/100\n"           // input 0: a mask that never fires
               "Machine/Home=0/\"\"/121\n");          // input 33: no such bit
    auto& c = Build();
    c.RebuildCommandMaps();

    // The flags of a jog command go whole to the jog device. Command 1001 does not appear among
    // the input bindings compared below.
    ASSERT_EQ (host.jogInputs.size(), 1u);
    EXPECT_EQ (host.jogInputs[0], std::make_pair (1001, 0x1003));

    using T = CommandHost::InputTable;
    std::vector<std::tuple<T, uint32_t, CommandID>> got;
    for (const auto& b : host.inputBindings)
        got.emplace_back (b.table, b.mask, b.id);
    // Input n sets bit n - 1: 0x105 is digital input 5 and gives 1 << 4. In 0x620 the low part
    // 0x20 is input 32, bit 31, and the 6 selects both extension words, hence two entries. Inputs
    // 0 and 33 have no bit, yet are still entered with mask 0. The order counts in the comparison.
    const std::vector<std::tuple<T, uint32_t, CommandID>> expected {
        { T::digitalInputs, 1u << 4, CommandIds::start },
        { T::extensionWord1, 1u << 31, CommandIds::stop },
        { T::extensionWord2, 1u << 31, CommandIds::stop },
        { T::digitalInputs, 0u, CommandIds::pause },
        { T::digitalInputs, 0u, 790 },
    };
    EXPECT_EQ (got, expected);

    // A rebuild starts from empty tables.
    c.RebuildCommandMaps();
    // One clear for each of the two rebuilds, so Build itself makes none. Without the clearing,
    // the second rebuild would leave ten entries instead of five.
    EXPECT_EQ (host.inputClears, 2);
    EXPECT_EQ (host.inputBindings.size(), expected.size());
}

TEST_F (CommandBindings, LookupsDuringRebuildsSeeWholeMaps)
{
    auto& c = Build();
    Record (CommandIds::pause).SetBinding (8, "P", 0);
    c.RebuildCommandMaps();

    // While one thread rebinds over and over, the others only ever find one
    // of the two states of the binding, never a map in between.
    std::atomic<bool> stop { false };
    // The readers count mismatches and the main thread asserts once after the join, so a failure
    // gives one message and not one per lookup.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back ([&]
        {
            while (! stop.load())
            {
                const auto byKey = c.FindCommandByKey (8);
                const auto byAlias = c.FindCommandByMdi (std::wstring (L"P"));
                // The two lookups are separate calls and a rebuild may fall between them. Each
                // result is therefore checked alone; key and alias may briefly disagree.
                if ((byKey != CommandIds::pause && byKey != 0) || (byAlias != CommandIds::pause && byAlias != 0))
                    ++wrong;
                // Rebinding does not touch the name, so there is no second valid answer: a 0 here
                // would mean that a reader saw a map while it was being filled.
                if (c.FindCommandByName (std::string ("Machine.Pause")) != CommandIds::pause)
                    ++wrong;
            }
        });
    for (int i = 0; i < 200; ++i)
    {
        // Even rounds remove key and alias, odd rounds restore them, so each rebuild publishes a
        // state different from the one before.
        Record (CommandIds::pause).SetBinding (i % 2 == 0 ? 0 : 8, i % 2 == 0 ? "" : "P", 0);
        c.RebuildCommandMaps();
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ (wrong.load(), 0);
}
