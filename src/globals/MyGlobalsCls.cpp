#include "globals/MyGlobalsCls.h"

#include <cstdarg>
#include <cstdio>

MyGlobalsCls MyGlobals;

void MyGlobalsCls::LogAppend (const juce::String& text, bool endLine)
{
    const juce::ScopedLock sl (logLock);

    if (logQueue.empty())
        logQueue.push_back (text);
    else
        logQueue.back() += text;

    if (endLine)
        logQueue.emplace_back();

    trimLog();
}

void MyGlobalsCls::LogNewLine (bool force)
{
    const juce::ScopedLock sl (logLock);

    if (! logQueue.empty() && logQueue.back().isNotEmpty())
        logQueue.emplace_back();
    else if (force)
        logQueue.emplace_back();

    trimLog();
}

void MyGlobalsCls::LogAppendString (const std::string& utf8, bool endLine)
{
    LogAppend (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()), endLine);
}

void MyGlobalsCls::LogPrintf (const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start (args, format);
    std::vsnprintf (buffer, sizeof (buffer), format, args);
    va_end (args);
    LogAppend (juce::String::fromUTF8 (buffer), false);
}

void MyGlobalsCls::LogAddLine (const juce::String& text, bool endLine)
{
    const juce::ScopedLock sl (logLock);

    if (! logQueue.empty() && logQueue.back().isEmpty())
        logQueue.back() = text;
    else
        logQueue.push_back (text);

    if (endLine)
        logQueue.emplace_back();

    trimLog();
}

int MyGlobalsCls::GetLogLineCount() const
{
    const juce::ScopedLock sl (logLock);
    return (int) logQueue.size();
}

bool MyGlobalsCls::GetLogLine (int n, juce::String& text) const
{
    const juce::ScopedLock sl (logLock);
    if (n < 0 || n >= (int) logQueue.size())
        return false;
    text += logQueue[(size_t) n];
    return true;
}

int MyGlobalsCls::GetLastLogLineLength() const
{
    const juce::ScopedLock sl (logLock);
    return logQueue.empty() ? 0 : logQueue.back().length();
}

void MyGlobalsCls::LogClear()
{
    const juce::ScopedLock sl (logLock);
    logQueue.clear();
}

void MyGlobalsCls::trimLog()
{
    while ((int) logQueue.size() > maxLogLines)
        logQueue.pop_front();
}
