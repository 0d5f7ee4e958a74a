#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/** File handling shared by the interpreter's tables and their exchange formats:
    reading a whole text file as lines, and writing one so that a failure never
    leaves half a file.

    Numbers never pass through here; the tables format and parse them with the
    locale-independent number helpers. */
class TableFileCls
{
public:
    /** Opens a file for reading by a wide path; null when it cannot be opened. */
    static FILE* OpenForReading (const std::wstring& path);

    /** Reads the rest of an open file and closes it. */
    static std::string ReadAndClose (FILE* file);

    /** The lines of a text: split at line feeds, a carriage return before the
        line feed counting as part of the line end; a last line without a line
        feed counts when it is not empty. */
    static std::vector<std::string> SplitLines (const std::string& text);

    /** True for a line of nothing but spaces and tabs (or nothing). */
    static bool IsBlank (const std::string& line);

    /** Writes content through a Corvantix::ReplacingFileWriter: a temporary
        file beside the target that then replaces it. On failure the target
        stays as it was, errorText says why and the answer is false. */
    static bool WriteReplacing (const std::wstring& path, const std::string& content, std::string& errorText);

    /** A whole number in decimal. */
    static std::string FormatInt (int32_t value);

    /** The six-decimal form of the interpreter's files (point as separator,
        trailing zeros cut so one decimal stays); empty for a value that is not
        finite. */
    static std::string FormatNumber (double value);

    /** The path as UTF-8 text for messages. */
    static std::string PathText (const std::wstring& path);

    /** Appends an attention line to the log. */
    static void LogAttention (const std::string& text);
};
