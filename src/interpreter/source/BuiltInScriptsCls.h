#pragma once

#include <string>

namespace Interpreter
{

/** Where the interpreter finds the G-code texts that come with the system: the
    built-in script that replaces an M code (tool change and the like) and the
    built-in subroutines 100 to 165 (probing and measuring). The machine scripts
    implement it; a parser without one finds no built-in texts. */
class BuiltInScriptsCls
{
public:
    virtual ~BuiltInScriptsCls() = default;
    /** The script of M code number, empty when there is none. */
    virtual std::string GetMCodeScript (int number) = 0;
    /** The subroutine text of number, empty when there is none. */
    virtual std::string GetSubroutineScript (int number) = 0;
};

} // namespace Interpreter
