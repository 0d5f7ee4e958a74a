/*
 * Connects the tool record type to the shared table code for loading, saving and lookup, and
 * answers single fields by tool number. Loading and saving pass callbacks to the inherited
 * helpers, which call back for reading the open file or building the text. Each getter does its
 * own Find and falls back to an absent value, so callers need no check that the tool exists.
 */
#include "interpreter/state/ToolTableCls.h"

#include "interpreter/state/TableFileCls.h"

#include <limits>

namespace
{
    // NaN compares unequal even to itself, so callers must test for it with isnan rather than ==.
    constexpr double absentValue = std::numeric_limits<double>::quiet_NaN();
    const char* const tableName = "Tool table";
}

//==============================================================================
void ToolTableCls::Clear()
{
    clearAll();
    // An emptied table counts as changed, so the next TakeModified answers true.
    modified = true;
}

void ToolTableCls::CopyFrom (const ToolTableCls& source)
{
    copyEntries (source);
}

//==============================================================================
std::string ToolTableCls::FileLabel() const
{
    return fileLabel (tableName);
}

int ToolTableCls::Load (const std::wstring& filePath)
{
    return loadPath (filePath, [this] (FILE* file) { return LoadFromFile (file); });
}

int ToolTableCls::LoadFromFile (FILE* file)
{
    return readRecords (file, { FileLabel(), maxLineLength, 0, "has no tool number", "tool" });
}

std::string ToolTableCls::FileText() const
{
    // ToLine is told 1023 bytes including the NUL, which limits the text to 1022 characters, the
    // same maxLineLength that LoadFromFile passes to the reader.
    return fileText (0, [] (const ToolEntry& tool)
    {
        char line[maxLineLength + 2];
        tool.ToLine (line, maxLineLength + 1);
        return std::string (line);
    });
}

bool ToolTableCls::SaveToFile (const std::wstring& filePath) const
{
    return saveText (filePath, tableName, [this] { return FileText(); });
}

bool ToolTableCls::Save() const
{
    return SaveToFile (path);
}

//==============================================================================
bool ToolTableCls::IsMill (int32_t n) const    { const auto* t = Find (n); return t != nullptr && t->IsMill(); }
bool ToolTableCls::IsProbe (int32_t n) const   { const auto* t = Find (n); return t != nullptr && t->IsProbe(); }

std::string ToolTableCls::GetName (int32_t n) const
{
    const auto* t = Find (n);
    return t != nullptr ? t->comment : std::string();
}

// A missing tool gives an undefined position, which keeps it distinct from a tool whose offset is
// zero.
POSITION ToolTableCls::GetOffset (int32_t n) const
{
    const auto* t = Find (n);
    return t != nullptr ? t->offset : POSITION::Undefined();
}

VECTOR ToolTableCls::GetSensorOffset (int32_t n) const
{
    const auto* t = Find (n);
    return t != nullptr ? t->sensorOffset : VECTOR::Undefined();
}

int32_t ToolTableCls::GetMaterial (int32_t n) const   { const auto* t = Find (n); return t != nullptr ? t->material : 0; }
// 0 is also toolCoatingUncoated, so a missing tool cannot be told from an uncoated one here.
int32_t ToolTableCls::GetCoating (int32_t n) const    { const auto* t = Find (n); return t != nullptr ? t->coating : 0; }
int32_t ToolTableCls::GetFluteCount (int32_t n) const { const auto* t = Find (n); return t != nullptr ? t->fluteCount : 0; }

// Generates one getter per double field, each with the same lookup and NaN fallback.
#define CORVANTIX_TOOL_GETTER(getter, field) \
    double ToolTableCls::getter (int32_t n) const { const auto* t = Find (n); return t != nullptr ? t->field : absentValue; }

// The feeds and the spindle speed default to NaN in the record itself, so NaN from those getters
// means either no such tool or a value not set.
CORVANTIX_TOOL_GETTER (GetDiameter, diameter)
CORVANTIX_TOOL_GETTER (GetLength, length)
CORVANTIX_TOOL_GETTER (GetFeed, feed)
CORVANTIX_TOOL_GETTER (GetFeedZ, feedZ)
CORVANTIX_TOOL_GETTER (GetSpindleSpeed, spindleSpeed)

#undef CORVANTIX_TOOL_GETTER

double ToolTableCls::GetParam (int32_t n, int index) const
{
    // The index is checked before the access because params has six elements, 0 to 5.
    const auto* t = Find (n);
    if (t == nullptr || index < 0 || index > 5)
        return absentValue;
    return t->params[index];
}
