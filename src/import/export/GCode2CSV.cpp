/*
 * Turns the positions of a program run into text lines of axis values. Run opens the writer, hands
 * this object to ProgramExport::Run as the sink and then commits or drops the file; in between,
 * Start notes where the first move comes from and Point builds one line per position. The writer
 * exists only while Run works, and lastPoint and movedFrom carry the previous position from one
 * call to the next.
 */
#include "import/export/GCode2CSV.h"

#include "core/NumberUtils.h"
#include "core/ReplacingFileWriter.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace
{
constexpr char axisLetters[] = "XYZABCUVW";
constexpr double sameValue = 1e-13;
}

GCode2CSV::GCode2CSV (const ExportCSVData& o, const AxisOrder& order) : options (o), axisOrder (order) {}

GCode2CSV::~GCode2CSV() = default;

GCode2CSV::AxisOrder GCode2CSV::AxisOrderOf (const SettingsStruct& s)
{
    AxisOrder order;
    order.fill (-1);
    // Clamped to the nine entries of order: a stored 12 reads nine rows, a negative count none.
    const int rows = juce::jlimit (0, 9, (int) s.uiPositionNoOfRows);
    for (int i = 0; i < rows; ++i)
        order[(size_t) i] = s.uiPositionAxisOrder[i] >= 0 && s.uiPositionAxisOrder[i] <= 8 ? s.uiPositionAxisOrder[i] : -1;
    return order;
}

ProgramExportResult GCode2CSV::Run (const ProgramExportSetup& setup)
{
    ProgramExportResult result;
    if (! ProgramExport::HasLines (setup))
        return result;

    out = std::make_unique<Corvantix::ReplacingFileWriter> (options.File.getFullPathName().toWideCharPointer());
    if (! out->IsOpen())
    {
        result.outcome = ProgramExportResult::Outcome::notWritten;
        result.writeError = out->GetErrorText();
        out.reset();
        return result;
    }
    lastPoint = POSITION::Undefined();
    ProgramExport::Run (setup, *this, false, result);
    if (result.IsStopped())
    {
        // Cancelled or out of time: the temporary file goes, the target stays as it was.
        out.reset();
        return result;
    }

    // A run stopped by an error keeps the path up to the error.
    const bool committed = out->Commit();
    result.outcome = committed ? ProgramExportResult::Outcome::written : ProgramExportResult::Outcome::notWritten;
    if (! committed)
        result.writeError = out->GetErrorText();
    out.reset();
    return result;
}

void GCode2CSV::Start (int, const POSITION* startPosition)
{
    // Only movedFrom takes the start. lastPoint stays undefined, so a first position equal to the
    // start is still written for the axes its block names.
    movedFrom = startPosition != nullptr ? *startPosition : POSITION::Undefined();
}

bool GCode2CSV::Point (int, const POSITION& p, int, int, const uint8_t* axisFlags, int32_t)
{
    if (out == nullptr)
        return false;

    line.clear();
    bool any = false;
    for (const int axis : axisOrder)
    {
        if (axis < 0 || axis > 8)
            continue;
        const double v = p[axis];
        if (! std::isfinite (v))
            continue;
        if (options.UseAxisNames)
        {
            // The flags are those of the block; a point inside an arc or a
            // home return also moves axes the block does not name.
            const double from = movedFrom[axis];
            const bool moved = std::isfinite (from) && std::abs (v - from) > sameValue;
            if (options.SkipUnusedValue && ! moved && (axisFlags == nullptr || axisFlags[axis] == 0))
                continue;
            const double before = lastPoint[axis];
            if (options.SkipSameValue && std::isfinite (before) && std::abs (v - before) <= sameValue)
                continue;
        }
        // The separator goes before a value once the line has one, so a skipped axis leaves no
        // empty column.
        if (any)
            line += (char) options.Separator;
        if (options.UseAxisNames)
            line += axisLetters[axis];
        char number[64];
        if (Corvantix::SPrintDoubleBuf (number, (int) sizeof (number), v) > 0)
            line += number;
        any = true;
    }
    if (any)
    {
        line += '\n';
        out->Write (line);
    }
    // Kept even when no line was written: the next comparison is with the previous position, not
    // with the last one in the file.
    lastPoint = p;
    movedFrom = p;
    return true;
}
