#pragma once

#include "interpreter/state/KeyedTableCls.h"
#include "interpreter/state/ToolEntry.h"
#include "interpreter/state/TableFileCls.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** The machine's tools, keyed by tool number, with the file they came from.

    The modal state owns one, loaded from "ToolTable.txt" in the profile folder
    and written back after a run that changed tool data; the tool table editor
    builds temporary ones for import and export. Records are owned by the table
    and iterated in ascending number order.

    Nothing read from the file is lost on the next save: a line that is rejected
    on load, and an accepted line without a tool number (which is never written as
    a record), is reported in the log with its line number and kept as it was,
    and Save writes the kept lines back after the records. Files are written to a
    temporary file that then replaces the target, so a failed write leaves the
    old file; the failure is reported in the log and answered as false.

    The table has no lock: one thread uses it at a time. */
class ToolTableCls : public KeyedTableCls<ToolEntry>
{
public:
    ToolTableCls() = default;
    ~ToolTableCls() = default;

    //==============================================================================
    /** Deletes every record and kept line, empties the path, sets modified. */
    void Clear();

    /** Deletes every record, then copies each of the source's records. Path,
        modified flag and kept lines are not copied. */
    void CopyFrom (const ToolTableCls& source);

    //==============================================================================
    void SetModified (bool m) noexcept { modified = m; }
    /** Answers the modified flag and clears it. */
    bool TakeModified() noexcept { const bool m = modified; modified = false; return m; }

    //==============================================================================
    /** Stores the path (also when the file does not exist, so that a later Save
        creates it) and loads the file. Answers LoadFromFile's count, or -1 when
        the file cannot be opened (the records stay as they were). A file
        refused as larger than any table (TableFileCls::refusedFile) is
        forgotten again, so that no save replaces it. */
    int Load (const std::wstring& filePath);

    /** Reads and merges the lines of an open file and closes it: an accepted
        line replaces a record with the same number. -1 for a null file, else the
        number of lines accepted. */
    int LoadFromFile (FILE* file);

    /** Writes the records numbered 0 or more and the kept lines to the file.
        Nothing for an empty path (answers true). False, with a log line, when
        the file cannot be written; the old file then stays. */
    bool SaveToFile (const std::wstring& filePath) const;

    /** SaveToFile with the stored path, when one is set. */
    bool Save() const;

    //==============================================================================
    // Exchange formats of the tool table editor.

    /** Writes the CSV export; nothing for an empty path (answers true). False,
        with a log line, when the file cannot be written. */
    bool ExportCsv (const std::wstring& filePath) const;
    /** The CSV export as text. */
    std::string ToCsv() const;

    /** Writes the tool list as the TSV import reads it (number, description,
        unit, diameter, overall length, in millimetres); nothing for an empty
        path (answers true). False, with a log line, when it cannot be written. */
    bool ExportTsv (const std::wstring& filePath) const;
    std::string ToTsv() const;

    /** Imports a CSV or TSV tool list into the table (no clearing, no path): an
        imported record replaces one with the same number. -1 when the file cannot
        be opened, else the number of records taken before the import ended. */
    int ImportCsv (const std::wstring& filePath);
    int ImportCsvFromFile (FILE* file);
    int ImportTsv (const std::wstring& filePath);
    int ImportTsvFromFile (FILE* file);

    /** The ToolMaterial of a material name (any letter case, spaces and double
        quotes around it ignored); 0 when none matches. */
    static int32_t MaterialIndex (const std::string& text);

    //==============================================================================
    // Read-by-number getters: one field of a tool, or the absent value (false,
    // empty, NaN, undefined or 0) when there is no such tool.
    bool IsMill (int32_t number) const;
    bool IsProbe (int32_t number) const;
    std::string GetName (int32_t number) const;
    double GetDiameter (int32_t number) const;
    POSITION GetOffset (int32_t number) const;
    VECTOR GetSensorOffset (int32_t number) const;
    int32_t GetMaterial (int32_t number) const;
    int32_t GetCoating (int32_t number) const;
    int32_t GetFluteCount (int32_t number) const;
    double GetLength (int32_t number) const;
    double GetFeed (int32_t number) const;
    double GetFeedZ (int32_t number) const;
    double GetSpindleSpeed (int32_t number) const;
    /** Free parameter index 0 to 5; NaN also for an index outside that range. */
    double GetParam (int32_t number, int index) const;

    /** Longest line, without its line end, that the file reader accepts and the
        writer produces. */
    static constexpr int maxLineLength = 1022;

private:
    std::string FileText() const;
    std::string FileLabel() const;

    bool modified = true;
};
