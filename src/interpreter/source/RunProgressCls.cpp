#include "interpreter/source/RunProgressCls.h"

namespace Interpreter
{

void RunProgressCls::Reset()
{
    // The requested passes belong to the run range and outlast a reset.
    startTime = 0;
    passes = 1;
    pass = 1;
    highestLine = 0;
    linesExecuted = 0;
    restartCount = 0;
    gotoCount = 0;
    limitCutoffs = 0;
    stoppedAtLine = 0;
    firstLineText.clear();
}

void RunProgressCls::Begin (int64_t startMs) noexcept
{
    startTime = startMs;
    passes = std::max (1, requestedPasses);
    pass = 1;
}

} // namespace Interpreter
