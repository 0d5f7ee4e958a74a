/*
 * Keeps the open O-word blocks in a deque whose back is the top. New blocks go in there and both
 * searches start from there, so an inner block hides an outer one of the same name or kind.
 */
#include "interpreter/source/OWordBlockStack.h"

namespace Interpreter
{

OWordBlockStack::Block& OWordBlockStack::Push (const std::string& name, int32_t kind, int32_t line)
{
    // Made in place: a call pushes two blocks.
    Block& block = blocks.emplace_back();
    block.Name = name;
    block.Kind = kind;
    block.Line = line;
    return block;
}

OWordBlockStack::Block* OWordBlockStack::FindByName (const std::string& name) noexcept
{
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->Name == name)
            return &*it;
    return nullptr;
}

const OWordBlockStack::Block* OWordBlockStack::FindByKind (int32_t kind) const noexcept
{
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->Kind == kind)
            return &*it;
    return nullptr;
}

} // namespace Interpreter
