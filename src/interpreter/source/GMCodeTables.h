#pragma once

#include <cstdint>
#include <string>

namespace Interpreter
{

/** One row of the G-code table: a G code of the dialect with its modal group,
    the word letters it accepts and the letters it cannot do without. The rows
    are generated from GMCodes.tsv; nothing in the system changes them. */
struct GCodeRow
{
    int32_t code;        ///< the G number times ten (G38.2 is 382)
    int32_t group;       ///< modal group 0 to 20
    char allowed[24];    ///< accepted word letters, '@' and '^' included
    char required[8];    ///< letters that must be present; '*' means some axis word
    const char* name;
    const char* help;
};

/** One row of the M-code table, as GCodeRow for an M number. */
struct MCodeRow
{
    int32_t code;        ///< the M number, 0 to 99
    int32_t group;       ///< M group 0 to 10
    char allowed[8];
    char required[4];
    const char* name;
    const char* help;
};

constexpr int GCodeTableSize = 107;
constexpr int MCodeTableSize = 40;
constexpr int GCodeIndexSize = 1000;
constexpr int MCodeIndexSize = 100;

extern const GCodeRow GCodeTable[GCodeTableSize];
extern const MCodeRow MCodeTable[MCodeTableSize];

/** Row of each G code times ten in GCodeTable, -1 for none. Written once by
    BuildCodeRowIndexes at start-up, read-only afterwards (by several threads). */
extern int32_t GCodeRowIndex[GCodeIndexSize];
/** Row of each M number in MCodeTable, -1 for none. */
extern int32_t MCodeRowIndex[MCodeIndexSize];

/** Fills both indexes from the tables: -1 everywhere, then each row writes its
    row number at its code. Start-up calls it before any interpreter runs. */
void BuildCodeRowIndexes();

/** The row of a G value (number times ten), or null when it has none. */
inline const GCodeRow* FindGCodeRow (int value)
{
    if (value < 0 || value >= GCodeIndexSize)
        return nullptr;
    const int row = GCodeRowIndex[value];
    return row >= 0 ? &GCodeTable[row] : nullptr;
}

/** The row of an M number, or null when it has none (a user M-code). */
inline const MCodeRow* FindMCodeRow (int number)
{
    if (number < 0 || number >= MCodeIndexSize)
        return nullptr;
    const int row = MCodeRowIndex[number];
    return row >= 0 ? &MCodeTable[row] : nullptr;
}

/** "G" and the value divided by ten without trailing zeros ("G0", "G10", "G38.2"). */
std::string GCodeText (int value);
/** "M" and the number. */
std::string MCodeText (int number);

} // namespace Interpreter
