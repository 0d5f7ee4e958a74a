#pragma once

#include "core/Position.h"
#include "core/Vector.h"
#include "interpreter/run/LineParseTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

/*  Small reads of a parsed block's word table that block execution and its
    checks share: the axis words as a position, a word group as a vector, and
    the letters of the words present for the messages about unused words.
    Values are as read (no unit conversion, no distance mode). */
namespace Interpreter
{

/** The nine axis words X Y Z A B C U V W; an absent word gives defaultValue
    (NaN: the axis is not given). */
POSITION WordsToPosition (const LineParseTypes::Block& block, double defaultValue);
VECTOR WordsToXYZ (const LineParseTypes::Block& block, double defaultValue);
VECTOR WordsToUVW (const LineParseTypes::Block& block, double defaultValue);
VECTOR WordsToIJK (const LineParseTypes::Block& block, double defaultValue);

/** True when at least one of the nine axis words is present. */
bool AnyAxisWord (const LineParseTypes::Block& block);

/** The letters of the present words in the order M F S T X Y Z A B C U V W I J
    K P Q R D E H L @ ^ N, without separator. M counts when an M code or an M
    word is left in the block. */
std::string WordLetters (const LineParseTypes::Block& block);

/** The index of the lowest set bit; bits is not 0. The marks of a block are
    walked with it. */
inline int LowestBit (uint32_t bits)
{
#if defined(__GNUC__)
    return __builtin_ctz (bits);
#else
    int i = 0;
    while ((bits & (1u << i)) == 0)
        ++i;
    return i;
#endif
}

/** True when every word present and every code stored has its bit set in the
    block's marks (WordsSet, GSet, MSet), and the non-modal G slot's bit is
    set: what the readers of the marks rely on. */
bool MarksCoverBlock (const LineParseTypes::Block& block);

/** Called with the block wherever its marks are read in place of a scan;
    null (the default) calls nothing. For tests that check the marks. */
extern std::atomic<void (*) (const LineParseTypes::Block&)> MarksReadHook;

inline void NoteMarksRead (const LineParseTypes::Block& block)
{
    if (auto* hook = MarksReadHook.load (std::memory_order_relaxed))
        hook (block);
}

} // namespace Interpreter
