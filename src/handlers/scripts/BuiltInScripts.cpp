/*
 * Looks up built-in G-code by number and writes the recurring pieces of measuring scripts. A
 * number is first checked against a range or the subroutine table, then made into a file name and
 * searched for in the embedded texts; the wide functions convert the result of the narrow ones.
 * The Write functions stand apart from this lookup: they append to the caller's stream, so the
 * order of calls is the order of the script.
 */
#include "handlers/scripts/BuiltInScripts.h"

#include "core/TextEncoding.h"
#include "handlers/scripts/EmbeddedScripts.h"

#include <cstring>

namespace Corvantix
{

namespace
{
    struct SubroutineRow
    {
        int number;
        const char* name;
    };

    // The library: the only numbers that have a subroutine and a name.
    constexpr SubroutineRow subroutines[] = {
        { 100, "Help" },
        { 101, "Argument List" },
        { 102, "Measure Results" },
        { 103, "Measure Results XY" },
        { 108, "Probe Calibration" },
        { 109, "Probe Check" },
        { 110, "Probe" },
        { 120, "Measure Work Offset" },
        { 121, "Measure Coordinate System" },
        { 122, "Measure Tool Offset" },
        { 130, "Measure Edge Position" },
        { 131, "Measure Edge Find" },
        { 135, "Measure Edge Angle" },
        { 140, "Measure Inside Corner" },
        { 145, "Measure Outside Corner" },
        { 150, "Measure Hole" },
        { 155, "Measure Protrusion" },
        { 160, "Measure Slot" },
        { 165, "Measure Tab" },
        { 190, "Measure Surface Height" },
        { 191, "Measure Surface Angle 3" },
        { 192, "Measure Surface Angle 5" },
    };

    // A linear search; numbers in the gaps, such as 104, give null. The row is static, so the
    // pointer stays valid.
    const SubroutineRow* findSubroutine (int number) noexcept
    {
        for (const auto& row : subroutines)
            if (row.number == number)
                return &row;
        return nullptr;
    }

    /** The embedded file of that name, or empty. */
    std::string embeddedText (const std::string& fileName)
    {
        std::size_t count = 0;
        const EmbeddedText* rows = EmbeddedScripts (count);
        // Names must match exactly, including case. The stored size sets the length of the text,
        // not a terminating zero.
        for (std::size_t i = 0; i < count; ++i)
            if (fileName == rows[i].name)
                return std::string (rows[i].text, rows[i].size);
        return {};
    }

    void writeCheck (std::ostringstream& out, const std::string& condition, const std::string& message)
    {
        // The condition describes the failure: when it holds, the script shows the message and M2
        // ends the program; otherwise it runs on after the endif.
        out << "o<chk> if[" << condition << "]\n"
            << "  (msg," << message << ")\n"
            << "  M2\n"
            << "o<chk> endif\n";
    }
}

//==============================================================================
std::string GetMCodeScriptUtf8 (int number)
{
    // Number 6 asks for "M6.gcode"; 1 and 7 are turned away before a name is built.
    if (number < 2 || number > 6)
        return {};
    return embeddedText ("M" + std::to_string (number) + ".gcode");
}

juce::String GetMCodeScript (int number)
{
    return StdToJuceString (GetMCodeScriptUtf8 (number));
}

std::string BuildSubroutineScript (int number)
{
    // The table decides, not the embedded files: a text whose number has no row here is not handed
    // out. 140 asks for "o140.gcode".
    if (findSubroutine (number) == nullptr)
        return {};
    return embeddedText ("o" + std::to_string (number) + ".gcode");
}

juce::String GetSubroutineScript (int number)
{
    return StdToJuceString (BuildSubroutineScript (number));
}

bool GetSubroutineName (int number, juce::String& name)
{
    const SubroutineRow* row = findSubroutine (number);
    if (row == nullptr)
        return false;
    name = juce::String (row->name);
    return true;
}

int GetSubroutineNameUtf8 (int number, std::string& name)
{
    const SubroutineRow* row = findSubroutine (number);
    if (row == nullptr)
        return 0;
    name = row->name;
    return 1;
}

juce::String GetProbeCheckScript (bool toolCheck)
{
    // The pin test comes first and the tool test is appended to it, so the tool is looked at only
    // after the pin test's text.
    std::string text = embeddedText ("ProbeCheck.gcode");
    if (toolCheck)
        text += embeddedText ("ProbeCheckTool.gcode");
    return StdToJuceString (text);
}

//==============================================================================
void WriteScriptPreamble (std::ostringstream& out)
{
    out << "M73\n"
        << "G08 G15 G94\n"
        << "M50P0\n"
        << "M55P0\n"
        << "M56P0\n"
        << "M57P0\n"
        << "M10P1\n"
        << "\n";
}

void WriteProbeCheckCall (std::ostringstream& out, const std::string& name, const std::string& q)
{
    // The check must follow the call directly, since it tests the #<_return> that the call should
    // leave behind.
    out << "G65 P109 Q" << q << "\n";
    writeCheck (out, "NOTEXISTS[#<_return>]", "Probe error: " + name);
    out << "\n";
}

void WriteProbeCall (std::ostringstream& out, const std::string& name, const std::string& h, const std::string& e,
                     const std::string& r)
{
    out << "G65 P110 H" << h << " E" << e << " R" << r << "\n";
    // Stricter than the check after P109: a probe call that returns but leaves #<_measure> at 0
    // also stops the program.
    writeCheck (out, "NOTEXISTS[#<_return>] OR [#<_measure> EQ 0]", "Measure error: " + name);
    out << "\n";
}

} // namespace Corvantix
