/*
 * Reads the word table and code slots of a parsed block without changing them. The position and
 * vector readers go through one lookup that puts a caller's default where a word is absent, and
 * the axis order is held in one array that both the position and the axis test use. The other two
 * functions walk whole tables: one builds a letter string, the other compares the table with the
 * bit marks kept beside it.
 */
#include "interpreter/run/BlockWords.h"

#include "interpreter/run/GMCodeTables.h"

namespace Interpreter
{

namespace
{
    using W = LineParseTypes::Word;

    // Presence decides, not the value: X0 gives 0 even when defaultValue is NaN, so a caller can
    // tell a word given as zero from one left out.
    double WordOr (const LineParseTypes::Block& block, W w, double defaultValue)
    {
        return block.Has (w) ? block.Value (w) : defaultValue;
    }

    VECTOR Triple (const LineParseTypes::Block& block, W a, W b, W c, double defaultValue)
    {
        return { WordOr (block, a, defaultValue), WordOr (block, b, defaultValue), WordOr (block, c, defaultValue) };
    }

    // WordsToPosition passes these by index as the constructor arguments of POSITION, so changing
    // the order here would put values on the wrong axes.
    constexpr W axisWords[9] = { W::wX, W::wY, W::wZ, W::wA, W::wB, W::wC, W::wU, W::wV, W::wW };
}

POSITION WordsToPosition (const LineParseTypes::Block& block, double defaultValue)
{
    // Every move asks: the nine values go straight into the position, which
    // a default-constructed one would have zeroed first.
    auto axis = [&block, defaultValue] (int i) { return WordOr (block, axisWords[i], defaultValue); };
    return POSITION (axis (0), axis (1), axis (2), axis (3), axis (4), axis (5), axis (6), axis (7), axis (8));
}

VECTOR WordsToXYZ (const LineParseTypes::Block& block, double defaultValue) { return Triple (block, W::wX, W::wY, W::wZ, defaultValue); }
VECTOR WordsToUVW (const LineParseTypes::Block& block, double defaultValue) { return Triple (block, W::wU, W::wV, W::wW, defaultValue); }
VECTOR WordsToIJK (const LineParseTypes::Block& block, double defaultValue) { return Triple (block, W::wI, W::wJ, W::wK, defaultValue); }

bool AnyAxisWord (const LineParseTypes::Block& block)
{
    for (W w : axisWords)
        if (block.Has (w))
            return true;
    return false;
}

std::string WordLetters (const LineParseTypes::Block& block)
{
    std::string letters;

    // An M code counts from 0 upwards, since M0 is a real code; a negative slot holds none.
    bool m = block.Has (W::wM);
    for (int code : block.M)
        m = m || code >= 0;
    if (m)
        letters += 'M';

    // The row order is the output order, however the line was written: a block holding X, F and an
    // M code gives "MFX".
    static const struct { W word; char letter; } order[] = {
        { W::wF, 'F' }, { W::wS, 'S' }, { W::wT, 'T' },
        { W::wX, 'X' }, { W::wY, 'Y' }, { W::wZ, 'Z' }, { W::wA, 'A' }, { W::wB, 'B' }, { W::wC, 'C' },
        { W::wU, 'U' }, { W::wV, 'V' }, { W::wW, 'W' }, { W::wI, 'I' }, { W::wJ, 'J' }, { W::wK, 'K' },
        { W::wP, 'P' }, { W::wQ, 'Q' }, { W::wR, 'R' }, { W::wD, 'D' }, { W::wE, 'E' }, { W::wH, 'H' },
        { W::wL, 'L' }, { W::wPolarDist, '@' }, { W::wPolarAngle, '^' }
    };
    for (const auto& item : order)
        if (block.Has (item.word))
            letters += item.letter;

    if (block.NPresent)
        letters += 'N';
    return letters;
}

// The check runs one way: a word or code without its mark fails, while a mark without a word or
// code passes.
bool MarksCoverBlock (const LineParseTypes::Block& block)
{
    for (int w = 0; w < LineParseTypes::wordCount; ++w)
        if (block.Words[w].present && (block.WordsSet & (1u << w)) == 0)
            return false;
    for (int g = 0; g < LineParseTypes::gGroupCount; ++g)
        if (block.G[g] >= 0 && (block.GSet & (1u << g)) == 0)
            return false;
    for (int g = 0; g < LineParseTypes::mGroupCount; ++g)
        if (block.M[g] >= 0 && (block.MSet & (1u << g)) == 0)
            return false;
    // This bit is required even when the non-modal slot holds no code, so a block with empty
    // tables and no marks still gives false.
    return (block.GSet & (1u << GGroup::nonModal)) != 0;
}

std::atomic<void (*) (const LineParseTypes::Block&)> MarksReadHook { nullptr };

} // namespace Interpreter
