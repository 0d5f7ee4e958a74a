/*
 * Fills the arrays that lead from a G or M code to its table row, and formats code numbers as
 * text.
 */
#include "interpreter/source/GMCodeTables.h"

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

    // If two rows share a code, the later row wins.
    for (int r = 0; r < GCodeTableSize; ++r)
        GCodeRowIndex[GCodeTable[r].code] = r;
    for (int r = 0; r < MCodeTableSize; ++r)
        MCodeRowIndex[MCodeTable[r].code] = r;
}

std::string GCodeText (int value)
{
    // Integer arithmetic gives the "%f"-and-trim form without the locale's decimal point.
    std::string text = "G";
    if (value < 0)
    {
        text += '-';
        value = -value;
    }
    text += std::to_string (value / 10);
    // 382 gives G38.2, while 100 gives G10 because its remainder is 0.
    if (value % 10 != 0)
        text += "." + std::to_string (value % 10);
    return text;
}

std::string MCodeText (int number)
{
    return "M" + std::to_string (number);
}

} // namespace Interpreter
