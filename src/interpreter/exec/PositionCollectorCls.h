#pragma once

#include "core/AxisArray.h"
#include "interpreter/run/InterpreterPosCls.h"

#include <cstdint>
#include <vector>

namespace Interpreter
{

/** A position sink that keeps every toolpath point of a run in order: the
    program line, the position (machine coordinates, mm and degrees) and the
    point kind. It stands where no preview store is attached (the stand-alone
    simulation, tests), and its Start, End and Reset calls are counted so that
    a caller can see the run's frame. One run's thread writes it; read it after
    the run has ended. */
class PositionCollectorCls : public InterpreterPosCls
{
public:
    struct Point
    {
        int32_t line;
        int32_t kind;
        AxisArray position;
    };

    void Reset() override;
    void Start (int lineCount, const POSITION* startPosition) override;
    void End (int result) override;
    bool Point (int line, const POSITION& position, int kind, int segment,
                const uint8_t* axisFlags, int32_t colour) override;

    const std::vector<struct Point>& GetPoints() const noexcept { return points; }

    int resetCount = 0;
    int startCount = 0;
    int endCount = 0;
    int startLineCount = 0;
    int lastResult = 0;
    POSITION startPosition;

private:
    std::vector<struct Point> points;
};

} // namespace Interpreter
