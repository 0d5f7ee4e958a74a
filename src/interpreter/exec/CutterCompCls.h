#pragma once

#include "motion/MotionCmd.h"

#include <deque>
#include <memory>

namespace Interpreter
{

/** The cutter radius compensation stage of the output queue: every record the
    interpreter emits passes through AddRecord, which appends it to the output
    queue at once or, while compensation is active, holds moves back until the
    following moves decide their offset path.

    This is the stage's frame: its intake, start, stop and reset as the output
    queue and the G40/G41/G42 handlers call them. While compensation is active
    the records still pass through unchanged (no offset and no look-ahead); the
    offset geometry, the corner joins and the short-move removal fill in Start,
    AddRecord and Stop. Used by one interpreter thread; the output queue holds
    its lock around AddRecord, Stop and Reset. */
class CutterCompCls
{
public:
    using RecordQueue = std::deque<std::unique_ptr<MotionCmd::Data>>;

    CutterCompCls() = default;
    CutterCompCls (const CutterCompCls&) = delete;
    CutterCompCls& operator= (const CutterCompCls&) = delete;

    /** Takes ownership of a record: appends it to output or keeps it for look-ahead. */
    void AddRecord (std::unique_ptr<MotionCmd::Data> record, RecordQueue& output);

    /** Starts compensation at the machine XY point (mm): side +1 left, -1 right,
        diameter in mm; startAngle in degrees (NaN none). Answers 0. */
    int Start (double x, double y, int side, double diameter, double startAngle, int option);

    /** Ends compensation: every held record moves to output. */
    void Stop (RecordQueue& output);

    /** Inactive again; held records are deleted. */
    void Reset();

    bool IsActive() const noexcept { return active; }

    /** Connecting records that compensation inserted since the last reset. */
    int GetInsertedCount() const noexcept { return insertedCount; }

private:
    RecordQueue held;
    bool active = false;
    int insertedCount = 0;
};

} // namespace Interpreter
