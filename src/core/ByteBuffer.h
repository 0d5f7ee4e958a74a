#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvantix
{
/** An owned block of bytes with its size: the G-code sources read program
    files into such blocks (one per read chunk, cut after the last complete
    line) and build line stores from memory with them.

    The block comes from the C allocator; data is null exactly when the size
    is 0. A failed allocation leaves the buffer empty, so callers test
    GetSize() for 0. Copies copy the bytes. One thread at a time uses a
    buffer, as its owner decides. */
class ByteBuffer
{
public:
    ByteBuffer() noexcept = default;
    /** size zero bytes; empty for a size of 0 or less. */
    explicit ByteBuffer (int size);
    /** A copy of size bytes from source; empty for a size of 0 or less or a
        null source. */
    ByteBuffer (const void* source, int size);
    ByteBuffer (const ByteBuffer& other);
    ByteBuffer (ByteBuffer&& other) noexcept;
    ByteBuffer& operator= (const ByteBuffer& other);
    ByteBuffer& operator= (ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    /** 0 or less frees the block. Otherwise the first bytes are kept and new
        bytes are zero. Returns the new size, or 0 with an empty buffer when
        the allocation fails. */
    int Resize (int newSize);

    int GetSize() const noexcept { return size; }
    std::uint8_t* GetData() noexcept { return data; }
    const std::uint8_t* GetData() const noexcept { return data; }

    /** The byte at offset, null when empty. The offset is not tested: 0 to
        GetSize() are meaningful. */
    std::uint8_t* GetPtr (int offset) noexcept { return data != nullptr ? data + offset : nullptr; }
    const std::uint8_t* GetPtr (int offset) const noexcept { return data != nullptr ? data + offset : nullptr; }

    /** Stores the byte when index lies inside the buffer; otherwise nothing. */
    void SetByte (int index, std::uint8_t value) noexcept;

    /** Copies count bytes from source to offset. A range that does not lie
        inside the buffer is refused (false, nothing written). */
    bool Write (int offset, const void* source, int count) noexcept;

    /** 1 plus the index of the first CR or LF byte, -1 when there is none. */
    int FindFirstLineBreak() const noexcept;
    /** 1 plus the index of the last CR or LF byte, -1 when there is none. */
    int FindLastLineBreak() const noexcept;

private:
    void release() noexcept;

    std::uint8_t* data = nullptr;
    std::int32_t size = 0;
};
}
