#pragma once

#include "interpreter/exec/BlockErrorSite.h"
#include "interpreter/exec/BlockHandlersCls.h"

#include <cstdint>

namespace Interpreter
{

/** What the handlers of a run need of the run object beyond the parts they
    are given at construction: the line being executed, the words of its block,
    its parameters, the switch into the live phase and the run options that
    shape the preview. Each call is made once per handler or record, never per
    character. The line parser implements it. */
class RunHandlersHost
{
public:
    virtual ~RunHandlersHost() = default;

    /** The program line records carry (zero-based; 0 before the first line):
        the line of the block in the outermost frame. */
    virtual int RunLine() = 0;
    /** Where failures of the block being executed are reported. */
    virtual BlockErrorSite RunErrorSite() = 0;
    /** The block's axis flags X..W (1 named); polar words count for X and Y. */
    virtual void RunAxisFlags (uint8_t flags[9]) = 0;
    /** Numbered parameter n as stored, NaN when unset. */
    virtual double RunNumberedParameter (int n) = 0;
    /** The run-up ends here if it has not already: the sinks attach. */
    virtual void RunEnterLivePhase() = 0;
    /** Extents and totals are asked for by the run's options. */
    virtual bool RunCollectStatistics() = 0;
    /** How the run's options draw arcs and probing moves. */
    virtual BlockHandlersCls::PreviewOptions RunPreviewOptions() = 0;
};

} // namespace Interpreter
