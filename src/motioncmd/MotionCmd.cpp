/*
 * Manages the lifetime of motion records and answers type-dependent questions about them. The
 * plain Fields part is copied and zeroed as bytes, while the sub-records form an owned singly
 * linked list that is copied deeply, handed over on a move and freed recursively. The
 * clearedInPlace flag links the two clearing methods: Clear sets it, assignments drop it, and
 * ClearForReuse takes its short path only while it holds. The query methods switch on type first,
 * because type decides which union member may be read.
 */
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace MotionCmd
{

static_assert (std::is_trivially_copyable<Fields>::value, "the record's fields are copied as one block of bytes");
static_assert (offsetof (Fields, move.moveKind) < offsetof (Fields, move.regionEndSpeed)
                   && offsetof (Fields, move.regionTurnAcrossRate) < offsetof (Fields, move.axisFlags)
                   && offsetof (Fields, move.arcEndAngle) < offsetof (Fields, move.entryEnd)
                   && offsetof (Fields, move.entryEnd) < offsetof (Fields, move.backlashState),
               "ClearForReuse zeroes two runs of the move layout: the planner's fields lie outside them");

Data::Data() noexcept
{
    Clear();
}

Data::~Data()
{
    ClearSubRecords();
}

Data::Data (const Data& other)
    : Fields (other)
{
    copySubRecordsFrom (other);
}

Data& Data::operator= (const Data& other)
{
    if (this == &other)
        return *this;

    // Both lists must be empty here: nodes of this record would otherwise stay attached to the new
    // fields, and those of other would not be copied.
    if (subHead == nullptr && other.subHead == nullptr)
    {
        // The common case of records in transit: one block of bytes.
        static_cast<Fields&> (*this) = other;
        // The copied bytes may include planner fields, which the short path of ClearForReuse does
        // not zero.
        clearedInPlace = false;
        return *this;
    }

    // Build the copy first, so that a failed allocation leaves this record as it was.
    Data copy (other);
    *this = std::move (copy);
    return *this;
}

Data::Data (Data&& other) noexcept
    : Fields (other),
      subHead (other.subHead),
      subCount (other.subCount)
{
    // Without this both destructors would free the same nodes.
    other.subHead = nullptr;
    other.subCount = 0;
}

Data& Data::operator= (Data&& other) noexcept
{
    if (this != &other)
    {
        // The old list has to go before subHead is overwritten, or its nodes would leak.
        ClearSubRecords();
        static_cast<Fields&> (*this) = other;
        clearedInPlace = false;
        subHead = other.subHead;
        subCount = other.subCount;
        other.subHead = nullptr;
        other.subCount = 0;
    }
    return *this;
}

void Data::Clear() noexcept
{
    ClearSubRecords();
    // Only the Fields base is zeroed; the list head, the count and the flag lie outside it.
    std::memset (static_cast<Fields*> (this), 0, sizeof (Fields));
    line = -1;
    slot = -1;
    clearedInPlace = true;
}

void Data::ClearForReuse() noexcept
{
    // The type is still that of the previous use. A payload other than a move may have written
    // over the planner's area, as a comment's 1024-byte text can, so it needs the full clear.
    if (! clearedInPlace || subHead != nullptr || ! IsMove())
    {
        Clear();
        return;
    }

    // The head with the move's leading fields, then the run from the axis flags
    // to the arc's end angle; padding inside both runs included, as Clear() zeroes it.
    std::memset (static_cast<Fields*> (this), 0, offsetof (Fields, move.regionEndSpeed));
    char* const runStart = reinterpret_cast<char*> (move.axisFlags);
    std::memset (runStart, 0, (size_t) (reinterpret_cast<char*> (move.entryEnd) - runStart));
    // The flag stays set, so the next reuse can take the short path again.
    line = -1;
    slot = -1;
}

void Data::copySubRecordsFrom (const Data& other)
{
    subHead = nullptr;
    subCount = 0;

    try
    {
        // The assignment copies each child's own sub-records in turn, so the whole tree is
        // duplicated in order.
        for (const SubNode* n = other.subHead; n != nullptr; n = n->next)
            *AddSubRecord() = *n->record;
    }
    catch (...)
    {
        // When this runs inside the copy constructor, a throw means the destructor never runs, so
        // the partial list must be freed here.
        ClearSubRecords();
        throw;
    }
}

//==============================================================================
bool Data::IsStopPoint (bool optionalPauseStops) const noexcept
{
    switch (type)
    {
        case typeBegin: case typeEnd: case typeProbe: case typeJog: case typeDelay: case typeSetPosition:
        case typeMotorsEnable: case typeLimitsHardEnable: case typeLimitsSoftEnable:
        case typeWaitForInput: case typeMotionMode: case typeOption: case typeSynchronize:
            return true;

        case typePause:
            // An optional pause is decided by the setting alone; stopHere is not consulted.
            return pause.optional == 0 || optionalPauseStops;

        case typeExtOut: case typeSerial: case typeI2C:
            return bus.replyLen != 0 || stopHere != 0;

        case typeComment:
            switch (comment.kind)
            {
                case 4: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
                    return true;
                default:
                    return stopHere != 0;
            }

        default:
            return stopHere != 0;
    }
}

uint8_t Data::GetImmediateFlag() const noexcept
{
    // Each payload keeps its immediate byte at its own offset, so the flag must be read through
    // the member that matches the type.
    switch (type)
    {
        case typeSpindle:           return spindle.immediate;
        case typeSpindleCmd:        return spindleCmd.immediate;
        case typeCoolantMist:
        case typeCoolantFlood:
        case typeMotorsEnable:      return onOff.immediate;
        case typeLimitsHardEnable:
        case typeLimitsSoftEnable:  return limits.immediate;
        case typeOutput:            return output.immediate;
        case typeOutputPWM:         return outputPWM.immediate;
        default:                    return 0;
    }
}

// The reference points into this record, so it follows later changes to the fields and must not
// outlive the record.
const AxisArray& Data::GetEnd() const noexcept
{
    if (type == typeBegin)
        return begin.startPos;
    return IsMove() ? move.end : axes;
}

double Data::GetMaxExtent() const noexcept
{
    if (! IsMove())
        return 0.0;

    // Group 0 seeds the result and the loop compares the others: totals of 10, 0 and 5 give 10
    // here and 0 in GetMinExtent.
    double best = move.groupLength[0] + move.entryLength[0] + move.exitLength[0];
    for (int g = 1; g < groupCount; ++g)
        best = std::max (best, move.groupLength[g] + move.entryLength[g] + move.exitLength[g]);
    return best;
}

double Data::GetMinExtent() const noexcept
{
    if (! IsMove())
        return 0.0;

    double best = move.groupLength[0] + move.entryLength[0] + move.exitLength[0];
    for (int g = 1; g < groupCount; ++g)
        best = std::min (best, move.groupLength[g] + move.entryLength[g] + move.exitLength[g]);
    return best;
}

//==============================================================================
Data* Data::GetSubRecord (int n) const noexcept
{
    if (n < 0)
        return nullptr;

    SubNode* node = subHead;
    for (; node != nullptr && n > 0; --n)
        node = node->next;
    return node != nullptr ? node->record : nullptr;
}

Data* Data::AddSubRecord()
{
    Data* record = new Data();
    // The non-throwing form lets the record be deleted before the failure is reported; the list is
    // still unchanged at that point.
    SubNode* node = new (std::nothrow) SubNode { record, nullptr };
    if (node == nullptr)
    {
        delete record;
        throw std::bad_alloc();
    }

    if (subHead == nullptr)
    {
        subHead = node;
    }
    else
    {
        // The tail is searched for on each call, so appending takes time proportional to the
        // length of the list.
        SubNode* tail = subHead;
        while (tail->next != nullptr)
            tail = tail->next;
        tail->next = node;
    }

    ++subCount;
    return record;
}

void Data::RemoveFirstSubRecord() noexcept
{
    if (subHead == nullptr)
        return;

    SubNode* node = subHead;
    // The node is unlinked before it is deleted, so subHead never points at freed memory.
    subHead = node->next;
    delete node->record;   // its own destructor frees its sub-records
    delete node;
    --subCount;
}

void Data::RemoveLastSubRecord() noexcept
{
    if (subHead == nullptr)
        return;

    // Holding the address of the link rather than the node lets a single-node list work without a
    // special case: the link is then subHead itself.
    SubNode** link = &subHead;
    while ((*link)->next != nullptr)
        link = &(*link)->next;

    delete (*link)->record;
    delete *link;
    *link = nullptr;
    --subCount;
}

void Data::freeSubRecords() noexcept
{
    while (subHead != nullptr)
        RemoveFirstSubRecord();
    subCount = 0;
}

const char* Data::TypeName (int32_t recordType) noexcept
{
    // Indexed by the Type value, so the order must match the enum. The 30 names cover 0 to 29; a
    // value of 30 or -1 yields "Unknown".
    static const char* const names[] = {
        "Unknown", "Begin", "End", "MoveTraverse", "MoveLine", "MoveArc", "Probe", "Jog", "Delay",
        "SetPosition", "Pause", "Spindle", "SpindleCmd", "CoolantMist", "CoolantFlood", "MotorsEnable",
        "LimitsHardEnable", "LimitsSoftEnable", "Output", "OutputPWM", "ExtOut", "Serial", "I2C",
        "WaitForInput", "MotionMode", "Option", "Synchronize", "ProbeTrigger", "THCTrigger", "Comment"
    };

    if (recordType < 0 || recordType >= (int32_t) (sizeof (names) / sizeof (names[0])))
        return names[0];
    return names[recordType];
}

} // namespace MotionCmd
