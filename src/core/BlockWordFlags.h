#pragma once

#include <cstdint>

/** Read access to the word presence flags of a parsed G-code block.

    The line parser keeps, for every word letter, a one-byte flag that is non-zero
    when the block holds the word. Code outside the parser that only needs to ask
    whether words are present reads them through this interface, so that it does
    not depend on the parser's table layout. The parser's word table implements it. */
class BlockWordFlags
{
public:
    virtual ~BlockWordFlags() = default;

    /** The presence flag of the word with this letter ('A' to 'Z' and the
        parser's special word characters such as '@' and '^'); 0 when absent or
        when the parser has no such word. */
    virtual std::uint8_t GetWordFlag (char letter) const = 0;
};

/** The first non-zero presence flag of the words H, L, @, ^ and N, in that order,
    or 0 when none is set: the last step of the test whether a block holds any word. */
std::uint8_t AnyTailWordPresent (const BlockWordFlags& words);
