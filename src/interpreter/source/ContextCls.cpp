/*
 * Keeps a stack of call frames, each with a name, an entry, a line list and a line index. Push
 * adds at the back and Pop removes there, so index 0 is the oldest frame. Lookups return plain
 * pointers that end with their frame, as the stack keeps ownership.
 */
#include "interpreter/source/ContextCls.h"

#include "interpreter/state/ModalStateCls.h"

namespace Interpreter
{

ContextCls::Data::Data (const std::string& name, SubsCls::Data* entry, LineListCls* lines, int startLine)
    : Name (name), Entry (entry), Lines (lines), Line (startLine)
{
}

ContextCls::Data::~Data() = default;

bool ContextCls::Data::HasSavedState() const
{
    return SavedState != nullptr && SavedState->valid;
}

ContextCls::Data* ContextCls::GetAt (int index) const
{
    if (index < 0 || index >= (int) frames.size())
        return nullptr;
    return frames[(size_t) index].get();
}

ContextCls::Data* ContextCls::FindByName (const std::string& name) const
{
    // Searches from the newest frame, so a name that is stacked twice, as in recursion, yields the
    // innermost call.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if ((*it)->Name == name)
            return it->get();
    return nullptr;
}

ContextCls::Data* ContextCls::Push (const std::string& name, SubsCls::Data* entry, LineListCls* lines, int startLine)
{
    frames.push_back (std::make_unique<Data> (name, entry, lines, startLine));
    return frames.back().get();
}

void ContextCls::Pop()
{
    if (! frames.empty())
        frames.pop_back();
}

void ContextCls::Clear()
{
    frames.clear();
}

} // namespace Interpreter
