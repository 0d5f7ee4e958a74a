#include "interpreter/exec/CutterCompCls.h"

namespace Interpreter
{

void CutterCompCls::AddRecord (std::unique_ptr<MotionCmd::Data> record, RecordQueue& output)
{
    if (record == nullptr)
        return;

    // Held records keep their order ahead of newer ones.
    while (! held.empty())
    {
        output.push_back (std::move (held.front()));
        held.pop_front();
    }
    output.push_back (std::move (record));
}

int CutterCompCls::Start (double, double, int, double, double, int)
{
    active = true;
    return 0;
}

void CutterCompCls::Stop (RecordQueue& output)
{
    while (! held.empty())
    {
        output.push_back (std::move (held.front()));
        held.pop_front();
    }
    active = false;
}

void CutterCompCls::Reset()
{
    held.clear();
    active = false;
    insertedCount = 0;
}

} // namespace Interpreter
