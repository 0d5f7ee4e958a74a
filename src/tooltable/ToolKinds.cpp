/*
 * Gives the list name of a tool type, "---" for toolKindUnknown.
 */
#include "tooltable/ToolKinds.h"

#include "interpreter/state/ToolEntry.h"

const char* GetToolTypeListName (int32_t type) noexcept
{
    if (type == toolKindUnknown)
        return "---";
    return GetToolKindName (type);
}
