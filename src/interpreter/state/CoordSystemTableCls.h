#pragma once

#include "core/Position.h"
#include "interpreter/state/TableFileCls.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** The work coordinate systems, keyed by number (1 to 999 are selectable), with
    the file they came from.

    Per system: an offset on all nine axes (mm; degrees for A B C), a rotation
    about Z (degrees) and a name. The modal state owns one, loaded from
    "CoordinateSystem.txt" in the profile folder and written back after a run
    that changed it; the coordinate-system dialog builds its own.

    It is the twin of the tool table: the same ordered map of owned entries, the
    same merge on load, and the same care for the file: a rejected line, or an
    accepted one whose number is never written (0 or below), is reported in the
    log with its line number and written back as it was; a save goes through a
    temporary file, and a failure is reported and answered as false.

    No lock: one thread uses a table at a time. */
class CoordSystemTableCls
{
public:
    /** One coordinate system. */
    struct Data
    {
        int32_t number = -1;
        POSITION offset;        ///< per axis
        double rotation = 0.0;  ///< degrees, about Z
        std::string comment;    ///< the system's name, UTF-8

        /** The line of the file, without the line end. */
        std::string ToLine() const;
        /** Resets the entry and fills it from a line of the file; false when the
            line is rejected. */
        bool Parse (const std::string& line);
    };

    using Map = std::map<int32_t, std::unique_ptr<Data>>;
    using IteratorPos = Map::const_iterator;

    /** A line of the file that is not written back as a record. */
    using KeptLine = TableFileCls::KeptLine;

    CoordSystemTableCls() = default;
    ~CoordSystemTableCls() = default;

    CoordSystemTableCls (const CoordSystemTableCls&) = delete;
    CoordSystemTableCls& operator= (const CoordSystemTableCls&) = delete;

    /** Deletes every entry and kept line and empties the path. */
    void Clear();
    /** Deletes every entry, then copies each of the source's entries; the path
        and the kept lines are not copied. */
    void CopyFrom (const CoordSystemTableCls& source);

    Data* Find (int32_t number) const;
    /** A new entry in the default state with that number; null when the number exists. */
    Data* Add (int32_t number);
    int Erase (int32_t number);
    int Count() const noexcept { return (int) entries.size(); }

    IteratorPos GetStartPos() const noexcept { return entries.begin(); }
    bool GetNext (IteratorPos& pos, Data*& entry) const noexcept;

    /** Copy of the offset; all axes undefined when there is no such entry. */
    POSITION GetOffset (int32_t number) const;
    /** The rotation; NaN when there is no such entry. */
    double GetRotation (int32_t number) const;

    bool HasFile() const noexcept { return ! path.empty(); }
    const std::wstring& GetPath() const noexcept { return path; }
    const std::vector<KeptLine>& GetKeptLines() const noexcept { return keptLines; }

    /** Stores the path, then loads the file; -1 when it cannot be opened. A
        file refused as larger than any table (TableFileCls::refusedFile) is
        forgotten again, so that no save replaces it. */
    int Load (const std::wstring& filePath);
    /** Reads and merges the lines of an open file and closes it; -1 for a null
        file, else the number of lines accepted. */
    int LoadFromFile (FILE* file);

    /** Writes the entries numbered 1 or more and the kept lines to the stored
        path; nothing without a path (answers true). False, with a log line, when
        the file cannot be written; the old file then stays. */
    bool Save() const;

    /** Longest line, without its line end, that the reader accepts. */
    static constexpr int maxLineLength = 511;

private:
    std::string FileText() const;
    std::string FileLabel() const;

    Map entries;
    std::wstring path;
    std::vector<KeptLine> keptLines;
};
