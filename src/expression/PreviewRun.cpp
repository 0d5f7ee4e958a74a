/*
 * Keeps a per-thread flag that each mark saves, overwrites and restores, so marks must end in
 * reverse order.
 */
#include "expression/PreviewRun.h"

namespace Corvantix::ExpressionUtils
{
namespace
{
thread_local bool previewRun = false;
}

PreviewRunMark::PreviewRunMark (bool preview) noexcept : previous (previewRun)
{
    previewRun = preview;
}

PreviewRunMark::~PreviewRunMark()
{
    previewRun = previous;
}

bool PreviewRunMark::InPreview() noexcept
{
    return previewRun;
}
}
