// The machine, program and script built-ins over recording services: their
// argument checks and messages, the conversions, the texts they build and
// what they hand the running system.
#include "FakeMachineServices.h"

#include "expression/Evaluator.h"
#include "expression/PreviewRun.h"
#include "settings/SettingsStruct.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using MachineTest::FakeMachineServices;
using MachineTest::FakeScripts;

namespace
{
class MachineBuiltIns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy must be taken before the next line changes the units, or TearDown would restore
        // the changed value.
        saved = std::make_unique<SettingsStruct> (MySettings);
        MySettings.units = 0;
        evaluator.SetMachineServices (&machine);
    }
    // Runs even when an ASSERT ends the test body early, so the units one test chose never reach
    // the next.
    void TearDown() override { MySettings = *saved; }

    // The value starts as NaN, which EXPECT_EQ finds unequal to everything, so a run that wrote no
    // value cannot pass for a number. Tests that expect NaN depend on the EXPECT_TRUE below to
    // tell a NaN result from a failed run.
    double Eval (const std::string& text)
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        std::string error;
        EXPECT_TRUE (evaluator.Execute (text, value, error)) << text << ": " << error;
        return value;
    }

    // The reverse of Eval: the text must fail, and the message comes back for comparison.
    std::string Error (const std::string& text)
    {
        double value = 0.0;
        std::string error;
        EXPECT_FALSE (evaluator.Execute (text, value, error)) << text;
        return error;
    }

    /** Nothing reached the system. */
    bool Untouched() const
    {
        // Each record is named one by one, so a record added to the services has to be added here
        // too, or calls that land in it go unnoticed.
        return machine.converted.empty() && machine.log.empty() && machine.messages.empty()
               && machine.statuses.empty() && machine.commands.empty() && machine.started.empty()
               && machine.calls.empty() && machine.outputs.empty() && machine.deviceTexts.empty()
               && scripts.runs.empty() && machine.clears == 0;
    }

    std::unique_ptr<SettingsStruct> saved;
    // Declared before the evaluator, which is given its address, so it is destroyed after the
    // evaluator.
    FakeMachineServices machine;
    FakeScripts scripts;
    Corvantix::ExpressionUtils::Evaluator evaluator;
};
}

TEST_F (MachineBuiltIns, ArgumentErrorsChangeNothing)
{
    // With a runtime attached, the py and pythr cases below are stopped by their argument check
    // and not by the lack of a runtime.
    machine.scripts = &scripts;
    // Known functions are found in any case and reported in lower case, as TOMACHINE shows, while
    // an unknown name is reported as it was typed. For cmd, a text as second argument is an error
    // only when more arguments follow: cmd('x', 'a', 1) fails here, but cmd('x', 'file.nc') is a
    // valid form in CommandArgumentsTakeTheirForms.
    const std::pair<const char*, const char*> cases[] = {
        { "tomachine(1)", "Function 'tomachine' expects 2 parameters." },
        { "TOMACHINE(1, 'x')", "Function 'tomachine' expects 'Value' parameter 2." },
        { "towork('x', 1)", "Function 'towork' expects 'Value' parameter 1." },
        { "mmtounit()", "Function 'mmtounit' expects 1 parameters." },
        { "unittomm('a')", "Function 'unittomm' expects 'Value' parameter 1." },
        { "mmtosetunit(1, 2)", "Function 'mmtosetunit' expects 1 parameters." },
        { "setunittomm('a')", "Function 'setunittomm' expects 'Value' parameter 1." },
        { "setunit(1)", "Function 'setunit' expects 2 parameters." },
        { "setunit(1, 'b')", "Function 'setunit' expects 'Value' parameter 2." },
        { "clear(1)", "Function 'clear' expects 0 parameters." },
        { "getparam(5)", "Function 'getparam' expects 'String' parameter 1." },
        { "getparam()", "Function 'getparam' expects 1 parameters." },
        { "setparam('a')", "Function 'setparam' expects 2 parameters." },
        { "setparam('a', 'b')", "Function 'setparam' expects 'Value' parameter 2." },
        { "cmdlist(1)", "Function 'cmdlist' expects 0 parameters." },
        { "mdilist('x')", "Function 'mdilist' expects 0 parameters." },
        { "cmd()", "Function 'cmd' expects 1 or more parameters." },
        { "cmd('x', 1, 2, 3, 4)", "Function 'cmd' expects 4 or less parameters." },
        { "cmd(1)", "Function 'cmd' expects 'String' parameter 1." },
        { "cmd('x', 'a', 1)", "Function 'cmd' expects 'Value' parameter 2." },
        { "cmd('x', 1, 2, 'a')", "Function 'cmd' expects 'Value' parameter 4." },
        { "mdi('x', 1, 'a')", "Function 'mdi' expects 'Value' parameter 3." },
        { "mdi()", "Function 'mdi' expects 1 or more parameters." },
        { "startfn(1)", "Function 'startfn' expects 'String' parameter 1." },
        { "startcode()", "Function 'startcode' expects 1 parameters." },
        { "py(1)", "Function 'py' expects 'String' parameter 1." },
        { "pythr('a', 'b')", "Function 'pythr' expects 1 parameters." },
        { "start(1)", "Function 'start' expects 0 parameters." },
        { "stop(0)", "Function 'stop' expects 0 parameters." },
        { "pause()", "Function 'pause' expects 1 parameters." },
        { "pause('x')", "Function 'pause' expects 'Value' parameter 1." },
        { "out(1)", "Function 'out' expects 2 parameters." },
        { "out('a', 1)", "Function 'out' expects 'Value' parameter 1." },
        { "outpwm(1, 2)", "Function 'outpwm' expects 3 parameters." },
        { "outpwm(1, 2, 3)", "Function 'outpwm' expects 2 parameters." },
        { "outpwm()", "Function 'outpwm' expects 2 parameters." },
        { "usb('a')", "Function 'usb' expects 2 or more parameters." },
        { "usb(1, 'b')", "Function 'usb' expects 'String' parameter 1." },
        { "usb('a', 2)", "Function 'usb' expects 'String' parameter 2." },
        { "usb('Dev', 'Cmd', 'x')", "Function 'usb' expects 'Value' parameter." },
        { "usb('Dev', 'Cmd', 1, 'x')", "Function 'usb' expects 'Value' parameter." },
        { "url()", "Function 'url' expects 1 or more parameters." },
        { "url('a', 'b', 'c')", "Function 'url' expects 2 or less parameters." },
        { "url(1)", "Function 'url' expects 'String' parameter 1." },
        { "url('http://127.0.0.1:1/', 2)", "Function 'url' expects 'String' parameter 2." },
        { "foo(1)", "Unknown function 'foo'." },
        { "FOO(1)", "Unknown function 'FOO'." },
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ (Error (text), message) << text;
    // Checked once after the whole table, so a failure here says that some case acted but not
    // which one.
    EXPECT_TRUE (Untouched());
}

TEST_F (MachineBuiltIns, UnitsFollowTheInterpreterAndTheDisplaySetting)
{
    struct Case
    {
        int displayUnits;
        bool programInches;
        const char* text;
        double value;
    };
    // Two families with separate switches: setunit, mmtosetunit and setunittomm follow the display
    // setting, mmtounit and unittomm follow the units of the running program. setunit picks its
    // first value for metric and its second for inch; setunittomm(2) with an inch display gives 2
    // * 25.4 = 50.8.
    const Case cases[] = {
        { 1, false, "setunit(10, 0.5)", 0.5 },
        { 1, false, "mmtosetunit(25.4)", 1 },
        { 1, false, "setunittomm(2)", 50.8 },
        { 0, false, "setunit(10, 0.5)", 10 },
        { 0, false, "setunittomm(1)", 1 },
        { 0, false, "mmtosetunit(25.4)", 25.4 },
        { 2, false, "setunit(10, 0.5)", 10 },   // only 1 is the inch
        { 0, true, "mmtounit(25.4)", 1 },
        { 0, true, "unittomm(1)", 25.4 },
        { 0, false, "mmtounit(25.4)", 25.4 },
        { 0, false, "unittomm(1)", 1 },
        { 1, false, "mmtounit(25.4)", 25.4 },  // the display unit plays no part
    };
    for (const auto& c : cases)
    {
        // Both switches are set for every case, since the values of the case before would
        // otherwise still hold.
        MySettings.units = c.displayUnits;
        machine.inches = c.programInches;
        EXPECT_NEAR (Eval (c.text), c.value, 1e-12) << c.text << " display " << c.displayUnits;
    }
}

TEST_F (MachineBuiltIns, CoordinatesConvertOneAxis)
{
    // The recording services shift X by 100, axis 2 by 300 and axis 3 by 400, added towards
    // machine coordinates and subtracted towards work, so the result shows which axis was used: 10
    // + 100 = 110.
    EXPECT_EQ (Eval ("tomachine(10, 0)"), 110);
    // Halves round away from zero. Rounding to the even neighbour would pick axis 2 and give 5 -
    // 300.
    EXPECT_EQ (Eval ("towork(5, 2.5)"), 5 - 400) << "2.5 rounds to axis 3 (A)";
    EXPECT_EQ (Eval ("towork(5, nan())"), 5 - 100) << "NaN names X";
    ASSERT_EQ (machine.converted.size(), 3u);
    EXPECT_TRUE (machine.converted[0].toMachine);
    EXPECT_EQ (machine.converted[1].axis, 3);
    EXPECT_FALSE (machine.converted[2].toMachine);
    EXPECT_EQ (machine.converted[2].axis, 0);

    // An axis out of range hands the value back unchanged and never asks the services, so the
    // count below stays at 3.
    EXPECT_EQ (Eval ("towork(5, 9)"), 5);
    EXPECT_EQ (Eval ("tomachine(5, -1)"), 5);
    EXPECT_EQ (machine.converted.size(), 3u) << "no axis outside X to W is converted";

    // Any display setting but 0 scales by the inch, there and back.
    MySettings.units = 1;
    // The services work in millimetres: 1 inch goes in as 25.4, comes back as 325.4 and is divided
    // by 25.4 again, about 12.81.
    EXPECT_NEAR (Eval ("tomachine(1, 2)"), (25.4 + 300) / 25.4, 1e-12);
    EXPECT_NEAR (machine.converted.back().value, 25.4, 1e-12);
    // Unlike setunit, which takes only 1 as the inch, the coordinate functions scale for 3 as
    // well: 2 becomes 50.8, less 100 is -49.2, and / 25.4 gives about -1.937.
    MySettings.units = 3;
    EXPECT_NEAR (Eval ("towork(2, 0)"), (50.8 - 100) / 25.4, 1e-12);
}

TEST_F (MachineBuiltIns, PrintMessageAndStatusTexts)
{
    EXPECT_EQ (Eval ("print('a', 2, 'b')"), 0);
    Eval ("print()");
    Eval ("print(1/3)");
    Eval ("print(1e-7, ' ', -1e-7, ' ', 1.5, ' ', -2, ' ', 1e15)");
    Eval ("print(nan())");
    Eval ("print('X=', 1.5)");
    // Numbers carry at most six decimals with trailing zeros dropped, so 1e-7 becomes 0 and -1e-7
    // keeps its sign as -0. The empty entry at the end follows the last printed line; a line from
    // print() would stand between a2b and 0.333333.
    const std::vector<std::string> expected { "a2b", "0.333333", "0 -0 1.5 -2 1000000000000000", "nan", "X=1.5", "" };
    EXPECT_EQ (machine.log, expected) << "one line each, and no empty line for print()";

    EXPECT_EQ (Eval ("clear()"), 0);
    EXPECT_EQ (machine.clears, 1);
    EXPECT_TRUE (machine.log.empty());

    // msg puts a line feed between its arguments where print and status join them directly, and
    // msg() still sends an empty message although print() writes nothing.
    EXPECT_EQ (Eval ("msg('a', 'b')"), 0);
    Eval ("msg()");
    Eval ("msg(0.25)");
    EXPECT_EQ (machine.messages, (std::vector<std::string> { "a\nb", "", "0.25" }));

    EXPECT_EQ (Eval ("status('X', 1.25)"), 0);
    Eval ("status('a', 'b', 3)");
    EXPECT_EQ (machine.statuses, (std::vector<std::string> { "X1.25", "ab3" }));
}

TEST_F (MachineBuiltIns, NumbersInTextsIgnoreTheLocale)
{
    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    // Without the locale the numbers would have a decimal point anyway and the test would prove
    // nothing, so it fails here instead.
    ASSERT_TRUE (german.isActive());
    Eval ("print(1.5)");
    Eval ("status(-2.25)");
    // The comma also separates the fields of a device text, so a decimal comma would turn one
    // number into two fields.
    Eval ("usb('D', 'V', 0.5)");
    EXPECT_EQ (machine.log.front(), "1.5");
    EXPECT_EQ (machine.statuses.front(), "-2.25");
    EXPECT_EQ (machine.deviceTexts.front(), "D|V,0.500000");
}

TEST_F (MachineBuiltIns, NamedParametersGoThroughTheScope)
{
    // An unknown name gives NaN, but an empty name gives 0.
    EXPECT_TRUE (std::isnan (Eval ("getparam('nothing')")));
    EXPECT_EQ (Eval ("getparam('')"), 0);
    EXPECT_EQ (Eval ("setparam('_myvar', 3)"), 3);
    EXPECT_EQ (Eval ("getparam('_myvar')"), 3);
    EXPECT_EQ (Eval ("_myvar"), 3) << "the same table as a plain name";
    EXPECT_TRUE (std::isnan (Eval ("getparam('_MYVAR')"))) << "names keep their case";
}

TEST_F (MachineBuiltIns, CommandListsSkipEmptyAndUnimplementedNames)
{
    machine.names = { "File.Open", "", "Not_Implemented", "Machine.Start" };
    machine.codes = { "g0", "", "M3", "" };
    // Both lists return how many lines they wrote, with the skipped entries left out. mdilist
    // writes its codes in upper case, so g0 is logged as G0.
    EXPECT_EQ (Eval ("cmdlist()"), 2);
    EXPECT_EQ (Eval ("mdilist()"), 2);
    EXPECT_EQ (machine.log, (std::vector<std::string> { "File.Open", "Machine.Start", "G0", "M3", "" }));
}

TEST_F (MachineBuiltIns, CommandArgumentsTakeTheirForms)
{
    using Arg = Corvantix::ExpressionUtils::MachineCommandArgument;
    struct Case
    {
        const char* text;
        bool hasArgument;
        int type, index;
        double value, value2;
        const char* argText;
    };
    // The number of arguments after the name decides the form: one is a text or a plain number,
    // two are an index and a value, three are an index and two values. Only an index is rounded,
    // halves away from zero (2.5 to 3, -2.5 to -3), and NaN becomes index 0; a lone 1.5 stays 1.5.
    const Case cases[] = {
        { "cmd('x')", false, 0, 0, 0, 0, "" },
        { "cmd('x', 'file.nc')", true, Arg::typeText, 0, 0, 0, "file.nc" },
        { "cmd('x', 1.5)", true, Arg::typeNumber, 0, 1.5, 0, "" },
        { "cmd('x', 2.5, 7)", true, Arg::typeIndexNumber, 3, 7, 0, "" },
        { "cmd('x', -2.5, 7)", true, Arg::typeIndexNumber, -3, 7, 0, "" },
        { "cmd('x', nan(), 7)", true, Arg::typeIndexNumber, 0, 7, 0, "" },
        { "cmd('x', 1/0, 7)", true, Arg::typeIndexNumber, 0, 7, 0, "" },
        { "cmd('x', 1, 2, 3)", true, Arg::typeIndexTwoNumbers, 1, 2, 3, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Emptied for each case so that entry 0 is the command this case sent.
        machine.commands.clear();
        double value = -1;
        std::string error;
        // Calls Execute directly because Eval would report the division error of the 1/0 case as a
        // failure. That row's expected values count only if the division yields a value.
        if (! evaluator.Execute (c.text, value, error))
        {
            // 1/0 is an error of the division itself in this language.
            EXPECT_EQ (std::string (c.text), "cmd('x', 1/0, 7)") << error;
            continue;
        }
        EXPECT_EQ (value, 0) << "an unknown command gives 0";
        ASSERT_EQ (machine.commands.size(), 1u);
        const auto& seen = machine.commands[0];
        EXPECT_FALSE (seen.byMdi);
        EXPECT_EQ (seen.name, "x");
        ASSERT_EQ (seen.hasArgument, c.hasArgument);
        // Without an argument the flag is all that is compared; the zeros in that row of the table
        // are placeholders.
        if (! c.hasArgument)
            continue;
        EXPECT_EQ (seen.argument.type, c.type);
        EXPECT_EQ (seen.argument.index, c.index);
        EXPECT_EQ (seen.argument.value, c.value);
        EXPECT_EQ (seen.argument.value2, c.value2);
        EXPECT_EQ (seen.argument.text, c.argText);
    }

    machine.commands.clear();
    // These services accept Machine.Start from cmd and mdi alike and give 0 for G28; byMdi records
    // which of the two functions sent the command.
    EXPECT_EQ (Eval ("cmd('Machine.Start')"), 1);
    EXPECT_EQ (Eval ("mdi('Machine.Start', 'a')"), 1);
    EXPECT_EQ (Eval ("mdi('G28')"), 0);
    ASSERT_EQ (machine.commands.size(), 3u);
    EXPECT_FALSE (machine.commands[0].byMdi);
    EXPECT_TRUE (machine.commands[1].byMdi);
    EXPECT_EQ (machine.commands[2].name, "G28");
}

TEST_F (MachineBuiltIns, ProgramStartsTurnEscapesIntoLineFeeds)
{
    EXPECT_EQ (Eval ("startfn('part\\n.nc')"), 1);
    // The script sees two backslashes before the last n. The second one forms the escape with the
    // n and the first stays, so a doubled backslash does not protect the escape: the result ends
    // in a backslash and a line feed.
    EXPECT_EQ (Eval ("startcode('G0 X1\\nG0 X2\\\\n')"), 1);
    EXPECT_EQ (machine.started, (std::vector<std::string> { "file:part\\n.nc", "code:G0 X1\nG0 X2\\\n" }))
        << "only the code text knows the escape";
}

TEST_F (MachineBuiltIns, ScriptsGiveTheirValueOrNaN)
{
    EXPECT_TRUE (std::isnan (Eval ("py('x = 1')"))) << "no runtime";
    machine.scripts = &scripts;
    scripts.available = false;
    EXPECT_TRUE (std::isnan (Eval ("py('x = 1')"))) << "runtime not available";
    EXPECT_TRUE (scripts.runs.empty());

    scripts.available = true;
    // From here the runtime counts as available. A result that is not finite becomes 0, so NaN is
    // left to mean that no run took place or that the run failed.
    scripts.result = 4.5;
    EXPECT_EQ (Eval ("py('a = 1\\nb = 2')"), 4.5);
    scripts.result = std::numeric_limits<double>::infinity();
    EXPECT_EQ (Eval ("pythr('run.py 1 2')"), 0) << "a value that is not finite counts as 0";
    scripts.result = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (Eval ("py('x')"), 0);
    scripts.succeeds = false;
    // A usable number is set on purpose: the failed run must give NaN and not this 7.
    scripts.result = 7;
    EXPECT_TRUE (std::isnan (Eval ("py('raise')"))) << "a failed run";

    // The two calls made without a usable runtime left no entry, so only the four later ones
    // count. Entry 0 shows that py turns the escape into a line feed, as startcode does.
    ASSERT_EQ (scripts.runs.size(), 4u);
    EXPECT_EQ (scripts.runs[0].reference, "a = 1\nb = 2");
    EXPECT_FALSE (scripts.runs[0].inThread);
    EXPECT_TRUE (scripts.runs[1].inThread);

    // The reference is cut at 1024 bytes, never inside a character.
    scripts.succeeds = true;
    // 1023 letters, the two bytes of é and a b make 1026 bytes, so the limit of 1024 falls between
    // the two bytes. The b is a literal of its own because directly after \xA9 it would be read as
    // another hex digit.
    Eval ("py('" + std::string (1023, 'a') + "\xC3\xA9" + "b')");
    EXPECT_EQ (scripts.runs.back().reference.size(), 1023u + 1u) << "the cut half of é becomes one '#'";
}

TEST_F (MachineBuiltIns, StartStopPauseAndOutputs)
{
    EXPECT_EQ (Eval ("start()"), 1);
    EXPECT_EQ (Eval ("stop()"), 1);
    // Values within about a millionth of zero, on either side, resume; everything else pauses, NaN
    // included. The expected calls below follow the order of this list.
    for (const char* text : { "pause(0.0000001)", "pause(-1)", "pause(nan())", "pause(0)", "pause(-0.0000009)", "pause(1)" })
        EXPECT_EQ (Eval (text), 1) << text;
    EXPECT_EQ (machine.calls,
               (std::vector<std::string> { "start", "stop", "resume", "pause", "pause", "resume", "resume", "pause" }));

    // The output number rounds to the nearest, 0.5 to 1. The second argument switches on from 0.5
    // upwards, and NaN switches off.
    EXPECT_EQ (Eval ("out(0.5, 1)"), 1);
    EXPECT_EQ (Eval ("out(0, 1)"), 1);
    EXPECT_EQ (Eval ("out(2, 0.4)"), 1);
    EXPECT_EQ (Eval ("out(2, 0.5)"), 1);
    EXPECT_EQ (Eval ("out(2, nan())"), 1);
    EXPECT_EQ (Eval ("out(-1, 1)"), 0) << "the services' refusal is the result";
    // Stops here on a wrong count, since the loop below indexes the six expected entries by the
    // number of recorded ones.
    ASSERT_EQ (machine.outputs.size(), 6u);
    const std::pair<int, bool> expected[] = { { 1, true }, { 0, true }, { 2, false }, { 2, true }, { 2, false }, { -1, true } };
    for (size_t i = 0; i < machine.outputs.size(); ++i)
    {
        EXPECT_EQ (machine.outputs[i].index, expected[i].first) << i;
        EXPECT_EQ (machine.outputs[i].on, expected[i].second) << i;
    }
}

TEST_F (MachineBuiltIns, UsbSendsFixedNumbers)
{
    EXPECT_EQ (Eval ("usb('Pendant', 'LED', 1, 0)"), 1);
    EXPECT_EQ (Eval ("usb('Pendant', 'Beep')"), 1);
    EXPECT_EQ (Eval ("usb('X', 'V', -0.0000004, 1234.56789)"), 1);
    // Device texts keep all six decimals where print drops trailing zeros, and a call without
    // numbers adds no comma after the command.
    EXPECT_EQ (machine.deviceTexts, (std::vector<std::string> {
                                        "Pendant|LED,1.000000,0.000000", "Pendant|Beep", "X|V,-0.000000,1234.567890" }));
}

TEST_F (MachineBuiltIns, WithoutServicesNothingRunsAndNothingFails)
{
    evaluator.SetMachineServices (nullptr);
    MySettings.units = 1;
    // Without services there is no offset to apply, so the value comes back as it was given, even
    // with an inch display.
    EXPECT_EQ (Eval ("tomachine(10, 0)"), 10);
    EXPECT_EQ (Eval ("mmtounit(25.4)"), 25.4);
    EXPECT_EQ (Eval ("print('a'); clear(); msg('m'); status('s')"), 0);
    EXPECT_EQ (Eval ("0 + cmdlist() + mdilist() + cmd('x') + mdi('x') + startfn('a') + startcode('b')"), 0);
    EXPECT_EQ (Eval ("0 + start() + stop() + pause(1) + out(1, 1)"), 0);
    // usb gives 1 even with no services to send through, so its result does not prove that a text
    // was sent.
    EXPECT_EQ (Eval ("usb('a', 'b')"), 1);
    EXPECT_TRUE (std::isnan (Eval ("py('x')")));
    EXPECT_TRUE (std::isnan (Eval ("pythr('x')")));
    // Named parameters live in the evaluator and need no services: setparam gives 2 and getparam
    // reads the same 2 back.
    EXPECT_EQ (Eval ("0 + setparam('p', 2) + getparam('p')"), 4);
}

TEST_F (MachineBuiltIns, APreviewActsOnNothingWaitsForNothingAndStillStops)
{
    machine.scripts = &scripts;
    machine.names = { "Machine.Start" };
    {
        // The mark holds for its scope and may be nested: the innermost one decides, and its end
        // brings back the state before it.
        const Corvantix::ExpressionUtils::PreviewRunMark preview (true);
        // The same calls give 1 in a live run, as start() does at the end of this test; in a
        // preview each is held back and the sum stays 0.
        EXPECT_EQ (Eval ("0 + start() + out(1, 1) + cmd('Machine.Start') + mdi('M3') + startfn('a.nc')"
                         " + startcode('G0 X1') + msg('m')"), 0);
        EXPECT_EQ (Eval ("usb('Pendant', 'Beep')"), 1);
        EXPECT_EQ (Eval ("url('http://127.0.0.1:9/x')"), 0);
        // Were it waited for, the test would never end.
        EXPECT_EQ (Eval ("sleep(1e9)"), 1);
        EXPECT_TRUE (machine.calls.empty() && machine.outputs.empty() && machine.commands.empty()
                     && machine.started.empty() && machine.messages.empty() && machine.deviceTexts.empty());

        // What only reads or reports, and a stop or pause, still works.
        EXPECT_EQ (Eval ("0 + stop() + pause(1)"), 2);
        EXPECT_EQ (machine.calls, (std::vector<std::string> { "stop", "pause" }));
        EXPECT_EQ (Eval ("tomachine(1, 0)"), 101);
        Eval ("print('p'); status('s')");
        EXPECT_EQ (machine.statuses, std::vector<std::string> { "s" });
        EXPECT_EQ (Eval ("cmdlist()"), 1);

        {
            // A run inside that drives the machine acts; the preview comes back after it.
            const Corvantix::ExpressionUtils::PreviewRunMark live (false);
            EXPECT_EQ (Eval ("out(2, 1)"), 1);
        }
        // Refused again once the inner mark is gone: the record still holds only output 2 from the
        // live run.
        EXPECT_EQ (Eval ("out(3, 1)"), 0);
        ASSERT_EQ (machine.outputs.size(), 1u);
        EXPECT_EQ (machine.outputs[0].index, 2);
    }
    EXPECT_FALSE (Corvantix::ExpressionUtils::PreviewRunMark::InPreview());
    EXPECT_EQ (Eval ("start()"), 1);
}
