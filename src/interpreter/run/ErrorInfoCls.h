#pragma once

#include <string>
#include <vector>

namespace Interpreter
{

/** The record of why an interpreter run failed.

    Every function of the line parser and of block execution that detects a
    problem reports it here with its own name as a tag and, where it has one, a
    printf-style message, then returns 1; its callers report again with their
    own tags only. The record keeps the first failure's line, file and message
    and the whole chain of tags, innermost first, so the operator sees the
    original cause and a developer sees the path it took. One record belongs to
    one run and is written by the thread driving that run; it takes no lock. */
class ErrorInfoCls
{
public:
    /** Longest message kept, in bytes, including the terminating NUL. */
    static constexpr int messageBufferSize = 512;

    ErrorInfoCls();
    ~ErrorInfoCls();

    ErrorInfoCls (const ErrorInfoCls&) = default;
    ErrorInfoCls& operator= (const ErrorInfoCls&) = default;

    /** Back to the empty state: no tags, line number -1, empty texts. */
    void Clear();

    /** Appends the tag; records line text, number and file name when no line is
        recorded yet and a line text is given; formats the message (cut to 511
        bytes) when a format is given and no message is recorded yet. */
    void SetError (const char* tag, const char* lineText, int lineNumber, const char* fileName,
                   const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 6, 7)))
#endif
        ;

    /** True when a message or a line text is recorded. */
    bool HasError() const;

    /** Copy of the failing line's text; its zero-based number goes to lineNumber. */
    std::string GetErrorLine (int& lineNumber) const;
    std::string GetFileName() const { return fileName; }
    std::string GetMessage() const { return message; }

    int GetTraceCount() const { return (int) trace.size(); }
    /** The tag at index, or an empty text for an index out of range. */
    std::string GetTrace (int index) const;

    /** The text shown to the operator: the message (or "Error in G code"), the
        line (with its one-based number when asked) and the file name. */
    std::string FormatMessage (bool withLineNumber) const;

private:
    std::vector<std::string> trace;
    int lineNumber = -1;
    std::string lineText;
    std::string fileName;
    std::string message;
};

} // namespace Interpreter
