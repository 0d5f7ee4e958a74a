// The owned byte block of the G-code sources.
#include "core/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

using namespace Corvantix;

namespace
{
// The length is passed along, so zero bytes inside the text are copied too.
ByteBuffer bufferOf (const std::string& text)
{
    return ByteBuffer (text.data(), static_cast<int> (text.size()));
}

std::string textOf (const ByteBuffer& buffer)
{
    return std::string (reinterpret_cast<const char*> (buffer.GetData()), static_cast<std::size_t> (buffer.GetSize()));
}
} // namespace

TEST (ByteBuffer, EmptyBufferHasNoBlock)
{
    // A size of zero or less, or a null source even with a positive length, all end in the same
    // state: size 0 and a null block.
    for (const ByteBuffer& empty : { ByteBuffer(), ByteBuffer (0), ByteBuffer (-4), ByteBuffer (nullptr, 5), ByteBuffer ("x", 0) })
    {
        EXPECT_EQ (0, empty.GetSize());
        EXPECT_EQ (nullptr, empty.GetData());
        EXPECT_EQ (nullptr, empty.GetPtr (0));
        EXPECT_EQ (-1, empty.FindFirstLineBreak());
        EXPECT_EQ (-1, empty.FindLastLineBreak());
    }
}

TEST (ByteBuffer, SizedBufferIsZeroedAndResizeKeepsBytes)
{
    ByteBuffer buffer (3);
    ASSERT_EQ (3, buffer.GetSize());
    EXPECT_EQ (std::string (3, '\0'), textOf (buffer));

    ByteBuffer grown;
    EXPECT_EQ (4, grown.Resize (4));
    EXPECT_EQ (std::string (4, '\0'), textOf (grown));

    ByteBuffer text = bufferOf ("abc");
    EXPECT_EQ (5, text.Resize (5));
    // The expected string needs its explicit length; without it the literal would end at the first
    // zero byte.
    EXPECT_EQ (std::string ("abc\0\0", 5), textOf (text));
    EXPECT_EQ (2, text.Resize (2));
    EXPECT_EQ ("ab", textOf (text));
    // Shrinking to 0 leads back to the state of a default-constructed buffer, with a null block.
    EXPECT_EQ (0, text.Resize (0));
    EXPECT_EQ (nullptr, text.GetData());
    EXPECT_EQ (0, text.GetSize());
}

TEST (ByteBuffer, SetByteAndWriteStayInside)
{
    ByteBuffer buffer = bufferOf ("abcd");
    buffer.SetByte (1, 'X');
    // Positions 4 and -1 lie outside the four bytes and are ignored without a report, unlike
    // Write, which returns false.
    buffer.SetByte (4, 'Y');
    buffer.SetByte (-1, 'Z');
    EXPECT_EQ ("aXcd", textOf (buffer));

    EXPECT_TRUE (buffer.Write (2, "12", 2));
    EXPECT_EQ ("aX12", textOf (buffer));
    // A write is all or nothing: 3 + 2 exceeds 4, so not even the byte that would fit is stored.
    EXPECT_FALSE (buffer.Write (3, "12", 2));
    EXPECT_FALSE (buffer.Write (-1, "1", 1));
    EXPECT_FALSE (buffer.Write (0, "1", -1));
    EXPECT_EQ ("aX12", textOf (buffer));
    // Zero bytes at the end position are accepted, as 4 + 0 still fits the size.
    EXPECT_TRUE (buffer.Write (4, "", 0));

    ByteBuffer empty;
    empty.SetByte (0, 'x');
    EXPECT_FALSE (empty.Write (0, "x", 1));
    EXPECT_EQ (buffer.GetData() + 4, buffer.GetPtr (4)) << "the end position is a valid pointer";
}

TEST (ByteBuffer, CopiesOwnTheirBytes)
{
    ByteBuffer original = bufferOf ("line");
    ByteBuffer copy (original);
    copy.SetByte (0, 'L');
    EXPECT_EQ ("line", textOf (original));
    EXPECT_EQ ("Line", textOf (copy));

    ByteBuffer assigned;
    assigned = original;
    EXPECT_EQ ("line", textOf (assigned));
    // Self-assignment must not release the block before its bytes have been read.
    assigned = assigned;
    EXPECT_EQ ("line", textOf (assigned));

    ByteBuffer moved (std::move (copy));
    EXPECT_EQ ("Line", textOf (moved));
    // The class promises more than a merely valid moved-from object: the source is empty, so the
    // block has one owner.
    EXPECT_EQ (0, copy.GetSize());
    EXPECT_EQ (nullptr, copy.GetData());

    // The extra parentheses keep this from being parsed as a function declaration.
    ByteBuffer emptyCopy ((ByteBuffer()));
    EXPECT_EQ (nullptr, emptyCopy.GetData());
}

TEST (ByteBuffer, LineBreakSearch)
{
    const ByteBuffer text = bufferOf ("ab\r\nc");
    // The result is the position just after a break character. The first search stops at '\r'
    // (index 2) and gives 3, between the pair; the last one finds '\n' (index 3) and gives 4.
    EXPECT_EQ (3, text.FindFirstLineBreak());
    EXPECT_EQ (4, text.FindLastLineBreak());

    const ByteBuffer none = bufferOf ("abc");
    EXPECT_EQ (-1, none.FindFirstLineBreak());
    EXPECT_EQ (-1, none.FindLastLineBreak());

    const ByteBuffer lone = bufferOf ("\n");
    EXPECT_EQ (1, lone.FindFirstLineBreak());
    EXPECT_EQ (1, lone.FindLastLineBreak());

    const ByteBuffer crOnly = bufferOf ("x\ry\rz");
    EXPECT_EQ (2, crOnly.FindFirstLineBreak());
    EXPECT_EQ (4, crOnly.FindLastLineBreak());
}
