#pragma once

#include "interpreter/run/ErrorInfoCls.h"

#include <cstdarg>

namespace Interpreter
{

/** Where a computation of block execution reports a failure: the run's error
    record and the line being executed.

    The line parser fills one from its current line for each block and hands it
    to the geometry functions, so that they report with their own tag and the
    line's text, number and file, the way every step of the interpreter does. */
struct BlockErrorSite
{
    ErrorInfoCls* errors = nullptr;     ///< null: failures are answered but not recorded
    const char* lineText = nullptr;
    int lineNumber = -1;                ///< zero-based
    const char* fileName = "";          ///< empty for programs in memory

    /** Records the failure with the tag and a printf-style message (cut to 511
        bytes); without a format only the tag is added to the trace. Answers 1,
        the result code of a reported failure. Numbers in the message are
        formatted by the caller; only %s, %d and %c are meant here. */
    int Report (const char* tag, const char* format = nullptr, ...) const
#if defined(__GNUC__)
        __attribute__ ((format (printf, 3, 4)))
#endif
        ;
    /** Report with the format's arguments as a list, for the printf-style
        failure functions of the steps that report through a site. */
    int ReportV (const char* tag, const char* format, va_list args) const;
};

} // namespace Interpreter
