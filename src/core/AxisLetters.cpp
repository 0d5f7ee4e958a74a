#include "core/AxisLetters.h"

namespace
{
// Letter-to-index tables indexed by the character minus 'A'. The upper-case
// table covers 'A' to 'Z'; the any-case table 'A' to 'z', where the six
// characters between 'Z' and 'a' have no axis.
constexpr int upperCaseCount = 26;
constexpr int anyCaseCount = 58;

constexpr signed char upperCaseIndex[upperCaseCount] = {
    3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,    // A B C D..M
    -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, 0, 1, 2        // N..T U V W X Y Z
};

constexpr signed char anyCaseIndex[anyCaseCount] = {
    3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,    // A B C D..M
    -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, 0, 1, 2,       // N..T U V W X Y Z
    -1, -1, -1, -1, -1, -1,                             // [ \ ] ^ _ `
    3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,    // a b c d..m
    -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, 0, 1, 2        // n..t u v w x y z
};

constexpr int jogBitCount = 2 * POSITION::numAxes;

int Lookup (const signed char* table, int size, char letter) noexcept
{
    // Through unsigned char so that bytes above 127 never index below the table.
    const int offset = static_cast<int> (static_cast<unsigned char> (letter)) - 'A';
    return (offset >= 0 && offset < size) ? table[offset] : -1;
}

bool MinusBit (int mask, int axis) noexcept { return ((mask >> (2 * axis)) & 1) != 0; }
bool PlusBit (int mask, int axis) noexcept { return ((mask >> (2 * axis + 1)) & 1) != 0; }
}

int AxisLetterToIndex (char letter) noexcept { return Lookup (upperCaseIndex, upperCaseCount, letter); }
int AxisLetterToIndexAnyCase (char letter) noexcept { return Lookup (anyCaseIndex, anyCaseCount, letter); }

int AxisLetterToBit (char letter) noexcept
{
    const int i = AxisLetterToIndex (letter);
    return i >= 0 ? 1 << i : 0;
}

int AxisLetterToBitAnyCase (char letter) noexcept
{
    const int i = AxisLetterToIndexAnyCase (letter);
    return i >= 0 ? 1 << i : 0;
}

char AxisIndexToLetter (int index) noexcept
{
    if (index == -1)
        return '-';
    if (index >= 0 && index < POSITION::numAxes)
        return axisLetterText[index];
    return 0;
}

int AxisLetterToJogBit (char letter, bool plus) noexcept
{
    const int i = AxisLetterToIndex (letter);
    return i >= 0 ? 1 << (2 * i + (plus ? 1 : 0)) : 0;
}

int JogBitToAxis (int jogBit, char& letter, int& direction, int& axisIndex) noexcept
{
    for (int n = 0; n < jogBitCount; ++n)
    {
        if (jogBit == (1 << n))
        {
            axisIndex = n / 2;
            direction = (n % 2) != 0 ? 1 : -1;
            letter = axisLetterText[axisIndex];
            return axisIndex;
        }
    }
    letter = '?';
    direction = 0;
    axisIndex = -1;
    return -1;
}

void JogMaskToAxisArray (int jogMask, AxisArray& out) noexcept
{
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        const bool minus = MinusBit (jogMask, i), plus = PlusBit (jogMask, i);
        out[i] = (plus && ! minus) ? 1.0 : ((minus && ! plus) ? -1.0 : 0.0);
    }
}

void JogMaskToPosition (int jogMask, POSITION& out) noexcept
{
    out.SetUndefined();
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        if (MinusBit (jogMask, i))
            out[i] = -1.0;
        if (PlusBit (jogMask, i))
            out[i] = 1.0;
    }
}

void ApplyJogMask (int jogMask, AxisArray& inOut) noexcept
{
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        if (PlusBit (jogMask, i))
            inOut[i] += 1.0;
        if (MinusBit (jogMask, i))
            inOut[i] -= 1.0;
    }
}

int AxisArrayToJogMask (const AxisArray& directions) noexcept
{
    return AxisArrayToJogMask (directions, 0.0);
}

int AxisArrayToJogMask (const AxisArray& directions, double threshold) noexcept
{
    int mask = 0;
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        if (directions[i] > threshold)
            mask |= 1 << (2 * i + 1);
        if (directions[i] < -threshold)
            mask |= 1 << (2 * i);
    }
    return mask;
}
