#include "import/drill/NCDrill2GCode.h"

#include "core/Poly.h"
#include "core/Vertex.h"
#include "import/writer/GCodeText.h"
#include "import/writer/ImportLimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int progressEveryLines = 4096;

// What a drilled board can be, for a file that does not say how its numbers
// are written.
constexpr double smallestDrill = 0.05;   ///< mm
constexpr double largestDrill = 15.0;    ///< mm
constexpr double largestBoard = 1000.0;  ///< mm, either side of the holes' extent
/** The coordinate lines the detection keeps to try the formats on: enough to
    tell, and few enough that holes crowded into one place (as a misreading
    crowds them) are compared pair by pair in a moment. */
constexpr size_t sampleHoles = 5000;

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isNumberChar (char c) noexcept { return isDigit (c) || c == '.' || c == '+' || c == '-'; }

bool startsWith (const std::string& s, const char* prefix) { return s.rfind (prefix, 0) == 0; }

/** The run of digits and '.' from at. */
std::string runAt (const std::string& s, size_t at)
{
    size_t end = at;
    while (end < s.size() && (isDigit (s[end]) || s[end] == '.'))
        ++end;
    return s.substr (std::min (at, s.size()), end - std::min (at, end));
}

/** A decimal number: a sign in front, digits and at most one '.'; anything
    else reads as 0. Too many digits for a double give an infinity. */
double decimalValue (const std::string& t)
{
    size_t from = 0;
    bool negative = false;
    if (from < t.size() && (t[from] == '+' || t[from] == '-'))
        negative = t[from++] == '-';
    int dots = 0;
    for (size_t i = from; i < t.size(); ++i)
        if (t[i] == '.')
            ++dots;
        else if (! isDigit (t[i]))
            return 0.0;
    if (dots > 1 || t.size() - from == (size_t) dots)
        return 0.0;
    double v = 0.0;
    const auto r = std::from_chars (t.data() + from, t.data() + t.size(), v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range)
        v = std::numeric_limits<double>::infinity();
    else if (r.ec != std::errc())
        return 0.0;
    return negative ? -v : v;
}

int integerValue (const std::string& t)
{
    const double v = decimalValue (t);
    return std::isfinite (v) ? (int) std::max (-1.0e9, std::min (1.0e9, std::trunc (v))) : 0;
}

/** The text of the coordinate after letter (X or Y): its number characters. */
bool coordinateText (const std::string& line, char letter, std::string& text)
{
    const size_t at = line.find (letter);
    if (at == std::string::npos)
        return false;
    size_t end = at + 1;
    while (end < line.size() && isNumberChar (line[end]))
        ++end;
    text = line.substr (at + 1, end - at - 1);
    return true;
}

/** The value of a coordinate text t in the file's units, read with format's
    units, zeros and digits; decimal: the line's X text has a '.'. */
double coordinateValue (const std::string& t, bool decimal, const ImportNCDrillData& format)
{
    if (decimal || t.find ('.') != std::string::npos)
        return decimalValue (t);
    const bool mm = format.Millimeters;
    int digits = format.FormatInteger, decimals = format.FormatDecimal;
    const size_t sign = ! t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    std::string text = t;
    const int length = (int) (t.size() - sign);
    if (digits == 0 || decimals == 0)
    {
        if (format.KeepLeadingZeros)
            digits = mm ? 4 : 2, decimals = length - digits;
        else
            decimals = mm ? 3 : 4, digits = length - decimals;
    }
    if (! format.KeepTrailingZeros)
        while ((int) (text.size() - sign) < digits + decimals && text.size() < 64)
            text += '0';
    return decimalValue (text) / std::pow (10.0, decimals);
}

/** A hole of the detection's sample, in mm; diameter 0 when its tool has none. */
struct SampleHole
{
    double x, y, diameter;
};

bool fitsABoard (const std::vector<SampleHole>& holes)
{
    if (holes.empty())
        return true;
    double lowX = holes.front().x, highX = lowX, lowY = holes.front().y, highY = lowY;
    for (const SampleHole& h : holes)
    {
        lowX = std::min (lowX, h.x), highX = std::max (highX, h.x);
        lowY = std::min (lowY, h.y), highY = std::max (highY, h.y);
    }
    return highX - lowX <= largestBoard && highY - lowY <= largestBoard;
}

/** True when a quarter or more of the holes cut into another: their centres
    closer than the sum of their radii. A few may on purpose (a slot drilled
    as a row of holes); a hole drilled twice at the same place does not count,
    nor does a hole of a tool without diameter. widest: mm, the widest drill.

    A grid of cells as wide as the widest drill finds the neighbours: one that
    cuts into a hole lies in its cell or in one of the eight around. The
    holes fit a board (fitsABoard) and the drills are at least smallestDrill,
    so the grid has at most largestBoard / smallestDrill cells each way. */
bool cutIntoEachOther (std::vector<SampleHole> holes, double widest)
{
    if (widest <= 0.0)
        return false;
    std::sort (holes.begin(), holes.end(), [] (const SampleHole& a, const SampleHole& b)
               { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    holes.erase (std::unique (holes.begin(), holes.end(), [] (const SampleHole& a, const SampleHole& b)
                              { return a.x == b.x && a.y == b.y; }),
                 holes.end());
    holes.erase (std::remove_if (holes.begin(), holes.end(), [] (const SampleHole& h) { return h.diameter <= 0.0; }),
                 holes.end());
    if (holes.size() < 2)
        return false;
    double lowX = holes.front().x, lowY = holes.front().y;
    for (const SampleHole& h : holes)
        lowX = std::min (lowX, h.x), lowY = std::min (lowY, h.y);
    const auto cellOf = [widest] (double value, double low)
    { return (juce::int64) std::floor ((value - low) / widest); };
    // Cells from -1 to 20001 each way.
    const auto key = [] (juce::int64 i, juce::int64 j) { return (i + 1) * 65536 + (j + 1); };
    std::unordered_map<juce::int64, std::vector<size_t>> cells;
    for (size_t i = 0; i < holes.size(); ++i)
        cells[key (cellOf (holes[i].x, lowX), cellOf (holes[i].y, lowY))].push_back (i);

    const auto cuts = [&] (size_t i)
    {
        const SampleHole& h = holes[i];
        const juce::int64 ci = cellOf (h.x, lowX), cj = cellOf (h.y, lowY);
        for (juce::int64 di = -1; di <= 1; ++di)
            for (juce::int64 dj = -1; dj <= 1; ++dj)
            {
                const auto cell = cells.find (key (ci + di, cj + dj));
                if (cell != cells.end())
                    for (const size_t k : cell->second)
                    {
                        const double apart = std::hypot (holes[k].x - h.x, holes[k].y - h.y);
                        if (k != i && apart < 0.5 * (h.diameter + holes[k].diameter))
                            return true;
                    }
            }
        return false;
    };
    const size_t tooMany = (holes.size() + 3) / 4;
    size_t cutting = 0;
    for (size_t i = 0; i < holes.size() && cutting < tooMany; ++i)
        if (cuts (i))
            ++cutting;
    return cutting >= tooMany;
}

std::vector<std::string> linesOf (const juce::MemoryBlock& data)
{
    std::vector<std::string> lines;
    const char* p = static_cast<const char*> (data.getData());
    const size_t n = data.getSize();
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i)
        if (i == n || p[i] == '\n')
        {
            size_t a = start, b = i;
            // Trimmed at both ends (blanks, tabs and the CR of CR LF).
            while (a < b && (unsigned char) p[a] <= ' ')
                ++a;
            while (b > a && (unsigned char) p[b - 1] <= ' ')
                --b;
            if (i < n || b > a)
                lines.emplace_back (p + a, b - a);
            start = i + 1;
        }
    return lines;
}
} // namespace

/** What the detection has seen so far. */
struct NCDrill2GCode::Detection
{
    bool formatGiven = false;   ///< a FILE_FORMAT line
    bool decimalsSeen = false;  ///< tool diameters with 2 to 8 decimals
    int diameterDecimals = 0;
    bool unitsGiven = false;
    bool zerosGiven = false;
    bool leadingSeen = false, trailingSeen = false;
    size_t longest = 0;

    /** A coordinate line as written (an empty text keeps the last value). */
    struct HoleText
    {
        std::string x, y;
        int tool;
    };
    std::vector<HoleText> holes;        ///< the first sampleHoles lines
    std::map<int, double> diameters;    ///< by tool, in the file's units
};

NCDrill2GCode::NCDrill2GCode (const ImportNCDrillData& o, const ImportSettings& s, bool detect)
    : options (o), settings (s), detectFirst (detect), writer (s.OutputUnits)
{
}

ImportResult NCDrill2GCode::Convert (ImportJob& job)
{
    if (detectFirst)
    {
        detectOnly = true;
        ImportJob detection;
        const ImportResult found = Read (detection);
        if (! found.IsSuccess())
            return found;
    }
    detectOnly = false;
    return Read (job);
}

bool NCDrill2GCode::DetectFormat (ImportNCDrillData& record)
{
    NCDrill2GCode detector (record, ImportSettings {});
    detector.SetDetectOnly (true);
    ImportJob job;
    if (! detector.Read (job).IsSuccess())
        return false;
    record.Millimeters = detector.IsMetric();
    record.KeepLeadingZeros = detector.GetKeepLeadingZeros();
    record.KeepTrailingZeros = detector.GetKeepTrailingZeros();
    record.FormatInteger = detector.GetIntegerDigits();
    record.FormatDecimal = detector.GetDecimalDigits();
    return true;
}

ImportResult NCDrill2GCode::Read (ImportJob& job) { return readFile (job, true); }

ImportResult NCDrill2GCode::readFile (ImportJob& job, bool writeOut)
{
    juce::MemoryBlock data;
    if (const juce::String why = ImportLimits::ReadInputFile (options.File, data); why.isNotEmpty())
        return ImportResult::Failed (why);
    // Detection leaves the loaded program alone; an import replaces it.
    if (! detectOnly)
        job.BeginOutput();

    const std::vector<std::string> lines = linesOf (data);
    data.reset();
    Detection d;
    tool = 0;
    lastX = lastY = 0.0;
    failure.clear();
    const int n = (int) lines.size();
    for (int k = 1; k <= n; ++k)
    {
        if (k % progressEveryLines == 0 && ! job.Progress (0.9 * k / n))
            return ImportResult::Cancelled();
        const std::string& line = lines[(size_t) k - 1];
        if (line.empty() || line[0] == '%')
            continue;
        if (detectOnly)
        {
            detectLine (line, d);
            continue;
        }
        if (line[0] == 'T')
            toolLine (line, nullptr);
        else if ((line[0] == 'X' || line[0] == 'Y') && ! holeLine (line, k))
            return ImportResult::Failed (failure);
    }

    if (detectOnly)
    {
        decide (d);
        return ImportResult::Success();
    }
    if (! job.Progress (0.9))
        return ImportResult::Cancelled();
    if (writeOut)
        writeProgram (job.GetOutput());
    return ImportResult::Success();
}

//==============================================================================
// Detection.

void NCDrill2GCode::detectLine (const std::string& line, Detection& d)
{
    const size_t format = line.find ("FILE_FORMAT=");
    if (format != std::string::npos)
    {
        const std::string rest = line.substr (format + 12);
        const size_t colon = rest.find (':');
        if (colon != std::string::npos && colon >= 1)
        {
            options.FormatInteger = integerValue (rest.substr (0, colon));
            options.FormatDecimal = integerValue (runAt (rest, colon + 1));
        }
        d.formatGiven = true;
        return;
    }
    const bool inch = line.find ("INCH") != std::string::npos;
    if (inch || line.find ("METRIC") != std::string::npos)
    {
        options.Millimeters = ! inch;
        if (line.find ("TZ", 1) != std::string::npos)
        {
            options.KeepLeadingZeros = false;
            d.zerosGiven = true;
        }
        if (line.find ("LZ", 1) != std::string::npos)
        {
            options.KeepTrailingZeros = false;
            d.zerosGiven = true;
        }
        d.unitsGiven = true;
        return;
    }
    if (startsWith (line, "M71") || startsWith (line, "M72"))
    {
        options.Millimeters = startsWith (line, "M71");
        d.unitsGiven = true;
        return;
    }
    if (startsWith (line, "FMAT") || line[0] == 'M')
        return;
    if (line[0] == 'T')
    {
        toolLine (line, &d);
        return;
    }
    if (line[0] != 'X' && line[0] != 'Y')
        return;
    Detection::HoleText hole { {}, {}, tool };
    for (char letter : { 'X', 'Y' })
    {
        std::string& t = letter == 'X' ? hole.x : hole.y;
        if (! coordinateText (line, letter, t) || t.empty())
            continue;
        d.longest = std::max (d.longest, t.size());
        d.leadingSeen = d.leadingSeen || t.front() == '0';
        d.trailingSeen = d.trailingSeen || t.back() == '0';
    }
    if ((! hole.x.empty() || ! hole.y.empty()) && d.holes.size() < sampleHoles)
        d.holes.push_back (std::move (hole));
}

void NCDrill2GCode::decide (const Detection& d)
{
    if (! d.zerosGiven)
    {
        options.KeepLeadingZeros = d.leadingSeen;
        options.KeepTrailingZeros = d.trailingSeen;
    }
    int& digits = options.FormatInteger;
    int& decimals = options.FormatDecimal;
    if (! d.unitsGiven)
    {
        const bool anyFormat = d.formatGiven || d.decimalsSeen;
        const int given = d.formatGiven ? decimals : d.diameterDecimals;
        if (! anyFormat)
            options.Millimeters = options.Millimeters || d.longest >= 8;
        else if (given < 4 || (int) d.longest > given + 3)
            options.Millimeters = true;
    }
    const bool mm = options.Millimeters;
    if (digits != 0)
        return;
    if (decimals > 0)
    {
        digits = mm ? 4 : 2;
        return;
    }
    if (decimals < 0)
    {
        digits = mm ? 4 : 2;
        decimals = mm ? 4 : 5;
        return;
    }
    usualDigits (options, d.longest);
    if (! d.formatGiven && ! d.holes.empty())
        chooseFittingFormat (d);
}

void NCDrill2GCode::usualDigits (ImportNCDrillData& format, size_t longest)
{
    const bool mm = format.Millimeters;
    int& digits = format.FormatInteger;
    int& decimals = format.FormatDecimal;
    const size_t m = longest;
    if (format.KeepLeadingZeros && format.KeepTrailingZeros)
    {
        // Both zeros kept: the width says where the point is.
        if (! mm && (m == 5 || m == 6))
            digits = 2, decimals = (int) m - 2;
        else if (mm && (m == 6 || m == 7))
            digits = 4, decimals = (int) m - 4;
        else
            digits = mm ? 4 : 2, decimals = mm ? 4 : 5;
        return;
    }
    // A zero-suppressed file without its format: the format's usual digits,
    // 2:4 for inches and 3:3 for millimetres.
    if (m > 0)
        digits = mm ? 3 : 2, decimals = mm ? 3 : 4;
    else
        digits = mm ? 4 : 2, decimals = mm ? 4 : 5;
}

/* A file without its format is read as the usual format says when its holes
   make a board that way; else with the nearest format that does (one digit
   more or fewer, then two; then the same in the other units when the file
   does not give them); when none does, the usual format stays. The decimals
   of the tool diameters say nothing about those of the coordinates: a file
   with 0.020" drills may write 2:3 or 2:4 alike. What does tell is the board:
   read ten times too small, the holes cut into each other; ten times too
   large, the board is metres wide; in the wrong units, the drills are
   hundredths of a millimetre or centimetres wide. */
void NCDrill2GCode::chooseFittingFormat (const Detection& d)
{
    std::vector<ImportNCDrillData> candidates { options };
    const auto add = [&candidates] (const ImportNCDrillData& c)
    {
        for (const ImportNCDrillData& other : candidates)
            if (other.Millimeters == c.Millimeters && other.FormatInteger == c.FormatInteger
                && other.FormatDecimal == c.FormatDecimal)
                return;
        candidates.push_back (c);
    };
    const int m = (int) d.longest;
    for (const bool mm : { options.Millimeters, ! options.Millimeters })
    {
        if (mm != options.Millimeters && d.unitsGiven)
            break;
        ImportNCDrillData usual = options;
        usual.Millimeters = mm;
        usualDigits (usual, d.longest);
        add (usual);
        for (const int step : { -1, 1, -2, 2 })
        {
            ImportNCDrillData c = usual;
            if (c.KeepTrailingZeros)
            {
                // Read from the right: the decimals place the point, and the
                // width of the numbers gives the integer digits when both
                // zeros are kept.
                c.FormatDecimal = usual.FormatDecimal + step;
                if (c.KeepLeadingZeros && m - c.FormatDecimal >= 1)
                    c.FormatInteger = m - c.FormatDecimal;
            }
            else
            {
                // Read from the left: the integer digits place the point.
                c.FormatInteger = usual.FormatInteger + step;
                c.FormatDecimal = std::max (usual.FormatDecimal, m - c.FormatInteger);
            }
            if (c.FormatInteger >= 1 && c.FormatInteger <= 6 && c.FormatDecimal >= 1 && c.FormatDecimal <= 6)
                add (c);
        }
    }
    for (const ImportNCDrillData& c : candidates)
        if (makesABoard (c, d))
        {
            options.Millimeters = c.Millimeters;
            options.FormatInteger = c.FormatInteger;
            options.FormatDecimal = c.FormatDecimal;
            return;
        }
}

bool NCDrill2GCode::makesABoard (const ImportNCDrillData& format, const Detection& d)
{
    const double unit = format.Millimeters ? 1.0 : 25.4;
    double widest = 0.0;
    for (const auto& tool : d.diameters)
    {
        const double mm = tool.second * unit;
        if (mm < smallestDrill || mm > largestDrill)
            return false;
        widest = std::max (widest, mm);
    }
    std::vector<SampleHole> holes;
    holes.reserve (d.holes.size());
    double x = 0.0, y = 0.0;
    for (const Detection::HoleText& h : d.holes)
    {
        const bool decimal = h.x.find ('.') != std::string::npos;
        if (! h.x.empty())
            x = coordinateValue (h.x, decimal, format) * unit;
        if (! h.y.empty())
            y = coordinateValue (h.y, decimal, format) * unit;
        if (! std::isfinite (x) || ! std::isfinite (y))
            return false;
        const auto tool = d.diameters.find (h.tool);
        holes.push_back ({ x, y, tool == d.diameters.end() ? 0.0 : tool->second * unit });
    }
    return fitsABoard (holes) && ! cutIntoEachOther (std::move (holes), widest);
}

//==============================================================================
// Tools and holes.

void NCDrill2GCode::toolLine (const std::string& line, Detection* d)
{
    const std::string number = runAt (line, 1);
    if (number.empty())
        return;
    tool = integerValue (number);
    if (tool == 0)
        return;
    const size_t c = line.find ('C', 1);
    const juce::String name = "Tool: " + juce::String (tool);
    if (c == std::string::npos)
    {
        if (d == nullptr && ! writer.HasLayer (name))
            writer.GetLayer (name)->SetTool (tool, 0.0);
        return;
    }
    const std::string diameter = runAt (line, c + 1);
    const double value = decimalValue (diameter);
    if (d != nullptr)
    {
        const size_t dot = diameter.find ('.');
        const size_t after = dot == std::string::npos ? 0 : diameter.size() - dot - 1;
        if (! d->decimalsSeen && after >= 2 && after <= 8)
        {
            d->decimalsSeen = true;
            d->diameterDecimals = (int) after;
        }
        if (std::isfinite (value) && value > 0.0)
            d->diameters[tool] = value;
        if (! d->unitsGiven && value >= 0.999999)
        {
            options.Millimeters = true;
            d->unitsGiven = true;
        }
        return;
    }
    writer.GetLayer (name)->SetTool (tool, std::isfinite (value) ? value * (options.Millimeters ? 1.0 : 25.4) : 0.0);
}

double NCDrill2GCode::coordinate (const std::string& t, bool decimal) const
{
    return coordinateValue (t, decimal, options);
}

bool NCDrill2GCode::holeLine (const std::string& line, int lineNumber)
{
    std::string xt, yt;
    const bool hasX = coordinateText (line, 'X', xt) && ! xt.empty();
    const bool hasY = coordinateText (line, 'Y', yt) && ! yt.empty();
    if (! hasX && ! hasY)
        return true;
    const bool decimal = hasX && xt.find ('.') != std::string::npos;
    double x = hasX ? coordinate (xt, decimal) : lastX;
    double y = hasY ? coordinate (yt, decimal) : lastY;
    const double mm = options.Millimeters ? 1.0 : 25.4;
    if (! ImportLimits::CoordinateInRange (x * mm) || ! ImportLimits::CoordinateInRange (y * mm))
    {
        failure = ImportLimits::CoordinateOutOfRange (lineNumber);
        return false;
    }
    lastX = x;
    lastY = y;
    if (! options.Millimeters)
        x *= 25.4, y *= 25.4;
    auto hole = std::make_unique<Corvantix::Poly>();
    hole->AddVertex (Corvantix::Vertex (x, y, std::numeric_limits<double>::quiet_NaN()));
    writer.GetLayer ("Tool: " + juce::String (tool))->AddPoly (std::move (hole));
    return true;
}

//==============================================================================
// The program.

void NCDrill2GCode::writeProgram (GCodeText& out)
{
    Shapes::Options& o = writer.GetOptions();
    o.FileName = options.File.getFullPathName();
    o.OutputUnits = settings.OutputUnits == 1 ? 1 : 0;
    o.Units = 0;
    o.Scale = 1.0;
    o.Mode = 0;
    o.Plane = 0;
    o.AxesXYZ = true;
    o.AxesABC = false;
    o.AxesUVW = false;
    o.FeedSpeed = options.FeedSpeed;
    o.PlungeSpeed = options.PlungeSpeed;
    o.SafeHeight = options.SafeHeight;
    o.StartHeight = options.StartHeight;
    o.CutHeight = options.CutHeight;
    o.UseToolChange = options.UseToolChange;
    o.UseToolChangeOffset = options.UseToolChangeOffset;
    o.UseSpindle = options.UseSpindle;
    o.SpindleSpeed = options.SpindleSpeed;
    o.UseFlood = options.UseFlood;
    o.UseMist = options.UseMist;
    o.SafeHeightEnabled = true;
    o.UseToolChangePause = false;
    o.BottomOff = o.TopOff = o.TopOn = o.BottomOn = Shapes::OutputGroup {};

    // The mirror line is the board's width, or without one the file's own X
    // zero, as the copper import mirrors: the holes' own extent differs from
    // the copper's, and a line taken from it would move every hole off its pad.
    if (options.Mirror)
        writer.MirrorX (options.SizeX > 0.0 ? options.SizeX : 0.0);
    writer.SortShapes (false);

    writer.SetLineList (&out);
    const auto line = [this] (const juce::String& text)
    {
        writer.Print ("%s", text.toRawUTF8());
        writer.EndLine();
    };
    line ("%");
    if (writer.GetPolyCount() < 1)
    {
        line ("(no elements)");
        line ("%");
        return;
    }
    line (options.Millimeters ? ";  Units: Millimeters" : ";  Units: Inches");
    line (";  Format: " + juce::String (options.FormatInteger) + " : " + juce::String (options.FormatDecimal));
    line (options.KeepLeadingZeros ? ";  Keep Leading Zeros" : ";  Suppress Leading Zeros");
    line (options.KeepTrailingZeros ? ";  Keep Trailing Zeros" : ";  Suppress Trailing Zeros");
    std::vector<ShapeLayer*> layers;
    writer.ResetLayerIterator();
    while (ShapeLayer* layer = writer.NextLayer())
        layers.push_back (layer);
    for (ShapeLayer* layer : layers)
    {
        const double mm = layer->GetToolDiameter();
        writer.Print (";  Tool: %d; Dia: ", layer->GetToolNumber());
        if (o.OutputUnits == 1)
        {
            writer.PrintFixed (mm / 25.4, 3);
            writer.Print ("\" (");
            writer.PrintFixed (mm, 1);
            writer.Print ("mm)");
        }
        else
        {
            writer.PrintFixed (mm, 1);
            writer.Print ("mm");
        }
        writer.EndLine();
    }
    writer.WriteProgramStart();
    for (ShapeLayer* layer : layers)
        writer.WriteDrillLayer (layer->GetName());
    writer.WriteOutputsOff();
    line ("%");
}
