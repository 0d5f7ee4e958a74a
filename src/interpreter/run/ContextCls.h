#pragma once

#include "core/NameValueCls.h"
#include "interpreter/run/SubsCls.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Interpreter
{

class LineListCls;
class ModalStateCls;

/** The call frames of a run: the first for the main program, one more for each
    subroutine, macro, user M-code or script call in progress.

    A frame knows what it runs (its registry entry and line list) and where it
    is, and holds what belongs to that call level: the local parameters (#1 to
    #999 and local names), a modal state saved by M70 or M73 with the flag that
    restores it at the return, the subs defined inside a called file, its N
    labels and the calls queued to run before its next line. Frames are
    allocated one by one and kept by pointer, so a frame stays where it is while
    calls are pushed above it. A returned frame is emptied and kept for the
    next call, so that a program of many calls does not allocate a frame and
    its tables on each. The line parser's thread owns the stack. */
class ContextCls
{
public:
    class Data
    {
    public:
        Data (const std::string& name, SubsCls::Data* entry, LineListCls* lines, int startLine);
        virtual ~Data();

        Data (const Data&) = delete;
        Data& operator= (const Data&) = delete;

        /** True when SavedState holds a modal state (M70 or M73, not undone by M71). */
        bool HasSavedState() const;
        /** Empties the frame as a new one is, keeping the room its tables have. */
        void Empty();

        std::string Name;                   ///< the called key; empty for the main frame
        SubsCls::Data* Entry;               ///< the registry entry being run; not owned
        LineListCls* Lines;                 ///< null: the main program's lines; not owned
        int Line;                           ///< index of the current line in Lines
        bool Started = false;               ///< a '%' line or a first word was met
        std::deque<SubsCls::Data*> PendingCalls; ///< made before the next line, first in first out; not owned
        Corvantix::NameValueCls Locals;
        /** The modal state saved for M72 or the return; created on first use. */
        std::unique_ptr<ModalStateCls> SavedState;
        bool RestoreOnReturn = false;
        SubsCls Subs;                       ///< local subs (kind 3) of this level
        std::unordered_map<int, int> Labels; ///< N number to line index
    };

    ContextCls() = default;
    ~ContextCls() = default;

    ContextCls (const ContextCls&) = delete;
    ContextCls& operator= (const ContextCls&) = delete;

    int GetCount() const noexcept { return (int) frames.size(); }
    /** Null for an index outside the stack. */
    Data* GetAt (int index) const;
    /** The outermost frame, or null. (Inline, as GetCurrent and NextLine: every line asks several times.) */
    Data* GetFirst() const { return frames.empty() ? nullptr : frames.front().get(); }
    /** The innermost frame, or null. */
    Data* GetCurrent() const { return frames.empty() ? nullptr : frames.back().get(); }
    /** The innermost frame whose name equals name byte for byte. */
    Data* FindByName (const std::string& name) const;
    /** Adds 1 to the current frame's line. */
    void NextLine()
    {
        if (! frames.empty())
            ++frames.back()->Line;
    }
    /** A new current frame. */
    Data* Push (const std::string& name, SubsCls::Data* entry, LineListCls* lines, int startLine);
    void Pop();
    void Clear();

private:
    std::vector<std::unique_ptr<Data>> frames;
    /** Returned frames, emptied; more than maxSpareFrames are freed. */
    std::vector<std::unique_ptr<Data>> spareFrames;
    static constexpr size_t maxSpareFrames = 16;
};

} // namespace Interpreter
