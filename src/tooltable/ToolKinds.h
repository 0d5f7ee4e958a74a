#pragma once

#include <cstdint>

/** The names of the tool types as the editor lists them (index 0 shows
    "---"), not translated. Null outside 0 to 31. */
const char* GetToolTypeListName (int32_t type) noexcept;
