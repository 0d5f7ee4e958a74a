#pragma once

#include "interpreter/source/BuiltInScriptsCls.h"

#include <juce_core/juce_core.h>

#include <sstream>
#include <string>

/*  The G-code texts that come with the system: the scripts of the M-codes M2
    to M6 (the tool change among them), the measuring subroutine library 100
    to 192 and the probe pin check blocks of the command scripts. Each text is
    a reviewed file of data/scripts compiled into the program; a profile's own
    script file ("Scripts/M6.gcode", "Scripts/o110.gcode") replaces it, because
    the interpreter looks for files first and asks here only when it finds
    none.

    Every function builds its answer from constants on each call and keeps no
    state, so any thread may ask at any time. The narrow forms are UTF-8 (the
    texts are ASCII); the wide forms are the same texts as juce::String for the
    script editor and the settings page. */
namespace Corvantix
{

/** The built-in script of M-code number (2 to 6) as narrow text; empty for
    every other number, which callers take as "no built-in script". */
std::string GetMCodeScriptUtf8 (int number);
/** The same text as a wide string. */
juce::String GetMCodeScript (int number);

/** The text of library subroutine number as narrow text; empty for a number
    without a subroutine. */
std::string BuildSubroutineScript (int number);
/** The same text as a wide string. */
juce::String GetSubroutineScript (int number);

/** True and name set to the subroutine's name ("Measure Inside Corner" for
    140); false, name unchanged, for a number without a subroutine. */
bool GetSubroutineName (int number, juce::String& name);
/** The same for narrow text: 1 and name replaced, or 0 and name unchanged. */
int GetSubroutineNameUtf8 (int number, std::string& name);

/** The probe pin check block that the probing command scripts insert after
    their name line: the pin test, and with toolCheck also the test that the
    current tool is a probe. Each block ends with an empty line. */
juce::String GetProbeCheckScript (bool toolCheck);

/** The shared pieces of the library texts, each appended to out: the
    measuring preamble; the guarded call of Probe Check (109) with its Q text
    and the message "Probe error: " + name; the guarded call of Probe (110)
    with its H, E and R texts and the message "Measure error: " + name. */
void WriteScriptPreamble (std::ostringstream& out);
void WriteProbeCheckCall (std::ostringstream& out, const std::string& name, const std::string& q);
void WriteProbeCall (std::ostringstream& out, const std::string& name, const std::string& h, const std::string& e,
                     const std::string& r);

/** What the interpreter is given at start-up so that M2 to M6 and G65 P100
    to P192 find their built-in texts. */
class BuiltInScriptSource : public Interpreter::BuiltInScriptsCls
{
public:
    std::string GetMCodeScript (int number) override { return GetMCodeScriptUtf8 (number); }
    std::string GetSubroutineScript (int number) override { return BuildSubroutineScript (number); }
};

} // namespace Corvantix
