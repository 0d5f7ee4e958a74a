#pragma once

#include "interpreter/source/SourceCls.h"

#include <vector>

namespace Interpreter
{

/** Program text kept as one string per line.

    The only source that grows: the line store creates it for text built line
    by line (MDI lines, generated subroutines, importers' output, line lists of
    the C API) and for list loads. As a stream it gives every line followed by
    one LF. */
class SourceLines : public SourceCls
{
public:
    SourceLines();
    ~SourceLines() override;

    int GetSize() override { return totalBytes; }
    int GetPosition() override { return position; }
    bool SetPosition (int newPosition) override;
    bool IsEnd() override;
    int Read (char* buffer, int bufferSize) override;

    void Clear() override;
    int GetLineCount() override { return (int) lines.size(); }
    std::string GetLine (int n) override;
    int GetLineText (int n, char* buffer, int bufferSize) override;
    bool IsUtf8() override { return false; }
    int LoadFromFile (std::FILE* file) override;

    /** Appends a copy as the last line; gives the new total (sum of length + 1). */
    int AddLine (const std::string& line);

private:
    int totalBytes = 0;
    int position = 0;
    int readLine = 0;
    int readOffset = 0;
    std::vector<std::string> lines;
};

} // namespace Interpreter
