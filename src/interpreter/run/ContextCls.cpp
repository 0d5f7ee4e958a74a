/*
 * Keeps the call stack as a vector of owned frames, with a second vector as a pool of used ones.
 * Push takes a frame from the pool before it allocates, and Pop empties a frame and returns it
 * there while there is room. A pointer to a frame must therefore not be used after its Pop: the
 * same object may already serve another call.
 */
#include "interpreter/run/ContextCls.h"

#include "interpreter/state/ModalStateCls.h"

namespace Interpreter
{

ContextCls::Data::Data (const std::string& name, SubsCls::Data* entry, LineListCls* lines, int startLine)
    : Name (name), Entry (entry), Lines (lines), Line (startLine)
{
}

// Defined here, where ModalStateCls is complete, because the unique_ptr member needs the full type
// to delete it.
ContextCls::Data::~Data() = default;

bool ContextCls::Data::HasSavedState() const
{
    return SavedState != nullptr && SavedState->valid;
}

// Push sets just four fields of a reused frame, so any other member must be reset here or it would
// leak into the next call.
void ContextCls::Data::Empty()
{
    Name.clear();
    Entry = nullptr;
    Lines = nullptr;
    Line = 0;
    Started = false;
    // Most calls queue no call, define no local sub and pass no N label:
    // emptying an empty container still writes its buckets.
    if (! PendingCalls.empty())
        PendingCalls.clear();
    Locals.Empty();
    SavedState.reset();
    RestoreOnReturn = false;
    if (Subs.GetCount() != 0)
        Subs.Clear();
    if (! Labels.empty())
        Labels.clear();
}

ContextCls::Data* ContextCls::GetAt (int index) const
{
    if (index < 0 || index >= (int) frames.size())
        return nullptr;
    return frames[(size_t) index].get();
}

ContextCls::Data* ContextCls::FindByName (const std::string& name) const
{
    // The search starts at the innermost frame, so a recursive call finds its latest level.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if ((*it)->Name == name)
            return it->get();
    return nullptr;
}

ContextCls::Data* ContextCls::Push (const std::string& name, SubsCls::Data* entry, LineListCls* lines, int startLine)
{
    if (spareFrames.empty())
    {
        frames.push_back (std::make_unique<Data> (name, entry, lines, startLine));
        return frames.back().get();
    }
    frames.push_back (std::move (spareFrames.back()));
    spareFrames.pop_back();
    Data* frame = frames.back().get();
    frame->Name = name;
    frame->Entry = entry;
    frame->Lines = lines;
    frame->Line = startLine;
    return frame;
}

void ContextCls::Pop()
{
    if (frames.empty())
        return;
    if (spareFrames.size() < maxSpareFrames)
    {
        // Emptying comes before the move, which leaves a null pointer behind for pop_back to
        // remove. With the pool full, pop_back frees the frame instead.
        frames.back()->Empty();
        spareFrames.push_back (std::move (frames.back()));
    }
    frames.pop_back();
}

void ContextCls::Clear()
{
    while (! frames.empty())
        Pop();
}

} // namespace Interpreter
