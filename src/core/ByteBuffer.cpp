/*
 * Manages one heap block through the C allocator, so that Resize can use realloc and release can
 * free whatever any path allocated. Constructors, assignments and Resize keep data and size in
 * step, and the bounds tests rely on that: an empty buffer has size 0, so its null pointer is
 * never dereferenced.
 */
#include "core/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Corvantix
{
ByteBuffer::ByteBuffer (int newSize)
{
    if (newSize > 0)
    {
        data = static_cast<std::uint8_t*> (std::calloc (static_cast<std::size_t> (newSize), 1));
        size = data != nullptr ? newSize : 0;
    }
}

ByteBuffer::ByteBuffer (const void* source, int newSize)
{
    if (newSize > 0 && source != nullptr)
    {
        data = static_cast<std::uint8_t*> (std::malloc (static_cast<std::size_t> (newSize)));
        if (data != nullptr)
        {
            std::memcpy (data, source, static_cast<std::size_t> (newSize));
            size = newSize;
        }
    }
}

ByteBuffer::ByteBuffer (const ByteBuffer& other) : ByteBuffer (other.data, other.size) {}

// The source is left null with size 0, so its destructor does not free the moved block.
ByteBuffer::ByteBuffer (ByteBuffer&& other) noexcept
    : data (std::exchange (other.data, nullptr)), size (std::exchange (other.size, 0))
{
}

ByteBuffer& ByteBuffer::operator= (const ByteBuffer& other)
{
    if (&other != this)
    {
        // The copy is complete before the old block is released; if its allocation fails, this
        // buffer ends up empty.
        ByteBuffer copy (other);
        *this = std::move (copy);
    }
    return *this;
}

ByteBuffer& ByteBuffer::operator= (ByteBuffer&& other) noexcept
{
    // Without this test a self-move would free the block it is about to take over.
    if (&other != this)
    {
        release();
        data = std::exchange (other.data, nullptr);
        size = std::exchange (other.size, 0);
    }
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    release();
}

void ByteBuffer::release() noexcept
{
    std::free (data);
    data = nullptr;
    size = 0;
}

int ByteBuffer::Resize (int newSize)
{
    if (newSize <= 0)
    {
        release();
        return 0;
    }
    if (data == nullptr)
    {
        data = static_cast<std::uint8_t*> (std::calloc (static_cast<std::size_t> (newSize), 1));
        size = data != nullptr ? newSize : 0;
        return size;
    }

    auto* grown = static_cast<std::uint8_t*> (std::realloc (data, static_cast<std::size_t> (newSize)));
    if (grown == nullptr)
    {
        // The old block is still ours after a failed realloc.
        release();
        return 0;
    }
    // realloc leaves added bytes unset, and the old size is needed to find them, so this precedes
    // the update of size.
    if (newSize > size)
        std::memset (grown + size, 0, static_cast<std::size_t> (newSize - size));
    data = grown;
    size = newSize;
    return size;
}

void ByteBuffer::SetByte (int index, std::uint8_t value) noexcept
{
    // As unsigned, a negative index becomes a huge value and fails the same comparison.
    if (data != nullptr && static_cast<unsigned int> (index) < static_cast<unsigned int> (size))
        data[index] = value;
}

bool ByteBuffer::Write (int offset, const void* source, int count) noexcept
{
    if (count == 0)
        return true;
    // Subtracting avoids the overflow that offset + count could cause. With size 10 and count 4,
    // offset 6 is the last one accepted.
    if (source == nullptr || offset < 0 || count < 0 || offset > size - count)
        return false;
    std::memcpy (data + offset, source, static_cast<std::size_t> (count));
    return true;
}

int ByteBuffer::FindFirstLineBreak() const noexcept
{
    // For the bytes "ab", CR, LF, "cd" this returns 3, between CR and LF, while FindLastLineBreak
    // returns 4, the length up to the end of the last complete line.
    for (int i = 0; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n')
            return i + 1;
    return -1;
}

int ByteBuffer::FindLastLineBreak() const noexcept
{
    for (int i = size - 1; i >= 0; --i)
        if (data[i] == '\r' || data[i] == '\n')
            return i + 1;
    return -1;
}
} // namespace Corvantix
