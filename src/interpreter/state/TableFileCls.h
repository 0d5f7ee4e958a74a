#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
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
    /** A line of a table file that is not written back as a record. */
    struct KeptLine
    {
        int lineNumber = 0;     ///< one-based line number in the file it came from
        std::string text;       ///< the line as read, without its line end
    };

    /** How one table reads its records (see ReadRecords). */
    struct RecordRules
    {
        std::string label;          ///< the file's name in messages
        int maxLineLength = 0;      ///< longer lines are kept, not parsed
        int32_t lowestNumber = 0;   ///< records numbered below are kept as lines
        const char* noNumberText = "";///< the log's reason for such a record
        const char* numberName = "";  ///< "tool", "coordinate system": names a number given twice
    };

    /** The most bytes a table file may have. The largest real tables (a
        thousand tools with every field and a long name) stay far below it; a
        larger file is refused whole, so a wrong path (a device, a huge file)
        cannot take the program's memory or time. */
    static constexpr size_t maxFileBytes = 8u * 1024u * 1024u;

    /** ReadRecords' answer for a file refused as larger than maxFileBytes. */
    static constexpr int refusedFile = -2;

    /** Reads a table file and closes it: every line that parses is a record and
        goes to store (a later record of a number replaces the earlier one); a
        line that is too long or does not parse is logged and kept. A record
        numbered below the lowest number is logged and kept as a line, and is
        stored all the same. Gives the number of records stored, -1 for a null
        file, or refusedFile (logged, nothing stored) for a file larger than
        maxFileBytes. */
    template <class Record, class Store>
    static int ReadRecords (FILE* file, const RecordRules& rules, std::vector<KeptLine>& keptLines, Store&& store)
    {
        if (file == nullptr)
            return -1;

        std::string text;
        if (! ReadLimited (file, text))
        {
            LogTooLarge (rules.label);
            return refusedFile;
        }
        const std::vector<std::string> lines = SplitLines (text);

        // Where each number was read, to tell the operator about a number given twice.
        std::map<int32_t, int> readAt;
        int count = 0;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            const std::string& line = lines[i];
            const int lineNumber = (int) i + 1;

            if (IsBlank (line))
                continue;

            auto record = std::make_unique<Record>();
            const bool tooLong = (int) line.size() > rules.maxLineLength;

            if (tooLong || ! record->Parse (line))
            {
                LogAttention (rules.label + " line " + FormatInt (lineNumber)
                              + (tooLong ? " is too long" : " is not valid")
                              + " and is kept unchanged: " + (tooLong ? LineHead (line) : line));
                keptLines.push_back ({ lineNumber, line });
                continue;
            }

            if (record->number < rules.lowestNumber)
            {
                LogAttention (rules.label + " line " + FormatInt (lineNumber)
                              + " " + rules.noNumberText + " and is kept unchanged: " + line);
                keptLines.push_back ({ lineNumber, line });
            }
            else
            {
                const auto earlier = readAt.find (record->number);
                if (earlier != readAt.end())
                    LogAttention (rules.label + " line " + FormatInt (lineNumber)
                                  + " gives " + rules.numberName + " " + FormatInt (record->number)
                                  + " again and replaces line " + FormatInt (earlier->second));
                readAt[record->number] = lineNumber;
            }

            store (std::move (record));
            ++count;
        }

        return count;
    }

    /** Opens a file for reading by a wide path; null when it cannot be opened. */
    static FILE* OpenForReading (const std::wstring& path);

    /** Reads the rest of an open file, at most maxFileBytes, into text and
        closes it. False (text empty) when the file holds more: reading stops
        just past the limit, so a file without end is refused too. */
    static bool ReadLimited (FILE* file, std::string& text);

    /** Logs that the named file is refused as larger than any table. */
    static void LogTooLarge (const std::string& label);

    /** The start of an overlong line for a message. */
    static std::string LineHead (const std::string& line);

    /** The lines of a text: split at line feeds, a carriage return before the
        line feed counting as part of the line end; a last line without a line
        feed counts when it is not empty. */
    static std::vector<std::string> SplitLines (const std::string& text);

    /** A record line without its line end and its comment: the text after the
        first ';' goes to comment (up to any line break left in it), which is
        left as it was when the line has none. */
    static std::string SplitComment (const std::string& line, std::string& comment);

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

    /** Appends an attention line to the log. The text is taken as UTF-8 and
        may hold any bytes: an invalid sequence is shown as a mark, never read
        past. */
    static void LogAttention (const std::string& text);
};
