/*
 * Tears a context down by hand, as default member order would delete the lines before the runner.
 */
#include "engine/RunContext.h"

RunContext::~RunContext()
{
    if (runner != nullptr)
        runner->SetLineList (nullptr);
    runner.reset();
    lines.reset();
    pending.clear();
}
