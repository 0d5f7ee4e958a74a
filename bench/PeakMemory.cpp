#include "PeakMemory.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace PeakMemory
{
bool Reset()
{
    // What earlier work freed but the allocator still holds goes back first,
    // else the peak starts from its size and work that reuses it never shows.
    malloc_trim (0);
    std::FILE* f = std::fopen ("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    const bool written = std::fputs ("5", f) >= 0;
    return std::fclose (f) == 0 && written;
}

long Kilobytes()
{
    std::FILE* f = std::fopen ("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    long kB = 0;
    char line[256];
    while (std::fgets (line, sizeof line, f) != nullptr)
        if (std::strncmp (line, "VmHWM:", 6) == 0)
        {
            if (std::sscanf (line + 6, "%ld", &kB) != 1)
                kB = 0;
            break;
        }
    std::fclose (f);
    return kB;
}
}
