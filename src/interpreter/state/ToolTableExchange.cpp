/*  The tool table's exchange formats with other tool lists: the CSV export of 28
    columns, the CSV import that reads the same columns by name, and the TSV
    import of a simple list of number, description, unit, diameter and overall
    length. All lengths are millimetres.

    CSV cells follow the usual quoting rule in both directions: a cell in double
    quotes may hold commas, and a double quote inside it is written twice. */

#include "interpreter/state/ToolTableCls.h"

#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "interpreter/state/TableFileCls.h"

#include <cmath>
#include <map>

namespace
{
    constexpr double pi = 3.141592653589793;

    /** The CSV names of the kinds; kinds without one give null. */
    const char* CsvKindName (int32_t kind) noexcept
    {
        // These strings serve both directions: ToCsv writes them and CsvKindFromName searches
        // them, so changing one changes which files can be read back. They must stay distinct,
        // because the search returns the lowest kind number whose name matches.
        switch (kind)
        {
            case toolKindEndMill:     return "END MILL";
            case toolKindBullNose:    return "BULL NOSE MILL";
            case toolKindBallNose:    return "BALL NOSE MILL";
            case toolKindLollipop:    return "LOLLIPOP MILL";
            case toolKindChamfer:     return "CHAMFER DRILL";
            case toolKindVBit:        return "ENGRAVING";
            case toolKindDoveTail:    return "DOVE TAIL MILL";
            case toolKindSlotMill:    return "SLOT MILL";
            case toolKindThreadMill:  return "THREAD MILL";
            case toolKindFaceMill:    return "FACE MILL";
            case toolKindTwistDrill:  return "DRILL";
            case toolKindCenterDrill: return "CENTER DRILL";
            case toolKindSpotDrill:   return "SPOT DRILL";
            case toolKindReamer:      return "REAMER";
            case toolKindTapCut:      return "TAP";
            case toolKindBore:        return "BORE";
            case toolKindProbe:       return "PROBE";
            default:                  return nullptr;
        }
    }

    // The inverse of CsvKindName is found by trying each kind number from 1 upward, so a kind
    // added to the switch is readable without a second table. The comparison is exact, including
    // case: "DRILL" is found, while "Drill" gives toolKindUnknown.
    int32_t CsvKindFromName (const std::string& name)
    {
        for (int32_t kind = 1; kind < toolKindCount; ++kind)
        {
            // Kinds without a CSV name must be skipped before the comparison, since comparing a
            // std::string with a null pointer is undefined.
            const char* csv = CsvKindName (kind);
            if (csv != nullptr && name == csv)
                return kind;
        }
        return toolKindUnknown;
    }

    // The order here is the order of the cells array in ToCsv, and nothing but position ties the
    // two together, so a column must be added or moved in both. The import looks columns up by
    // name and does not depend on this order.
    const char* const csvColumns[28] =
    {
        "Tool", "ToolType", "ToolUserType", "Description", "UnitsDiameter", "Diameter", "TipDiameter",
        "Angle", "TaperAngle", "Radius", "UnitsLength", "TotalLength", "Length", "ShankDiameter",
        "ShoulderLength", "ShoulderDiameter", "ShoulderAngle", "CuttingLength", "NumTeeth", "PitchUnit",
        "Pitch", "Material", "UnitsFeedSpin", "Ftype", "FeedXY", "FeedZ", "Stype", "Spin"
    };

    std::string Num (double v) { return TableFileCls::FormatNumber (v); }
    std::string Int (int32_t v) { return TableFileCls::FormatInt (v); }

    /** A cell in double quotes with its own double quotes doubled. */
    std::string Quoted (const std::string& text)
    {
        std::string out ("\"");
        for (char c : text)
        {
            if (c == '"')
                out.push_back ('"');
            out.push_back (c);
        }
        return out.append ("\"");
    }

    // The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
    // return. Plain comparisons keep the result independent of the locale and also work for
    // negative char values.
    bool IsWhite (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    void TrimRightWhite (std::string& s)
    {
        while (! s.empty() && IsWhite (s.back()))
            s.pop_back();
    }

    /** The cells of a CSV data line. A cell that begins with a double quote runs
        to its closing quote, commas included, and a doubled quote inside it is
        one quote; text after the closing quote is kept. Any other cell runs to
        the next comma and loses its trailing white space and the double quotes
        at either end. */
    std::vector<std::string> SplitCsvCells (const std::string& line)
    {
        std::vector<std::string> cells;
        // Both branches below advance this one index and leave it on a comma or at the end of the
        // line, which the test after them relies on.
        size_t i = 0;

        for (;;)
        {
            std::string cell;

            if (i < line.size() && line[i] == '"')
            {
                ++i;
                for (; i < line.size(); ++i)
                {
                    if (line[i] == '"')
                    {
                        // The look-ahead decides between a doubled quote, which is text, and the
                        // closing quote. Here i steps onto the second quote of the pair and the
                        // loop's own increment steps past it.
                        if (i + 1 < line.size() && line[i + 1] == '"')
                        {
                            cell.push_back ('"');
                            ++i;
                            continue;
                        }
                        // Stepping over the closing quote keeps it out of the text that the next
                        // loop appends.
                        ++i;
                        break;
                    }
                    cell.push_back (line[i]);
                }

                // Text between the closing quote and the comma joins the cell, so "ab"cd becomes
                // abcd. If the quote was not closed, i is already at the end and the rest of the
                // line, commas included, has become one cell.
                for (; i < line.size() && line[i] != ','; ++i)
                    cell.push_back (line[i]);
                TrimRightWhite (cell);
            }
            else
            {
                for (; i < line.size() && line[i] != ','; ++i)
                    cell.push_back (line[i]);

                // White space goes first so that a quote hidden behind it is seen: 5" followed by
                // a blank is cut to 5" and then to 5. Leading white space stays, and the CSV
                // import trims the description and the kind itself.
                TrimRightWhite (cell);
                const size_t first = cell.find_first_not_of ('"');
                // When nothing but quotes is found, or the cell is empty, find_first_not_of gives
                // npos and the whole cell is erased.
                cell.erase (0, first == std::string::npos ? cell.size() : first);
                while (! cell.empty() && cell.back() == '"')
                    cell.pop_back();
            }

            cells.push_back (std::move (cell));
            // The end is tested before the comma is skipped. A line that ends in a comma therefore
            // goes round once more and gets its last, empty cell.
            if (i >= line.size())
                break;
            ++i;   // the comma
        }

        return cells;
    }

    /** A finite number at the start of the text. */
    bool ReadNumber (const std::string& text, double& value)
    {
        // The finite test keeps infinities and NaN out of the table, whatever spelling of them the
        // parser may accept.
        return Corvantix::ParseDouble (text, value) && std::isfinite (value);
    }

    /** A number rounded to a 32-bit integer, halves away from zero. */
    bool ReadRounded (const std::string& text, int32_t& value)
    {
        double v = 0.0;
        if (! ReadNumber (text, v))
            return false;
        // Rounding comes before the range test so that the test sees the very value that is cast;
        // casting a double outside the range of int32_t is undefined. For example 2.5 gives 3 and
        // -2.5 gives -3. On failure the caller's value is left as it was.
        const double r = std::round (v);
        if (! (r >= -2147483648.0 && r <= 2147483647.0))
            return false;
        value = (int32_t) r;
        return true;
    }

    /** The header cells by name; a name given twice keeps the later position. */
    using ColumnMap = std::map<std::string, size_t>;

    /** The cell of a column, or null when the column is not present. */
    const std::string* Cell (const ColumnMap& columns, const std::vector<std::string>& cells, const char* name)
    {
        // A row shorter than the header gives null for its missing cells, just as an unknown
        // column does, so callers need one test for both. The pointer refers into the cells vector
        // and is valid only while that vector lives unchanged.
        const auto it = columns.find (name);
        if (it == columns.end() || it->second >= cells.size())
            return nullptr;
        return &cells[it->second];
    }

    /** The import's lines: reading ends at an empty line and at a line longer
        than the reader's buffer. */
    std::vector<std::string> ImportLines (FILE* file)
    {
        std::vector<std::string> lines;
        std::string text;
        // Text that is refused here gives no lines, which both imports report as 0 tools rather
        // than as -1.
        if (! TableFileCls::ReadLimited (file, text))
        {
            TableFileCls::LogTooLarge ("Tool list");
            return lines;
        }
        for (auto& line : TableFileCls::SplitLines (text))
        {
            // The lines before the stopping one are kept. Since no empty line gets through, the
            // CSV import can look at the first character of each line without a length test.
            if (line.empty() || (int) line.size() > ToolTableCls::maxLineLength)
                break;
            lines.push_back (std::move (line));
        }
        return lines;
    }
}

//==============================================================================
int32_t ToolTableCls::MaterialIndex (const std::string& text)
{
    // Line feeds at the end are removed first because they would shield a blank or quote before
    // them from the trim that follows. Upper and lower case are equal here, and text that matches
    // no name gives toolMaterialUnknown.
    std::string value (text);
    while (! value.empty() && value.back() == '\n')
        value.pop_back();
    Corvantix::StrTrimAny (value, " \"");

    for (int32_t m = 1; m < toolMaterialCount; ++m)
        if (Corvantix::StrCompareNoCase (value, GetToolMaterialName (m)) == 0)
            return m;
    return toolMaterialUnknown;
}

//==============================================================================
std::string ToolTableCls::ToCsv() const
{
    // The header line ends in a comma after its last name, while the data rows do not. On import
    // this makes one more column with an empty name at position 28, which no lookup asks for.
    std::string text;
    for (const char* column : csvColumns)
        text.append (column).append (",");
    text.append ("\n");

    for (const auto& item : entries)
    {
        const ToolEntry& t = *item.second;
        // Entries with a negative number are left out. A row that starts with a minus sign would
        // also end ImportCsvFromFile, which accepts only a digit or a double quote there.
        if (t.number < 0)
            continue;

        // The kind is written twice, as the CSV name and as the table's own name. Only the first
        // is read back, so a kind without a CSV name is exported with an empty ToolType and
        // imported as toolKindUnknown.
        const char* csvKind = CsvKindName (t.type);
        const char* kindName = GetToolKindName (t.type);
        // The angle is not taken from the entry but set by kind: 118 for drills, 90 for chamfer
        // tools and 0 for the others. The import does not read this column.
        const int angle = t.IsDrill() ? 118 : (t.type == toolKindChamfer ? 90 : 0);

        std::string material;
        // A coating is written only behind a known material, because the import takes the first
        // word of the cell as the material and the second as the coating. A coating on its own
        // would be looked up as a material.
        if (t.material != toolMaterialUnknown && GetToolMaterialName (t.material) != nullptr)
        {
            material = GetToolMaterialName (t.material);
            if (t.coating != toolCoatingUncoated && GetToolCoatingName (t.coating) != nullptr)
                material.append (" ").append (GetToolCoatingName (t.coating));
        }

        // Rows are read back line by line, so a line end inside the comment would split the row
        // even within quotes. Only the first line is exported; without a line end, find_first_of
        // gives npos and substr keeps the whole comment.
        const std::string comment = t.comment.substr (0, t.comment.find_first_of ("\r\n"));

        // One value per entry of csvColumns, in the same order. The tip diameter repeats the
        // diameter, and the shoulder angle is 0 when shank and shoulder have equal diameters and
        // 45 otherwise. The fixed "F" and "S" tell the import to take the feeds and the speed as
        // they stand, without converting them.
        const std::string cells[28] =
        {
            Int (t.number), csvKind != nullptr ? csvKind : "", kindName != nullptr ? kindName : "",
            Quoted (comment), "mm", Num (t.diameter), Num (t.diameter), Int (angle), Int (t.taperAngle),
            Num (t.cornerRadius), "mm", Num (t.totalLength), Num (t.length), Num (t.shankDiameter),
            Num (t.shoulderLength), Num (t.shoulderDiameter),
            Int (t.shankDiameter == t.shoulderDiameter ? 0 : 45),
            Num (t.fluteLength), Int (t.fluteCount), "mm", Num (t.pitch), material, "mm", "F",
            Num (t.feed), Num (t.feedZ), "S", Num (t.spindleSpeed)
        };

        for (int i = 0; i < 28; ++i)
            text.append (cells[i]).append (i < 27 ? "," : "\n");
    }

    return text;
}

bool ToolTableCls::ExportCsv (const std::wstring& filePath) const
{
    // An empty path writes nothing and still counts as success, so true does not prove that a file
    // exists.
    if (filePath.empty())
        return true;

    std::string error;
    if (! TableFileCls::WriteReplacing (filePath, ToCsv(), error))
    {
        TableFileCls::LogAttention ("Tool list not exported to " + TableFileCls::PathText (filePath) + ": " + error);
        return false;
    }
    return true;
}

//==============================================================================
std::string ToolTableCls::ToTsv() const
{
    // These five names are the ones ImportTsvFromFile asks for, all of them required there. The
    // unit written in each row is "millimeters", which that import multiplies by 1.
    std::string text = "number\tdescription\tunit\tdiameter\toverall-length\n";
    for (const auto& item : entries)
    {
        const ToolEntry& t = *item.second;
        if (t.number < 0)
            continue;
        // A tab or line end would end the cell or the row.
        std::string description = t.comment.substr (0, t.comment.find_first_of ("\r\n"));
        for (char& c : description)
            if (c == '\t')
                c = ' ';
        text.append (Int (t.number)).append ("\t").append (description).append ("\tmillimeters\t")
            .append (Num (t.diameter)).append ("\t").append (Num (t.totalLength)).append ("\n");
    }
    return text;
}

bool ToolTableCls::ExportTsv (const std::wstring& filePath) const
{
    if (filePath.empty())
        return true;

    std::string error;
    if (! TableFileCls::WriteReplacing (filePath, ToTsv(), error))
    {
        TableFileCls::LogAttention ("Tool list not exported to " + TableFileCls::PathText (filePath) + ": " + error);
        return false;
    }
    return true;
}

//==============================================================================
int ToolTableCls::ImportCsv (const std::wstring& filePath)
{
    return ImportCsvFromFile (TableFileCls::OpenForReading (filePath));
}

// Returns -1 for a null file, 0 when there are no usable lines, and otherwise the number of rows
// handed to insert. The first row that does not fit ends the import, and the rows before it stay
// in the table.
int ToolTableCls::ImportCsvFromFile (FILE* file)
{
    if (file == nullptr)
        return -1;

    const std::vector<std::string> lines = ImportLines (file);
    if (lines.empty())
        return 0;

    ColumnMap columns;
    {
        // Header names are taken as they stand, quotes and all.
        size_t position = 0, start = 0;
        const std::string& header = lines[0];
        for (;;)
        {
            const size_t comma = header.find (',', start);
            // The header is split at every comma without regard to quotes, unlike the data lines.
            // Only trailing white space is removed, so a name with a blank in front is stored with
            // that blank and is not found by the lookups below.
            std::string name = header.substr (start, comma == std::string::npos ? std::string::npos : comma - start);
            TrimRightWhite (name);
            columns[name] = position++;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }

    int count = 0;

    for (size_t l = 1; l < lines.size(); ++l)
    {
        const std::string& line = lines[l];
        // A line that starts with anything but a digit or a double quote ends the import, so notes
        // below the list are not read as tools.
        if (! (line[0] == '"' || (line[0] >= '0' && line[0] <= '9')))
            break;

        const std::vector<std::string> cells = SplitCsvCells (line);

        // The record belongs to this pointer until insert takes it, so leaving the loop early
        // discards a half-filled entry without touching the table.
        auto record = std::make_unique<ToolEntry>();
        ToolEntry& t = *record;

        const std::string* tool = Cell (columns, cells, "Tool");
        const std::string* description = Cell (columns, cells, "Description");
        const std::string* toolType = Cell (columns, cells, "ToolType");
        const std::string* diameter = Cell (columns, cells, "Diameter");

        // These four columns are required. The null tests stand before the reads because the ||
        // chain stops at the first failure, which keeps a missing cell from being dereferenced.
        if (tool == nullptr || description == nullptr || toolType == nullptr || diameter == nullptr
            || ! ReadRounded (*tool, t.number) || ! ReadNumber (*diameter, t.diameter))
            break;

        t.comment = Corvantix::StrTrimCopy (*description);
        t.type = CsvKindFromName (Corvantix::StrTrimCopy (*toolType));

        // The number is parsed into a local and copied only on success. A missing column or
        // unreadable cell therefore leaves the field at the value a new ToolEntry has.
        auto optionalInt = [&] (const char* column, int32_t& field)
        {
            const std::string* cell = Cell (columns, cells, column);
            int value = 0;
            if (cell != nullptr && Corvantix::ParseInt (*cell, value))
                field = value;
        };

        auto optionalNumber = [&] (const char* column, double& field)
        {
            const std::string* cell = Cell (columns, cells, column);
            double value = 0.0;
            if (cell != nullptr && ReadNumber (*cell, value))
                field = value;
        };

        optionalInt ("TaperAngle", t.taperAngle);
        optionalNumber ("Radius", t.cornerRadius);
        optionalNumber ("TotalLength", t.totalLength);
        optionalNumber ("Length", t.length);
        optionalNumber ("ShankDiameter", t.shankDiameter);
        optionalNumber ("ShoulderLength", t.shoulderLength);
        optionalNumber ("ShoulderDiameter", t.shoulderDiameter);
        optionalNumber ("CuttingLength", t.fluteLength);
        // The tooth count has to be read before the feeds, since a feed per tooth is multiplied by
        // it.
        optionalInt ("NumTeeth", t.fluteCount);
        optionalNumber ("Pitch", t.pitch);

        // Spindle speed: S gives revolutions per minute, V a cutting speed in
        // metres per minute at the diameter just read.
        {
            const std::string* stype = Cell (columns, cells, "Stype");
            const std::string* spin = Cell (columns, cells, "Spin");
            double v = 0.0;
            if (spin != nullptr && ReadNumber (*spin, v))
            {
                // Only the first letter counts, and its case matters. With V, 100 m/min at a
                // diameter of 10 mm gives 100 / (10 * pi / 1000), about 3183 revolutions per
                // minute. A missing type or another letter leaves the speed at its default.
                const char s = (stype != nullptr && ! stype->empty()) ? (*stype)[0] : 0;
                if (s == 'S')
                    t.spindleSpeed = v;
                else if (s == 'V')
                    t.spindleSpeed = v / (t.diameter * pi / 1000.0);
            }
        }

        // Feeds: F gives the feed rate, Fz the feed per tooth.
        {
            const std::string* ftype = Cell (columns, cells, "Ftype");
            // The feed rate needs exactly "F", while the feed per tooth needs only to begin with
            // "Fz", so both can not be true at once. With any other text both feeds keep their
            // defaults.
            const bool feedRate = ftype != nullptr && *ftype == "F";
            const bool perTooth = ftype != nullptr && ftype->size() >= 2 && (*ftype)[0] == 'F' && (*ftype)[1] == 'z';

            // A feed per tooth uses the spindle speed and tooth count already stored in t, so this
            // must run after both are set: 3000 revolutions, 0.05 mm and 4 teeth give 600 mm per
            // minute.
            auto feedColumn = [&] (const char* column, double& field)
            {
                const std::string* cell = Cell (columns, cells, column);
                double v = 0.0;
                if (cell == nullptr || ! ReadNumber (*cell, v))
                    return;
                if (feedRate)
                    field = v;
                else if (perTooth)
                    field = t.spindleSpeed * v * t.fluteCount;
            };

            feedColumn ("FeedXY", t.feed);
            feedColumn ("FeedZ", t.feedZ);
        }

        if (const std::string* materialCell = Cell (columns, cells, "Material"))
        {
            std::vector<std::string> words;
            std::string word;
            // The blank added at the end makes the loop store the last word without an extra step
            // after it. Repeated blanks give no empty words, and tabs or line ends are dropped
            // without separating words.
            for (char c : *materialCell + " ")
            {
                if (c == ' ')
                {
                    if (! word.empty())
                        words.push_back (word);
                    word.clear();
                }
                else if (c != '\r' && c != '\n' && c != '\t')
                    word.push_back (c);
            }

            // An empty cell gives no words and leaves material and coating at their defaults.
            // Words after the second are ignored.
            if (words.size() >= 1)
                t.material = MaterialIndex (words[0]);
            if (words.size() >= 2)
            {
                std::string coating (words[1]);
                Corvantix::StrTrimAny (coating, " \"");
                // Once a second word is present the coating is decided here: a name that is not in
                // the list means uncoated rather than the entry's default.
                t.coating = toolCoatingUncoated;
                for (int32_t c = 1; c < toolCoatingCount; ++c)
                    if (Corvantix::StrCompareNoCase (coating, GetToolCoatingName (c)) == 0)
                    {
                        t.coating = c;
                        break;
                    }
            }
        }

        // Ownership passes to the table here, so t must not be used after this line.
        insert (std::move (record));
        ++count;
    }

    return count;
}

//==============================================================================
int ToolTableCls::ImportTsv (const std::wstring& filePath)
{
    return ImportTsvFromFile (TableFileCls::OpenForReading (filePath));
}

// Works like the CSV import, with the same return values and the same stop at the first unfit row,
// but all five columns are required and the first character of a row is not tested.
int ToolTableCls::ImportTsvFromFile (FILE* file)
{
    if (file == nullptr)
        return -1;

    const std::vector<std::string> lines = ImportLines (file);
    if (lines.empty())
        return 0;

    auto splitTabs = [] (const std::string& line)
    {
        // Starting with one empty cell makes back() valid from the first character on. A line with
        // n tabs gives n + 1 cells; quotes have no meaning here and nothing is trimmed, so header
        // names must match exactly.
        std::vector<std::string> cells (1);
        for (char c : line)
        {
            if (c == '\t')
                cells.emplace_back();
            else
                cells.back().push_back (c);
        }
        return cells;
    };

    ColumnMap columns;
    {
        const std::vector<std::string> header = splitTabs (lines[0]);
        for (size_t i = 0; i < header.size(); ++i)
            columns[header[i]] = i;
    }

    int count = 0;

    for (size_t l = 1; l < lines.size(); ++l)
    {
        const std::vector<std::string> cells = splitTabs (lines[l]);

        const std::string* number = Cell (columns, cells, "number");
        const std::string* description = Cell (columns, cells, "description");
        const std::string* unit = Cell (columns, cells, "unit");
        const std::string* diameter = Cell (columns, cells, "diameter");
        const std::string* overallLength = Cell (columns, cells, "overall-length");

        auto record = std::make_unique<ToolEntry>();
        // Both lengths are read into locals because they can be stored only after the unit has
        // given the factor.
        double dia = 0.0, overall = 0.0;

        if (number == nullptr || description == nullptr || unit == nullptr || diameter == nullptr
            || overallLength == nullptr || ! ReadRounded (*number, record->number)
            || ! ReadNumber (*diameter, dia) || ! ReadNumber (*overallLength, overall))
            break;

        // The unit must be spelled exactly. With "inches" a diameter of 0.5 is stored as 12.7; any
        // other text gives the factor 0, so the tool is added with its number and description but
        // with both lengths 0.
        const double factor = *unit == "millimeters" ? 1.0 : (*unit == "inches" ? 25.4 : 0.0);
        record->comment = Corvantix::StrTrimCopy (*description);
        record->diameter = dia * factor;
        record->totalLength = overall * factor;

        insert (std::move (record));
        ++count;
    }

    return count;
}
