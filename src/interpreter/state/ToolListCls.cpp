/*
 * Holds a sorted list of tool records by value and moves them to and from a keyed tool table,
 * files and clipboard text. Import reads a file into a temporary table and hands it to
 * MergeFromTable once a usable record is found; Export goes the other way, filling a temporary
 * table through StoreToTable and letting that table write the file. Row indices hold only until
 * the next change that inserts, removes or sorts. Two free functions at the end decide which
 * fields a tool type uses and zero the rest.
 */
#include "interpreter/state/ToolListCls.h"

#include "interpreter/state/ToolTableCls.h"

#include <algorithm>
#include <cwctype>
#include <map>

const ToolEntry* ToolListCls::GetAt (int row) const noexcept
{
    return row >= 0 && row < (int) tools.size() ? &tools[(size_t) row] : nullptr;
}

// A linear search that does not rely on the sort order, so it also works before sort() has run.
int ToolListCls::IndexOf (int32_t number) const noexcept
{
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i].number == number)
            return (int) i;
    return -1;
}

void ToolListCls::sort()
{
    std::stable_sort (tools.begin(), tools.end(), [] (const ToolEntry& a, const ToolEntry& b) { return a.number < b.number; });
}

// With keepAll false, listed tools 1 to 499 are gone before the name comparison, so they take the
// file's offsets even under an unchanged name. The same-name rule then matters for tool 0 and for
// 500 and up.
void ToolListCls::MergeFromTable (const ToolTableCls& table, bool keepAll)
{
    if (! keepAll)
        tools.erase (std::remove_if (tools.begin(), tools.end(),
                                     [] (const ToolEntry& t) { return t.number >= 1 && t.number <= 499; }),
                     tools.end());
    // Built after the erase, which shifts positions. The stored indices stay valid through the
    // loop because new tools are only appended; sorting waits until the end for the same reason.
    std::map<int32_t, size_t> byNumber;
    for (size_t i = 0; i < tools.size(); ++i)
        byNumber[tools[i].number] = i;

    auto pos = table.GetStartPos();
    ToolEntry* record = nullptr;
    while (table.GetNext (pos, record))
    {
        if (record->number < 0)
            continue;
        const auto it = byNumber.find (record->number);
        if (it == byNumber.end())
        {
            byNumber[record->number] = tools.size();
            tools.push_back (*record);
            continue;
        }
        ToolEntry& listed = tools[it->second];
        if (listed.comment == record->comment)
        {
            // The same tool again: what was measured or set on this machine stays.
            const ToolEntry kept = listed;
            // The assignment overwrites the whole record, so the machine's values come back from
            // the copy taken before it.
            listed = *record;
            listed.offset = kept.offset;
            listed.toolChangePos = kept.toolChangePos;
            listed.sensorOffset = kept.sensorOffset;
            listed.skipMeasure = kept.skipMeasure;
            listed.skipChange = kept.skipChange;
            std::copy (std::begin (kept.params), std::end (kept.params), std::begin (listed.params));
        }
        else
            listed = *record;
    }
    sort();
}

void ToolListCls::StoreToTable (ToolTableCls& table) const
{
    // Starts as every non-negative number in the table and loses each one the list stores; what
    // remains is erased. With table 1, 2, 5 and list 1, 5, 7, tool 7 is added and 2 is left over
    // to be erased.
    std::vector<int32_t> noted;
    auto pos = table.GetStartPos();
    ToolEntry* record = nullptr;
    while (table.GetNext (pos, record))
        if (record->number >= 0)
            noted.push_back (record->number);

    for (const ToolEntry& tool : tools)
    {
        if (tool.number < 0)
            continue;
        ToolEntry* target = table.Find (tool.number);
        if (target == nullptr)
            target = table.Add (tool.number);
        if (target == nullptr)
            continue;
        *target = tool;
        noted.erase (std::remove (noted.begin(), noted.end(), tool.number), noted.end());
    }
    for (int32_t number : noted)
        table.Erase (number);
}

int ToolListCls::Add (const ToolEntry& tool)
{
    if (tool.number < firstNumber || tool.number > lastNumber || IndexOf (tool.number) >= 0)
        return -1;
    tools.push_back (tool);
    sort();
    // Looked up again because sorting may have moved the new tool away from the end.
    return IndexOf (tool.number);
}

int ToolListCls::Update (const ToolEntry& tool)
{
    // Tools numbered 1000 and above can be in the list but are refused here.
    if (tool.number < firstNumber || tool.number > lastNumber)
        return -1;
    const int row = IndexOf (tool.number);
    if (row >= 0)
        tools[(size_t) row] = tool;
    return row;
}

bool ToolListCls::RemoveAt (int row)
{
    if (GetAt (row) == nullptr)
        return false;
    tools.erase (tools.begin() + row);
    return true;
}

bool ToolListCls::PasteAt (int row, const ToolEntry& source)
{
    if (GetAt (row) == nullptr)
        return false;
    ToolEntry& target = tools[(size_t) row];
    // Saved before the overwrite; keeping the row's number preserves both the order and the
    // uniqueness of numbers.
    const int32_t number = target.number;
    target = source;
    target.number = number;
    return true;
}

std::wstring ToolListCls::LowerExtension (const std::wstring& path)
{
    const size_t slash = path.find_last_of (L"/\\");
    const size_t dot = path.find_last_of (L'.');
    // A dot before the last slash belongs to a folder: "jobs.v2/tools" has no extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    std::wstring ext = path.substr (dot);
    for (wchar_t& c : ext)
        c = (wchar_t) std::towlower ((wint_t) c);
    return ext;
}

ToolListCls::ImportResult ToolListCls::Import (const std::wstring& path)
{
    const std::wstring ext = LowerExtension (path);
    ToolTableCls read;
    int count;
    bool whole = false;
    if (ext == L".txt")
    {
        count = read.Load (path);
        whole = true;
    }
    else if (ext == L".csv")
        count = read.ImportCsv (path);
    else if (ext == L".tsv")
        count = read.ImportTsv (path);
    else
        return ImportResult::unknownKind;
    if (count < 0)
        return ImportResult::unreadable;
    // A count of accepted lines does not prove that a record numbered 0 or more exists, so the
    // records are checked. This must precede the merge, which for a whole table removes tools 1 to
    // 499 first.
    bool any = false;
    auto pos = read.GetStartPos();
    ToolEntry* record = nullptr;
    while (read.GetNext (pos, record))
        any = any || record->number >= 0;
    if (! any)
        return ImportResult::noTools;
    MergeFromTable (read, ! whole);
    return ImportResult::merged;
}

bool ToolListCls::Export (const std::wstring& path) const
{
    if (path.empty())
        return false;
    ToolTableCls table;
    StoreToTable (table);
    const std::wstring ext = LowerExtension (path);
    if (ext == L".csv")
        return table.ExportCsv (path);
    if (ext == L".tsv")
        return table.ExportTsv (path);
    return table.SaveToFile (path);
}

bool ToolListCls::ParseClipboard (const std::string& text, ToolEntry& tool)
{
    // The cut comes first, so the checks below see at most 4095 bytes.
    std::string line = text.substr (0, maxClipboardBytes);
    if (line.find_first_not_of (" \t\r\n") == std::string::npos)
        return false;
    // One trailing line end, or several, is accepted and cut off; a non-blank character after the
    // first line break rejects the text, even when that break is at the start.
    const size_t end = line.find_first_of ("\r\n");
    if (end != std::string::npos && line.find_first_not_of (" \t\r\n", end) != std::string::npos)
        return false;   // more than one line
    if (end != std::string::npos)
        line.resize (end);
    // Parse resets its record and may leave it half filled on failure, so the caller's tool is
    // assigned only after success.
    ToolEntry parsed;
    if (! parsed.Parse (line))
        return false;
    tool = parsed;
    return true;
}

std::string ToolListCls::FormatClipboard (const ToolEntry& tool)
{
    std::string line = tool.ToLine();
    if (line.size() > maxClipboardBytes)
        line.resize (maxClipboardBytes);
    return line;
}

//==============================================================================
ToolTypeFields GetToolTypeFields (int32_t t) noexcept
{
    // All flags start false, so turning types 25 to 30 and unknown values show none of these
    // fields.
    ToolTypeFields f;
    if (t >= 1 && t <= 12)
    {
        f.totalLength = f.length = f.shankDiameter = f.shoulder = f.fluteLength = f.fluteCount = f.taperAngle = true;
        f.cornerRadius = t != toolKindBallNose;
    }
    else if (t >= 13 && t <= 24)
    {
        f.totalLength = f.length = f.shankDiameter = f.shoulder = true;
        // Among the drills, 21 (annular cutter) and 24 (bore) have no flute length; pitch is for
        // the two taps, 22 and 23.
        f.fluteLength = (t >= 13 && t <= 20) || t == 22 || t == 23;
        f.fluteCount = (t >= 13 && t <= 15) || t == 21;
        f.pitch = t == 22 || t == 23;
    }
    else if (t == toolKindProbe)
    {
        f.totalLength = f.length = f.sizeZ = f.probe = true;
    }
    return f;
}

// Changing an end mill (1) to a cutting tap (22) zeroes flute count, corner radius and taper
// angle, while lengths, shank and shoulder stay.
void ClearFieldsUnusedByType (ToolEntry& tool)
{
    const ToolTypeFields f = GetToolTypeFields (tool.type);
    if (! f.totalLength) tool.totalLength = 0;
    if (! f.length) tool.length = 0;
    if (! f.shankDiameter) tool.shankDiameter = 0;
    if (! f.shoulder) tool.shoulderLength = tool.shoulderDiameter = 0;
    if (! f.fluteLength) tool.fluteLength = 0;
    if (! f.fluteCount) tool.fluteCount = 0;
    if (! f.cornerRadius) tool.cornerRadius = 0;
    if (! f.taperAngle) tool.taperAngle = 0;
    if (! f.pitch) tool.pitch = 0;
    if (! f.sizeZ) tool.sizeZ = 0;
    if (! f.probe) tool.sizeX = tool.sizeY = tool.offX = tool.offY = tool.travel = 0;
    // Coolant has no flag in ToolTypeFields; it is kept for mills, drills and turning tools, 1 to
    // 30.
    if (tool.type < 1 || tool.type > 30)
        tool.coolant = 0;
}
