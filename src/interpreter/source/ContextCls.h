#pragma once

#include "interpreter/source/SimpleParameterTable.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace Interpreter
{

class LineListCls;

/** The call frames of a run: one for the main program and one per call in
    progress. A frame knows which line list it reads and where, its local
    parameters (#0 to #999 and local names) and its N labels.

    The line parser holds what it needs of a frame here; the call, return and
    macro code adds its own fields (saved modal state, pending calls, registry
    entry) when it is built. Frames live in a deque so that a reference to the
    current frame stays valid while calls are pushed. */
class ContextCls
{
public:
    struct Data
    {
        std::string Name;
        LineListCls* Lines = nullptr;   ///< null: the main program's lines
        int Line = 0;                   ///< index of the current line in Lines
        bool Started = false;           ///< a '%' line or a first word was met
        SimpleParameterTable Locals;
        std::unordered_map<int, int> Labels; ///< N number to line index
    };

    void Clear() { frames.clear(); }
    Data& Push() { frames.emplace_back(); return frames.back(); }
    void Pop() { if (! frames.empty()) frames.pop_back(); }
    int GetCount() const { return (int) frames.size(); }
    Data& GetCurrent() { return frames.back(); }
    Data& GetFirst() { return frames.front(); }
    Data& GetAt (int index) { return frames[(size_t) index]; }

private:
    std::deque<Data> frames;
};

} // namespace Interpreter
