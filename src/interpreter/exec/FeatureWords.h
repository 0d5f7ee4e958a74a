#pragma once

#include "core/AxisLetters.h"
#include "interpreter/run/LineParseTypes.h"

#include <cmath>
#include <cstdint>
#include <limits>

/*  Letter access to a parsed block for the program features: each feature is
    described by its word letters ("X Y Z @ ^ R L F"), so the features read and
    consume them that way. Values are as read (no unit conversion). */
namespace Interpreter::FeatureWords
{

/** The block slot of a word letter (upper case, '@' and '^' for the polar
    words); wordCount for a letter that is no word. */
inline LineParseTypes::Word Slot (char letter) noexcept
{
    using W = LineParseTypes::Word;
    switch (letter)
    {
        case 'F': return W::wF;  case 'S': return W::wS;  case 'T': return W::wT;
        case 'X': return W::wX;  case 'Y': return W::wY;  case 'Z': return W::wZ;
        case 'A': return W::wA;  case 'B': return W::wB;  case 'C': return W::wC;
        case 'U': return W::wU;  case 'V': return W::wV;  case 'W': return W::wW;
        case 'I': return W::wI;  case 'J': return W::wJ;  case 'K': return W::wK;
        case 'P': return W::wP;  case 'Q': return W::wQ;  case 'R': return W::wR;
        case 'D': return W::wD;  case 'E': return W::wE;  case 'H': return W::wH;
        case 'L': return W::wL;  case '@': return W::wPolarDist;  case '^': return W::wPolarAngle;
        default:  return W::wordCount;
    }
}

inline bool Has (const LineParseTypes::Block& b, char letter) noexcept
{
    const auto w = Slot (letter);
    return w != LineParseTypes::wordCount && b.Has (w);
}

/** The word's value, or NaN when the block lacks it. */
inline double Get (const LineParseTypes::Block& b, char letter) noexcept
{
    return Has (b, letter) ? b.Value (Slot (letter)) : std::numeric_limits<double>::quiet_NaN();
}

/** Clears the flags of the given letters. */
inline void Consume (LineParseTypes::Block& b, const char* letters) noexcept
{
    for (; *letters != 0; ++letters)
    {
        const auto w = Slot (*letters);
        if (w != LineParseTypes::wordCount)
            b.Words[w].present = false;
    }
}

/** Half away from zero; false for a value that is not finite or does not fit 32 bits. */
inline bool RoundToInt (double v, int32_t& result) noexcept
{
    const double r = std::round (v);
    if (! (r >= -2147483648.0 && r <= 2147483647.0))
        return false;
    result = static_cast<int32_t> (r);
    return true;
}

/** The letter of a plane's axis by index (0 X .. 8 W). */
inline char AxisLetter (int axis) noexcept
{
    return axis >= 0 && axis < POSITION::numAxes ? axisLetterText[axis] : '?';
}

// Modal groups of the G slots that the features read.
constexpr int groupNonModal = 0;
constexpr int groupMotion = 1;
constexpr int groupUnits = 2;
constexpr int groupPlane = 3;
constexpr int groupDistance = 4;
constexpr int groupDistanceIJK = 5;
constexpr int groupDistanceABC = 6;
constexpr int groupAxisOffset = 15;

} // namespace Interpreter::FeatureWords
