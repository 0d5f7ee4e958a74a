#pragma once

#include "interpreter/run/GMCodeNumbers.h"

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

/** The modal groups of the G slots of a block (GCodeRow::group). */
namespace GGroup
{
constexpr int nonModal = 0;         ///< G4 G9 G10 G28.1 G30.1 G53
constexpr int motion = 1;
constexpr int units = 2;
constexpr int plane = 3;
constexpr int distance = 4;
constexpr int distanceIJK = 5;
constexpr int distanceABC = 6;
constexpr int polar = 7;            ///< G15 G16
constexpr int cycleReturn = 8;      ///< G98 G99
constexpr int feedMode = 9;         ///< G93 G94 G95
constexpr int spindleMode = 10;     ///< G96 G97
constexpr int coordinateSystem = 11;
constexpr int toolLength = 12;      ///< G43 G44 G49 and the .1 forms
constexpr int latheMode = 13;       ///< G7 G8
constexpr int offsetG92 = 14;       ///< G92 G92.1
constexpr int offsetG52 = 15;       ///< G52 G52.1
constexpr int scale = 16;           ///< G50 G51
constexpr int rotation = 17;        ///< G68 G69
constexpr int cutterComp = 18;      ///< G40 G41 G42 and the .1 forms
constexpr int pathMode = 19;        ///< G61 G61.1 G64
constexpr int macroCall = 20;       ///< G65
} // namespace GGroup

/** The groups of the M slots of a block (MCodeRow::group); numbers without a
    row, the user M-codes, go to userM. */
namespace MGroup
{
constexpr int modalStore = 0;       ///< M70 to M73
constexpr int distanceABC = 1;      ///< M82 M83
constexpr int toolChange = 2;       ///< M6 M61
constexpr int spindle = 3;          ///< M3 M4 M5
constexpr int coolantOff = 4;       ///< M9
constexpr int mist = 5;             ///< M7 M17
constexpr int flood = 6;            ///< M8 M18
constexpr int outputs = 7;          ///< M10 M11 M59 M62 to M66
constexpr int enables = 8;          ///< M48 to M58
constexpr int userM = 9;
constexpr int flow = 10;            ///< M0 M1 M2 M30 M98 M99
} // namespace MGroup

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
