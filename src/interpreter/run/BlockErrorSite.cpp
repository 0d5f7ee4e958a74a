/*
 * Formats a failure message and hands it with the line's text, number and file to the run's error
 * record, answering 1 with or without a record.
 */
#include "interpreter/run/BlockErrorSite.h"

#include <cstdarg>
#include <cstdio>

namespace Interpreter
{

int BlockErrorSite::Report (const char* tag, const char* format, ...) const
{
    va_list args;
    va_start (args, format);
    const int result = ReportV (tag, format, args);
    va_end (args);
    return result;
}

int BlockErrorSite::ReportV (const char* tag, const char* format, va_list args) const
{
    if (errors == nullptr)
        return 1;

    char message[ErrorInfoCls::messageBufferSize] = {};
    if (format != nullptr)
        std::vsnprintf (message, sizeof (message), format, args);

    // The finished text goes through %s, so a percent sign in it is not read as a conversion.
    errors->SetError (tag, lineText, lineNumber, fileName != nullptr ? fileName : "",
                      format != nullptr ? "%s" : nullptr, message);
    return 1;
}

} // namespace Interpreter
