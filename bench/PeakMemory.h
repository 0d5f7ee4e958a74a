#pragma once

/** The peak resident size of this process since the last Reset, so that a
    benchmark reports its own peak and not that of a benchmark run before it
    in the same process (the process-wide peak of getrusage only grows).
    Reset hands the memory that the allocator holds free back to the system
    and writes 5 to /proc/self/clear_refs, which sets the kernel's peak
    (VmHWM) back to the current size; Kilobytes reads VmHWM. */
namespace PeakMemory
{
/** False when the kernel refused the reset: the peak then covers the whole run. */
bool Reset();

/** VmHWM in kB, or 0 when it cannot be read. */
long Kilobytes();
}
