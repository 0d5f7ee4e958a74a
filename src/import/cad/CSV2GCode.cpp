/*
 * Converts a point file held in memory in two passes: the first counts the lines for the progress
 * fraction, the second writes the program. Each line changes the running point current, which
 * keeps its values from line to line; when it differs enough from written, the last point put out,
 * one G01 line follows and written catches up. An error or a cancel returns at once and takes back
 * none of the lines already added.
 */
#include "import/cad/CSV2GCode.h"

#include "core/NumberUtils.h"
#include "core/Position.h"
#include "import/cad/DecimalText.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int maxFields = 9;
constexpr int progressEvery = 4096;   ///< lines between two progress reports

bool isSeparator (char c) noexcept { return c == '\t' || c == ';' || c == ' '; }

int axisOfLetter (char c) noexcept
{
    static constexpr char letters[] = "XYZABCUVW";
    const char upper = (c >= 'a' && c <= 'z') ? (char) (c - 'a' + 'A') : c;
    for (int i = 0; i < maxFields; ++i)
        if (letters[i] == upper)
            return i;
    return -1;
}

/** Applies one line's fields to the point; false (with why) for a value that
    is not a finite number. */
bool applyFields (const char* begin, const char* end, POSITION& point, juce::String& why)
{
    int field = 0;
    const char* p = begin;
    while (p < end && field < maxFields)
    {
        while (p < end && isSeparator (*p))
            ++p;
        if (p >= end)
            break;
        const char* fieldEnd = p;
        while (fieldEnd < end && ! isSeparator (*fieldEnd))
            ++fieldEnd;

        // The position counts lettered fields too: "Z5 7" sets Z to 5 and then Y, the axis of the
        // second field, to 7.
        int axis = axisOfLetter (*p);
        const char* number = p;
        if (axis >= 0)
            ++number;
        else
            axis = field;

        double value = 0.0;
        const DecimalText::Scan scan = DecimalText::ScanNumber (number, fieldEnd, value);
        if (scan == DecimalText::Scan::notFinite)
        {
            why = "the value \"" + juce::String (p, (size_t) (fieldEnd - p)) + "\" is not a finite number";
            return false;
        }
        // Without a number the axis keeps its value. Characters after the number are not looked
        // at, so "12.5mm" sets 12.5.
        if (scan == DecimalText::Scan::number)
            point[axis] = value;
        ++field;
        p = fieldEnd;
    }
    return true;
}
}

CSV2GCode::CSV2GCode (const juce::File& f, const ImportSettings& s)
    : file (f), settings (s)
{
}

ImportResult CSV2GCode::Convert (ImportJob& job)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return ImportResult::Failed ("the file cannot be read");
    // Comes after the read, so an unreadable file fails before any output is begun.
    job.BeginOutput();

    GCodeText& out = job.GetOutput();
    out.AddLine ("%");
    out.AddLine ("G17");
    // The word only tells how the numbers are meant; the values are not converted.
    out.AddLine (settings.OutputUnits == 1 ? "G20" : "G21");
    out.AddLine ("G90");

    const char* text = static_cast<const char*> (data.getData());
    const char* const textEnd = text + data.getSize();

    // The number of lines, for the progress fraction.
    int lineCount = 0;
    for (const char* p = text; p < textEnd; ++p)
        if (*p == '\n')
            ++lineCount;
    // A last line without a line feed counts as well, so the total agrees with number below and
    // the fraction ends at 1.
    if (textEnd > text && textEnd[-1] != '\n')
        ++lineCount;

    // As written starts at zero, a first point of all zeros gives no move.
    POSITION current, written;   // all zero
    static constexpr char letters[] = "XYZABCUVW";
    char line[CSV2GCode::maxLineLength + 1];
    int number = 0;

    for (const char* p = text; p < textEnd; )
    {
        const char* feed = static_cast<const char*> (std::memchr (p, '\n', (size_t) (textEnd - p)));
        const char* end = feed != nullptr ? feed : textEnd;
        const char* next = feed != nullptr ? feed + 1 : textEnd;
        ++number;

        if ((number % progressEvery) == 1 && ! job.Progress ((double) number / lineCount))
            return ImportResult::Cancelled();

        if (end > p && end[-1] == '\r')
            --end;
        // Tested before the '#' check, so a comment line that is too long fails too.
        if (end - p > maxLineLength)
            return ImportResult::Failed ("line " + juce::String (number) + " is longer than "
                                         + juce::String (maxLineLength) + " characters");
        const char* const lineStart = p;
        // Has to move on before the continue below, or a skipped line would be read forever.
        p = next;
        if (end == lineStart || *lineStart == '#')
            continue;

        juce::String why;
        if (! applyFields (lineStart, end, current, why))
            return ImportResult::Failed ("line " + juce::String (number) + ": " + why);

        // Measured from the last point written, not the last one read, so steps too small to write
        // add up until they show.
        if (current.IsEqual (written, POSITION::Epsilon()))
            continue;

        int length = 3;
        std::memcpy (line, "G01", 3);
        for (int axis = 0; axis < POSITION::numAxes; ++axis)
        {
            // Compared exactly, unlike the point as a whole: once a move is written, it also
            // carries the tiny changes of other axes.
            if (current[axis] == written[axis])
                continue;
            char value[400];
            const int n = Corvantix::SPrintDoubleBuf (value, (int) sizeof value, current[axis]);
            // The 2 stands for the blank and the letter. With 500 characters so far, a value of 9
            // still fits (511), one of 10 does not.
            if (length + 2 + n > maxLineLength)
                return ImportResult::Failed ("line " + juce::String (number)
                                             + ": the point does not fit into one program line");
            line[length++] = ' ';
            line[length++] = letters[axis];
            std::memcpy (line + length, value, (size_t) n);
            length += n;
        }
        out.AddLine (line, length);
        written = current;
    }

    out.AddLine ("%");
    return ImportResult::Success();
}
