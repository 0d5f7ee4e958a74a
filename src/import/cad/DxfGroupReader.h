#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>
#include <vector>

/** Reads the group pairs of an ASCII DXF file (a group code line, then a
    value line) in large blocks, for the DXF importer, which checks each pair
    before dxflib sees it.

    A code line must hold an integer from 0 to 1071; a value line keeps its
    text without the line end (CR LF or LF), cut to dxflib's line length.
    Binary data (a NUL byte, or the binary DXF signature), a code that is not a
    number and a file that ends inside a pair are errors, with the line. */
class DxfGroupReader
{
public:
    /** Longest value handed to dxflib, whose line buffer holds 1024
        characters; longer values (texts only) are cut. */
    static constexpr size_t maxValueLength = 1000;

    /** f stays the caller's; size is its length in bytes. */
    DxfGroupReader (std::FILE* f, juce::int64 size);

    enum class Status { group, end, error };
    /** The next pair; end at the end of the file, error (see GetError) otherwise. */
    Status Next (int& code, std::string& value);

    /** Bytes consumed so far. */
    juce::int64 GetPosition() const noexcept { return consumed; }
    juce::int64 GetSize() const noexcept { return size; }
    /** 1-based number of the last line read. */
    int GetLine() const noexcept { return line; }
    const juce::String& GetError() const noexcept { return error; }

private:
    /** The next line without its end; false at the end of the file. */
    bool readLine (std::string& text);
    bool fill();
    Status fail (const juce::String& why);

    std::FILE* file;
    juce::int64 size;
    juce::int64 consumed = 0;
    int line = 0;
    std::vector<char> buffer;
    size_t begin = 0, end = 0;
    bool eof = false;
    bool checkedStart = false;
    juce::String error;
    std::string codeText;
};
