#pragma once

#include <cstdint>

namespace Corvantix
{
/** Base of objects whose lifetime is shared by counted handles.

    The count starts at 0; the handles raise and lower it and delete the object
    when the last one lets go. The count is a plain integer, not an atomic: an
    object and all its handles belong to one thread at a time (the expression
    terms of one parse and evaluation). */
class RefCnt
{
public:
    RefCnt() noexcept = default;
    virtual ~RefCnt() = default;

    RefCnt (const RefCnt&) = delete;
    RefCnt& operator= (const RefCnt&) = delete;

    void AddRef() noexcept { ++refCount; }

    /** Drops one reference; deletes the object when it was the last. */
    void Release() noexcept
    {
        if (--refCount == 0)
            delete this;
    }

    int32_t GetRefCount() const noexcept { return refCount; }

private:
    int32_t refCount = 0;
};
}
