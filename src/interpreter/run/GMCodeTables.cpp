#include "interpreter/run/GMCodeTables.h"

namespace Interpreter
{

int32_t GCodeRowIndex[GCodeIndexSize];
int32_t MCodeRowIndex[MCodeIndexSize];

void BuildCodeRowIndexes()
{
    for (auto& entry : GCodeRowIndex)
        entry = -1;
    for (auto& entry : MCodeRowIndex)
        entry = -1;

    for (int r = 0; r < GCodeTableSize; ++r)
        GCodeRowIndex[GCodeTable[r].code] = r;
    for (int r = 0; r < MCodeTableSize; ++r)
        MCodeRowIndex[MCodeTable[r].code] = r;
}

std::string GCodeText (int value)
{
    // Integer arithmetic gives the "%f"-and-trim form without the locale's decimal point.
    // In 64 bits: the smallest int has no positive counterpart in 32.
    std::string text = "G";
    long long v = value;
    if (v < 0)
    {
        text += '-';
        v = -v;
    }
    text += std::to_string (v / 10);
    if (v % 10 != 0)
        text += "." + std::to_string (v % 10);
    return text;
}

std::string MCodeText (int number)
{
    return "M" + std::to_string (number);
}

} // namespace Interpreter
