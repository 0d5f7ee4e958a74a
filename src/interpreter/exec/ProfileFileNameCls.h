#pragma once

#include "core/ProfileFileName.h"

namespace Interpreter
{

/** The rule for file names that a G-code program hands to the comment
    commands which create, append to, truncate or read files ("logcreate,",
    "logopen,", "pointssave,", "pointsload,"): Check and Resolve of the
    core's Corvantix::ProfileFileName (relative to the profile folder, nothing
    that could reach outside it), which the sound files of the expression
    language share. Block execution checks the name when it meets the
    command, so the preview already reports it; the motion engine resolves the
    same text with Resolve when it carries out the record. */
class ProfileFileNameCls : public Corvantix::ProfileFileName
{
};

} // namespace Interpreter
