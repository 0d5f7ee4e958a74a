/*
 * Turns coordinate systems into text lines and back, and answers offset and rotation by number.
 * Each record is one line of letter-and-value items separated by single blanks, with the name
 * after a semicolon. Loading, merging and saving run through the shared table base, to which this
 * code supplies the record format, the message texts and the lowest valid number.
 */
#include "interpreter/state/CoordSystemTableCls.h"

#include "core/AxisLetters.h"
#include "core/NumberUtils.h"
#include "interpreter/state/TableFileCls.h"

#include <cmath>
#include <limits>

namespace
{
    const char* const tableName = "Coordinate-system table";

    /** Every item of a line is always written; a value that is not finite is
        written as 0.0 so that the line stays readable. */
    std::string Number (double v)
    {
        return TableFileCls::FormatNumber (std::isfinite (v) ? v : 0.0);
    }
}

std::string CoordSystemEntry::ToLine() const
{
    static const char* const letters[9] = { " X", " Y", " Z", " A", " B", " C", " U", " V", " W" };

    std::string line = "N" + TableFileCls::FormatInt (number);
    for (int i = 0; i < 9; ++i)
        line.append (letters[i]).append (Number (offset.Get (i)));
    line.append (" R").append (Number (rotation));

    // The name ends at its first line break, because a break inside it would split the record into
    // two lines of the file.
    const std::string name = comment.substr (0, comment.find_first_of ("\r\n"));
    if (! name.empty())
        line.append (";").append (name);
    return line;
}

// Reads "N2 X10.5 R45" as number 2, X offset 10.5 and rotation 45; items may come in any order,
// and a repeated letter keeps its last value. Items left out keep their defaults, so a line
// without N has the number -1. After a false answer the entry may be partly filled and is not to
// be used.
bool CoordSystemEntry::Parse (const std::string& lineIn)
{
    *this = CoordSystemEntry();

    std::string line = TableFileCls::SplitComment (lineIn, comment);

    size_t start = 0;
    for (;;)
    {
        const size_t space = line.find (' ', start);
        const std::string token = line.substr (start, space == std::string::npos ? std::string::npos : space - start);

        double v = 0.0;
        // Two blanks in a row give an empty token, which rejects the whole line.
        if (token.empty() || ! Corvantix::ParseDoubleC (token.c_str() + 1, v) || ! std::isfinite (v))
            return false;

        switch (token[0])
        {
            case 'N': case 'n':
            {
                const double r = std::round (v);
                // The range is checked before the cast, since converting a double outside the
                // int32 range is undefined. The value is rounded first, so N2.6 becomes 3.
                if (! (r >= -2147483648.0 && r <= 2147483647.0))
                    return false;
                number = (int32_t) r;
                break;
            }
            case 'R': case 'r': rotation = v; break;
            default:
            {
                const int axis = AxisLetterToIndexAnyCase (token[0]);
                if (axis < 0)
                    return false;
                offset[axis] = v;
                break;
            }
        }

        if (space == std::string::npos)
            return true;
        start = space + 1;
    }
}

//==============================================================================
void CoordSystemTableCls::Clear()
{
    clearAll();
}

void CoordSystemTableCls::CopyFrom (const CoordSystemTableCls& source)
{
    copyEntries (source);
}

POSITION CoordSystemTableCls::GetOffset (int32_t number) const
{
    const Data* e = Find (number);
    // Undefined axes, like the NaN of GetRotation, let a caller tell a missing system from one
    // whose values are zero.
    return e != nullptr ? e->offset : POSITION::Undefined();
}

double CoordSystemTableCls::GetRotation (int32_t number) const
{
    const Data* e = Find (number);
    return e != nullptr ? e->rotation : std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
std::string CoordSystemTableCls::FileLabel() const
{
    return fileLabel (tableName);
}

int CoordSystemTableCls::Load (const std::wstring& filePath)
{
    return loadPath (filePath, [this] (FILE* file) { return LoadFromFile (file); });
}

int CoordSystemTableCls::LoadFromFile (FILE* file)
{
    // The lowest number, 1, is also passed to fileText in FileText; the two have to stay equal, or
    // accepted records would be left out of the saved text.
    return readRecords (file, { FileLabel(), maxLineLength, 1, "has no coordinate-system number of 1 or more", "coordinate system" });
}

std::string CoordSystemTableCls::FileText() const
{
    return fileText (1, [] (const Data& entry) { return entry.ToLine(); });
}

bool CoordSystemTableCls::Save() const
{
    return saveText (path, tableName, [this] { return FileText(); });
}
