#pragma once

#include "core/Position.h"
#include "interpreter/state/KeyedTableCls.h"
#include "interpreter/state/TableFileCls.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** One coordinate system of the table. */
struct CoordSystemEntry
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

/** The work coordinate systems, keyed by number (1 to 999 are selectable), with
    the file they came from.

    Per system: an offset on all nine axes (mm; degrees for A B C), a rotation
    about Z (degrees) and a name. The modal state owns one, loaded from
    "CoordinateSystem.txt" in the profile folder and written back after a run
    that changed it; the coordinate-system dialog builds its own.

    It shares its keyed store (KeyedTableCls) with the tool table, and with it
    the same merge on load and the same care for the file: a rejected line, or an
    accepted one whose number is never written (0 or below), is reported in the
    log with its line number and written back as it was; a save goes through a
    temporary file, and a failure is reported and answered as false.

    No lock: one thread uses a table at a time. */
class CoordSystemTableCls : public KeyedTableCls<CoordSystemEntry>
{
public:
    CoordSystemTableCls() = default;
    ~CoordSystemTableCls() = default;

    /** Deletes every entry and kept line and empties the path. */
    void Clear();
    /** Deletes every entry, then copies each of the source's entries; the path
        and the kept lines are not copied. */
    void CopyFrom (const CoordSystemTableCls& source);

    /** Copy of the offset; all axes undefined when there is no such entry. */
    POSITION GetOffset (int32_t number) const;
    /** The rotation; NaN when there is no such entry. */
    double GetRotation (int32_t number) const;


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
};
