#pragma once

#include "interpreter/state/ToolEntry.h"

#include <string>
#include <vector>

class ToolTableCls;

/** The tool table editor's private copy of the tool table: every tool as a
    value, sorted by number, with unique numbers. The editor changes only this
    list; OK stores it into the machine's table (StoreToTable), Cancel drops
    it.

    Nothing is lost on the way: tools numbered 1000 and above, which the
    editor cannot create, are kept through a load and a store; an import that
    cannot be read, or reads no tool, leaves the list as it was; a paste takes
    only a clipboard text that is one whole tool line. No GUI; no state
    besides the list. */
class ToolListCls
{
public:
    /** The tool numbers the editor may add. */
    static constexpr int32_t firstNumber = 0, lastNumber = 999;
    /** The longest clipboard line, in bytes. */
    static constexpr size_t maxClipboardBytes = 4095;

    const std::vector<ToolEntry>& GetTools() const noexcept { return tools; }
    int GetCount() const noexcept { return (int) tools.size(); }
    /** The tool of a row; null outside the list. */
    const ToolEntry* GetAt (int row) const noexcept;
    /** The row of a tool number; -1 when none. */
    int IndexOf (int32_t number) const noexcept;

    /** Takes a table into the list. keepAll false first removes tools 1 to 499
        (a whole table replaces them); then every record numbered 0 or more
        replaces the tool of its number, except that a record with the same
        name leaves the tool its offsets, tool-change position, sensor offset,
        skip flags and free parameters. */
    void MergeFromTable (const ToolTableCls& table, bool keepAll);

    /** Makes the table hold exactly the list's tools (numbered 0 or more);
        records with a negative number are not touched. */
    void StoreToTable (ToolTableCls& table) const;

    /** A copy of the tool as a new tool; its row, or -1 when its number is
        outside 0 to 999 or taken. */
    int Add (const ToolEntry& tool);
    /** Copies the tool over the listed tool of its number; its row, or -1. */
    int Update (const ToolEntry& tool);
    bool RemoveAt (int row);
    /** Every field of the source but the number into the tool of the row. */
    bool PasteAt (int row, const ToolEntry& source);

    enum class ImportResult { merged, unreadable, noTools, unknownKind };
    /** Reads a ".txt" (tool table), ".csv" or ".tsv" file (extension in any
        letter case) and merges it: ".txt" as a whole table, the others by
        number. The list changes only with merged. */
    ImportResult Import (const std::wstring& path);
    /** Writes the list: ".csv" the CSV export, ".tsv" the TSV list that
        Import reads back, any other path the tool table format. */
    bool Export (const std::wstring& path) const;

    /** Parses a clipboard text as one tool line; false for a text that is
        empty, blank or not one whole line. At most maxClipboardBytes are read. */
    static bool ParseClipboard (const std::string& text, ToolEntry& tool);
    /** The tool as one line, cut to maxClipboardBytes. */
    static std::string FormatClipboard (const ToolEntry& tool);

    /** The lower-case extension of a path, with its dot; empty for none. */
    static std::wstring LowerExtension (const std::wstring& path);

private:
    void sort();
    std::vector<ToolEntry> tools;
};

/** Clears the fields that the tool's type does not use (geometry, probe
    sizes, coolant) when the operator changes the type. The diameter stays
    for every type; nothing else is touched. */
void ClearFieldsUnusedByType (ToolEntry& tool);

/** Which fields a type shows in the tool editor. */
struct ToolTypeFields
{
    bool totalLength = false, length = false, shankDiameter = false, shoulder = false, fluteLength = false,
         fluteCount = false, cornerRadius = false, taperAngle = false, pitch = false, sizeZ = false, probe = false;
};
ToolTypeFields GetToolTypeFields (int32_t type) noexcept;
