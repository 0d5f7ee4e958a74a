// The built-in command scripts as texts: which commands have one, the shapes
// the operator sees in the script editor, and that every one of them parses
// and runs to its end in a preview of the program.

#include "handlers/scripts/BuiltInScripts.h"
#include "handlers/scripts/CommandScripts.h"
#include "controllers/ProbingMachine.h"
#include "core/ThreadHandler.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/LineListCls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

using Corvantix::GetCommandScriptUtf8;

namespace
{
// Compares the text stored for each command id with literal shapes, then executes the texts. The
// first tests go through the id table by index and fetch each text by id, so the table and the
// lookup are checked against each other. The expected strings are put together from literals, the
// shared preamble and the check blocks that the script library itself returns. The last test hands
// every text to a Preview, which scans it for subroutines and simulates it on a copy of the modal
// state of one shared probing machine.
const std::string preamble = "M73\nG17 G90 G91.1 G90.2 G08 G15 G94\nM50P0\nM55P0\nM56P0\nM57P0\nM10P1\nM11P1\n";

// No length check is needed here: compare clamps the range to the end of s, so an s shorter than p
// is simply unequal.
bool startsWith (const std::string& s, const std::string& p) { return s.compare (0, p.size(), p) == 0; }
bool endsWith (const std::string& s, const std::string& e)
{
    // The size test must come first. With 3 characters in s and 5 in e the unsigned difference
    // would wrap to a huge position, and compare would throw out_of_range.
    return s.size() >= e.size() && s.compare (s.size() - e.size(), e.size(), e) == 0;
}
bool contains (const std::string& s, const std::string& part) { return s.find (part) != std::string::npos; }
// Both check blocks come from the library, so the tests below prove where a block stands in a text
// and which of the two it is, not what it says.
std::string pinCheck() { return Corvantix::GetProbeCheckScript (false).toStdString(); }
std::string fullCheck() { return Corvantix::GetProbeCheckScript (true).toStdString(); }
} // namespace

TEST (CommandScriptTexts, ExactlyTheScriptedCommandsHaveATextAllBetween438And816)
{
    // Stops the test on a wrong count, because the index 150 used at the end is one past the last
    // entry only while there are exactly 150.
    ASSERT_EQ (Corvantix::GetCommandScriptCount(), 150);
    std::set<CommandID> ids;
    for (int i = 0; i < Corvantix::GetCommandScriptCount(); ++i)
    {
        const CommandID id = Corvantix::GetCommandScriptId (i);
        ids.insert (id);
        EXPECT_GE (id, 438);
        EXPECT_LE (id, 816);
        EXPECT_FALSE (GetCommandScriptUtf8 (id).empty()) << id;
    }
    // A set drops duplicates, so 150 entries read with 150 left in the set means that no id is
    // repeated.
    EXPECT_EQ (ids.size(), 150u) << "no id twice";
    // An id without a script gives an empty text, not an error. 437 and 817 lie just outside the
    // range, 640 to 802 are gaps within it.
    for (CommandID id : { 437, 640, 643, 646, 647, 666, 690, 754, 770, 772, 791, 802, 817, 1055, -1 })
        EXPECT_EQ (GetCommandScriptUtf8 (id), "") << id;
    EXPECT_TRUE (Corvantix::GetCommandScript (nullptr).isEmpty());
    EXPECT_EQ (Corvantix::GetCommandScriptId (150), -1);
}

// The comparisons are exact down to blanks and line feeds. Some texts end with a line feed and
// others do not (752 does, 680 does not), so a change that evens out the endings fails here.
TEST (CommandScriptTexts, ShapesOfTheTexts)
{
    EXPECT_EQ (GetCommandScriptUtf8 (438), "T#<_toolnumber> M6");
    EXPECT_EQ (GetCommandScriptUtf8 (539), "M61 Q#<_toolnumber>\nG43");

    EXPECT_EQ (GetCommandScriptUtf8 (641), "(name,Measure Current Tool)\n" + pinCheck() + "G65 P122 Q#<_current_tool> R2\nM2\n")
        << "no preamble";
    EXPECT_TRUE (startsWith (GetCommandScriptUtf8 (642), "(name,Measure All Tools)\n" + pinCheck() + preamble))
        << "the preamble right after the check block";
    const std::string workHeight = GetCommandScriptUtf8 (706);
    EXPECT_TRUE (startsWith (workHeight, "(name,Measure Work Height)\n"));
    EXPECT_TRUE (endsWith (workHeight, "G65 P120 R1\nM2\n"));

    EXPECT_EQ (GetCommandScriptUtf8 (644), preamble + "G00 X0 Y0 Z0 A0 B0 C0 U0 V0 W0\n");
    EXPECT_EQ (GetCommandScriptUtf8 (648), preamble + "G00 X0\n");
    EXPECT_EQ (GetCommandScriptUtf8 (680), "G10 L9 X0 Y0");
    EXPECT_EQ (GetCommandScriptUtf8 (752), "G10 L20 P#<_coordsys> U0 V0\n");
    EXPECT_EQ (GetCommandScriptUtf8 (737), "G59.3\n");
    EXPECT_EQ (GetCommandScriptUtf8 (755), "G10 L2 P#<_coordsys> X0 Y0 Z0 A0 B0 C0 U0 V0 W0 R0\n");
    EXPECT_EQ (GetCommandScriptUtf8 (773), "G43.1 X0 Y0 Z0 A0 B0 C0 U0 V0 W0\n") << "no rotation word";
    // There is no blank before the A and U words. The literal keeps that spacing because the whole
    // text is compared.
    EXPECT_EQ (GetCommandScriptUtf8 (689), "G10 L9 X#<_hw_motor_x> Y#<_hw_motor_y> Z#<_hw_motor_z>A#<_hw_motor_a> "
                                           "B#<_hw_motor_b> C#<_hw_motor_c>U#<_hw_motor_u> V#<_hw_motor_v> W#<_hw_motor_w>");

    const std::string machineTo = GetCommandScriptUtf8 (668), workTo = GetCommandScriptUtf8 (692);
    EXPECT_TRUE (endsWith (machineTo, "  G10 L9 W#<_coord_w>\nO<Corvantix> endif")) << "no line feed at its end";
    EXPECT_TRUE (endsWith (workTo, "  G92 W#<_coord_w>\nO<Corvantix> endif\n"));
    EXPECT_TRUE (contains (workTo, "  G92 X#<_coord_x>\n"));
    EXPECT_TRUE (contains (GetCommandScriptUtf8 (709), "  G92.1 X[#<_coord_x>]\n")) << "the value in brackets";
    // The rotation is written only inside its own condition, and that block is the last of the
    // text.
    EXPECT_TRUE (endsWith (GetCommandScriptUtf8 (739), "O<Corvantix> if[#<_coord_rot_en> GT 0]\n"
                                                       "  G10 L20 P#<_coordsys> R#<_coord_rot>\nO<Corvantix> endif\n"));
    EXPECT_FALSE (contains (GetCommandScriptUtf8 (774), "_coord_rot"));

    // The probing scripts check the pins and the probe tool before their dialog.
    const std::string hole = GetCommandScriptUtf8 (809);
    // The order matters here: name, then the full check block, then the dialog name.
    EXPECT_TRUE (startsWith (hole, "(name,Measure Hole)\n" + fullCheck() + "(dlgname,Measure Hole)\n"));
    EXPECT_TRUE (contains (GetCommandScriptUtf8 (806), "(dlgname,Measure Angle)\n"));
    EXPECT_TRUE (startsWith (GetCommandScriptUtf8 (815), "(name,Measure Surface)\n" + fullCheck()));
    // The two empty lines between the name and M2 belong to the text.
    EXPECT_EQ (GetCommandScriptUtf8 (793), "(name,Cycle Mill Profile)\n\n\nM2\n");
    EXPECT_TRUE (startsWith (GetCommandScriptUtf8 (790), "(name,Home)\n\n" + preamble + "\n"));
    EXPECT_TRUE (startsWith (GetCommandScriptUtf8 (816), "(name,Gantry Square)\n\n" + preamble + "\n"));
}

TEST (CommandScriptTexts, TheSameTextOnEveryCall)
{
    for (int i = 0; i < Corvantix::GetCommandScriptCount(); ++i)
    {
        const CommandID id = Corvantix::GetCommandScriptId (i);
        // Fetches the text twice and compares the two results, which would differ if building a
        // text left something behind that the next call picks up.
        EXPECT_EQ (GetCommandScriptUtf8 (id), GetCommandScriptUtf8 (id)) << id;
    }
}

TEST (CommandScriptTexts, CycleDialogsTakeTheSpindleSpeedInRevolutionsPerMinute)
{
    // A speed in rpm is the same number in both unit systems: the field must
    // not be converted as a length is.
    for (CommandID id : { 796, 797 })
    {
        const std::string text = GetCommandScriptUtf8 (id);
        const auto at = text.find ("(dlg,Spindle,");
        // Must end the test when the field is not found, since substr with npos as its start
        // throws.
        ASSERT_NE (at, std::string::npos) << id;
        // Cuts out the one dialog line, so that a setunits in a neighbouring field does not count.
        // If no line feed follows, the length is larger than the rest and substr stops at the end
        // of the text.
        const std::string line = text.substr (at, text.find ('\n', at) - at);
        EXPECT_FALSE (contains (line, "setunits")) << line;
        EXPECT_TRUE (contains (line, "param=spindle")) << line;
    }
}

//==============================================================================
namespace
{
/** One preview run of a text: the interpreter without motion, as the
    program check does, on a copy of the probing machine's modal state. */
struct Preview : Corvantix::ThreadHandler
{
    bool ThreadProgress (std::thread::id, double) override { return true; }

    // Loads the text, copies the program's modal state and wires a new interpreter to this
    // object's own lines, state and errors. The result is that of the scan or, when the scan gives
    // -1, that of the simulation. The test takes 0 and -1 as success.
    int Run (Interpreter::ProgramCls& program, const std::string& text)
    {
        lines.LoadFromMemory (text.data(), (int) text.size(), {}, true);
        // The run works on this copy, so the program's modal state is not the one handed to the
        // interpreter.
        state.CopyFrom (&program.modalState, true);
        state.ResetPositions();
        runner = std::make_unique<Interpreter::InterpreterCls> (&errors);
        runner->SetSubsPath (program.subsPath);
        runner->SetModalState (&state, nullptr);
        runner->SetOptions (program.simulationOptions);
        runner->SetSinks (nullptr, nullptr);
        runner->SetLineList (&lines);
        runner->SetExpressionEvaluator (program.GetExpressionEvaluator());
        // Texts such as 641 call subroutines by number (G65 P122), so the interpreter is given the
        // program's source of built-in scripts too.
        runner->SetBuiltInScripts (program.GetBuiltInScripts());
        int result = runner->ScanSubroutines (this);
        // Only -1 from the scan leads on to the simulation. Any other result is returned as it
        // stands.
        if (result == -1)
            result = runner->Simulate (this);
        return result;
    }

    // The interpreter is given pointers to these three objects. Members are destroyed in reverse
    // order, so runner has to stay the last one declared to go before what it points to.
    Interpreter::ErrorInfoCls errors;
    Interpreter::LineListCls lines;
    Interpreter::ModalStateCls state;
    std::unique_ptr<Interpreter::InterpreterCls> runner;
};
} // namespace

TEST (CommandScriptTexts, EveryScriptRunsInAPreviewWithoutError)
{
    Corvantix::BuiltInScriptSource scripts;
    CorvantixTest::ProbingMachine machine (&scripts);
    {
        // Proves first that a preview can fail at all: the expression lacks its right operand.
        // Without this, a preview that accepted everything would let the loop below pass.
        Preview broken;
        const int result = broken.Run (machine.Program(), "G1 X[1 +] F100\nM2\n");
        EXPECT_FALSE (result == 0 || result == -1) << "the preview finds a fault";
    }
    for (int i = 0; i < Corvantix::GetCommandScriptCount(); ++i)
    {
        const CommandID id = Corvantix::GetCommandScriptId (i);
        // A new Preview for each script, so that errors and modal state of one do not reach the
        // next and the message belongs to the id printed with it.
        Preview preview;
        const int result = preview.Run (machine.Program(), GetCommandScriptUtf8 (id));
        EXPECT_TRUE (result == 0 || result == -1) << id << ": " << preview.errors.FormatMessage (true);
    }
}
