#pragma once

#include <juce_core/juce_core.h>

#include <deque>

/** The one global application object: it holds the long-lived parts of the
    running system and the services every subsystem calls from any thread.

    This first cut holds the log queue; the remaining members and services are
    added as the subsystems they own are built. */
class MyGlobalsCls
{
public:
    MyGlobalsCls() = default;

    MyGlobalsCls (const MyGlobalsCls&) = delete;
    MyGlobalsCls& operator= (const MyGlobalsCls&) = delete;

    //==============================================================================
    // Log queue. Every operation takes the log lock for its whole duration.

    /** Most lines the queue keeps; older lines are dropped. */
    static constexpr int maxLogLines = 10000;

    /** Appends text to the current line; endLine ends the line afterwards. */
    void LogAppend (const juce::String& text, bool endLine);
    /** Ends the current line when it holds text; on an empty queue or after an
        ended line only when force is set. */
    void LogNewLine (bool force);
    /** As LogAppend, for UTF-8 text. */
    void LogAppendString (const std::string& utf8, bool endLine);
    /** printf-style formatting into at most 255 bytes, appended without ending the line. */
    void LogPrintf (const char* format, ...);
    /** Adds text as a line of its own after the current line. */
    void LogAddLine (const juce::String& text, bool endLine);

    /** Number of lines, counting the current (possibly empty) one. */
    int GetLogLineCount() const;
    /** Appends line n to text; false (text unchanged) when n is out of range. */
    bool GetLogLine (int n, juce::String& text) const;
    /** Length in characters of the current line; 0 on an empty queue. */
    int GetLastLogLineLength() const;
    void LogClear();
    /** Accepts a trace text and discards it. */
    void TraceText (const juce::String& text) { juce::ignoreUnused (text); }

    /** True once start-up has completed and until shut-down begins. */
    std::atomic<bool> initialised { false };

private:
    void trimLog();

    juce::CriticalSection logLock;
    std::deque<juce::String> logQueue;
};

/** The global application object. */
extern MyGlobalsCls MyGlobals;
