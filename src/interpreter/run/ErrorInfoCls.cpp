/*
 * Collects the reports of one failure as it passes up through the callers. Each SetError call adds
 * a tag, while the line and the message are filled separately, so the message may come from an
 * inner function and the line from an outer one. Clear has to come before the next run, or the old
 * texts would block the new ones.
 */
#include "interpreter/run/ErrorInfoCls.h"

#include <cstdarg>
#include <cstdio>

namespace Interpreter
{

ErrorInfoCls::ErrorInfoCls() = default;
ErrorInfoCls::~ErrorInfoCls() = default;

void ErrorInfoCls::Clear()
{
    trace.clear();
    lineNumber = -1;
    lineText.clear();
    fileName.clear();
    message.clear();
}

void ErrorInfoCls::SetError (const char* tag, const char* text, int number, const char* file,
                             const char* format, ...)
{
    trace.emplace_back (tag != nullptr ? tag : "");

    // The negative number marks the line as still open; text, number and file are stored together
    // so that they describe the same place.
    if (text != nullptr && lineNumber < 0)
    {
        lineNumber = number;
        lineText = text;
        fileName = file != nullptr ? file : "";
    }

    if (format != nullptr && message.empty())
    {
        char buffer[messageBufferSize];
        va_list args;
        va_start (args, format);
        const int written = std::vsnprintf (buffer, sizeof (buffer), format, args);
        va_end (args);

        // vsnprintf cuts at 511 bytes and terminates; a formatting failure keeps no text.
        if (written >= 0)
            message = buffer;
    }
}

// Tags alone do not count as an error here.
bool ErrorInfoCls::HasError() const
{
    return ! message.empty() || ! lineText.empty();
}

std::string ErrorInfoCls::GetErrorLine (int& number) const
{
    number = lineNumber;
    return lineText;
}

std::string ErrorInfoCls::GetTrace (int index) const
{
    if (index < 0 || index >= (int) trace.size())
        return {};

    return trace[(size_t) index];
}

std::string ErrorInfoCls::FormatMessage (bool withLineNumber) const
{
    std::string result;

    if (message.empty() && lineText.empty())
        return result;

    result += message.empty() ? std::string ("Error in G code") : message;

    if (! lineText.empty())
    {
        result += "\n\nLine";

        if (withLineNumber && lineNumber >= 0)
            result += " " + std::to_string (lineNumber + 1);

        result += ":\n";
        result += lineText;
    }

    if (! fileName.empty())
        result += "\n\nFile: " + fileName;

    return result;
}

} // namespace Interpreter
