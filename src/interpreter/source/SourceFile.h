#pragma once

#include "interpreter/source/SourceCls.h"

#include <vector>

namespace Interpreter
{

/** Program text left in an open file, with the offset of every line start.

    Lines are read from the file when asked, so a huge file costs only its
    offset table in memory. The file stays open from the load until Clear or
    destruction. Lines are read with at most 511 bytes, so a longer line is
    recorded as several lines. As a stream it offers nothing. */
class SourceFile : public SourceCls
{
public:
    SourceFile();
    ~SourceFile() override;

    int GetSize() override { return fileSize; }
    int GetPosition() override;
    bool SetPosition (int newPosition) override;
    bool IsEnd() override { return true; }
    int Read (char*, int) override { return 0; }

    void Clear() override;
    int GetLineCount() override { return (int) offsets.size(); }
    std::string GetLine (int n) override;
    int GetLineText (int n, char* buffer, int bufferSize) override;
    bool IsUtf8() override { return utf8; }
    int LoadFromFile (std::FILE* file) override;

private:
    bool utf8 = false;
    std::FILE* file = nullptr;
    int fileSize = 0;
    std::vector<int> offsets;
};

/** The caller's side of a callback source: it is asked for a line count and
    for each line by number. */
class SourceLineProviderCls
{
public:
    virtual ~SourceLineProviderCls() = default;
    /** Number of lines; negative when the caller's text failed to open. */
    virtual int GetLineCount() = 0;
    virtual std::string GetLine (int n) = 0;
};

/** A source that holds nothing and asks a caller's provider for each line.

    The first empty line after lines with text (or an empty first line) reads
    as "G9", an exact stop, so a caller that streams moves with empty lines as
    separators gets a stop there; further empty lines read as empty. */
class SourceCallback : public SourceCls
{
public:
    explicit SourceCallback (SourceLineProviderCls* provider);
    ~SourceCallback() override;

    int GetSize() override;
    int GetPosition() override { return 0; }
    bool SetPosition (int) override { return false; }
    bool IsEnd() override { return true; }
    int Read (char*, int) override { return 0; }

    void Clear() override;
    int GetLineCount() override;
    std::string GetLine (int n) override;
    int GetLineText (int n, char* buffer, int bufferSize) override;
    bool IsUtf8() override { return false; }
    int LoadFromFile (std::FILE* file) override;

private:
    SourceLineProviderCls* provider = nullptr;
    bool previousHadText = true;
};

} // namespace Interpreter
