/*
 * Reads a plot of two-letter commands and turns it into polylines and arcs on a layer per pen.
 * Convert has ReadFile load the text and ReadText scan it; a pair of letters goes to command,
 * which takes the parameters from the shared read position and either changes the state (position,
 * pen, scaling, rotation, polygon mode) or draws. Positions stay in the program's units until
 * TransformPoint converts them on output. A method that returns false has put the reason into
 * failure, which ends the read. The collected layers are written out only after a complete read.
 */
#include "import/hpgl/HPGL2GCode.h"

#include "core/Poly.h"
#include "core/Vertex.h"
#include "import/writer/ImportLimits.h"
#include "import/writer/StandardImportRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians, dividing turns radians into degrees.
constexpr double degrees = pi / 180.0;
/** Progress is reported after every this many bytes of text. */
constexpr size_t progressEveryBytes = 64 * 1024;
constexpr char etx = '\x03', esc = '\x1b';

// Packs two letters into one number that can serve as a case label: 'P' (0x50) and 'U' (0x55) give
// 0x5055. The unsigned casts keep a byte above 127 from turning negative.
constexpr int code (char a, char b) noexcept { return ((unsigned char) a << 8) | (unsigned char) b; }

bool isCapital (char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
/** Separators of a parameter list: blanks, commas and line ends. */
bool isSeparator (char c) noexcept { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }
// A letter or ';' is no parameter character, so a list ends at the next command even without a
// separator, as in PA10,20PD.
bool isParameter (char c) noexcept { return isSeparator (c) || isDigit (c) || c == '+' || c == '-' || c == '.'; }

/** Round to nearest, halves away from zero, kept inside the int range. */
int roundInt (double v) noexcept
{
    if (! std::isfinite (v))
        return 0;
    // The clamp comes before the cast, because converting a double outside the int range is
    // undefined.
    return (int) std::round (std::max (-1.0e9, std::min (1.0e9, v)));
}

/** A field of a parameter list: a sign only in front, digits and at most one
    '.'; anything else counts as 0, as does a lone sign or '.'. A number too
    long for a double gives an infinity, which the point checks then refuse. */
double fieldValue (const char* from, const char* to) noexcept
{
    // The sign is taken off by hand because from_chars accepts no leading '+'. A second sign then
    // fails the digit test below, so "--5" counts as 0.
    bool negative = false;
    if (from < to && (*from == '+' || *from == '-'))
        negative = *from++ == '-';
    int dots = 0;
    for (const char* p = from; p < to; ++p)
    {
        if (*p == '.')
            ++dots;
        else if (! isDigit (*p))
            return 0.0;
    }
    // With no digit left the length equals the number of dots: 0 and 0 for an empty field or a
    // lone sign, 1 and 1 for a lone '.'.
    if (dots > 1 || to - from == dots)
        return 0.0;
    double value = 0.0;
    const auto r = std::from_chars (from, to, value, std::chars_format::fixed);
    // from_chars leaves value untouched here and does not tell which way the number went out of
    // range; a digit other than 0 before the point means too large.
    if (r.ec == std::errc::result_out_of_range)
    {
        // Too small is zero; too large is infinite.
        bool anyDigit = false;
        for (const char* p = from; p < to && *p != '.'; ++p)
            anyDigit = anyDigit || *p != '0';
        value = anyDigit ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (r.ec != std::errc() || r.ptr != to)
        return 0.0;
    return negative ? -value : value;
}

/** The commands that are read and have no effect on the drawing. */
bool isIgnored (int c) noexcept
{
    // A command that is neither listed here nor handled in command fails the import, so a harmless
    // one has to be added to this list to be skipped.
    static const char* const names[] = {
        "AC", "AD", "AF", "AT", "BL", "BP", "BR", "BZ", "CA", "CF", "CP", "CR", "CS", "CT", "DC", "DI", "DL", "DP",
        "DR", "DU", "DV", "EC", "ES", "FI", "FN", "FR", "FT", "IW", "LA", "LM", "LO", "LT", "MC", "MG", "MT", "NP",
        "NR", "OD", "OE", "OH", "OI", "OP", "OS", "PB", "PC", "PE", "PG", "PP", "PT", "PW", "QL", "RF", "RP", "RT", "SA",
        "SB", "SD", "SI", "SL", "SR", "SS", "ST", "SU", "SV", "TD", "TR", "UL", "VS", "VZ", "WU", "XT", "YT",
    };
    for (const char* n : names)
        if (code (n[0], n[1]) == c)
            return true;
    return false;
}
} // namespace

HPGL2GCode::HPGL2GCode (const ImportCADData& o, const ImportSettings& s)
    : options (o), settings (s), writer (s.OutputUnits)
{
    reset();
}

ImportResult HPGL2GCode::Convert (ImportJob& job)
{
    ImportResult r = ReadFile (job);
    // A failed or cancelled read is returned as it is, and nothing is written.
    if (r.IsSuccess())
        r = WriteStandardImport (writer, job, options, settings, false);
    return r;
}

ImportResult HPGL2GCode::ReadFile (ImportJob& job)
{
    juce::MemoryBlock data;
    // The file is loaded before BeginOutput, so one that cannot be read fails before the output is
    // begun. The block lives until this method returns, and ReadText works directly on its bytes.
    if (const juce::String why = ImportLimits::ReadInputFile (options.File, data); why.isNotEmpty())
        return ImportResult::Failed (why);
    job.BeginOutput();
    return ReadText (static_cast<const char*> (data.getData()), data.getSize(), job);
}

ImportResult HPGL2GCode::ReadText (const char* t, size_t n, ImportJob& job)
{
    // The text is pointed to, not copied: the caller must keep the n bytes alive during the call.
    // It needs no terminating zero, since reads are checked against length.
    text = t;
    length = n;
    at = 0;
    line = 1;
    failure.clear();
    // Most producers leave out the IN at the start: a plotter reads a file
    // from its power-on state, which is the state IN sets.
    terminator = etx;
    reset();

    size_t nextReport = progressEveryBytes;
    // Each round moves at least one byte forward, so the loop ends on whatever bytes the file
    // holds.
    while (at < length)
    {
        if (at >= nextReport)
        {
            // Counted from the present position rather than the last mark, so a long label that
            // jumps several marks leads to one report.
            nextReport = at + progressEveryBytes;
            if (! job.Progress ((double) at / (double) length))
                return ImportResult::Cancelled();
        }
        const char c = text[at];
        if (c == '\n')
        {
            ++line;
            ++at;
            continue;
        }
        if (c == esc)
        {
            // A device control sequence of the plotter or printer
            // (ESC . I81;;17: or ESC % -1 B): none of its letters is a command.
            ++at;
            // The '.' and the letter after it are stepped over together, then the numbers with
            // their semicolons, then the closing ':'. The position may pass the end here; the
            // bounds tests and the loop condition allow for that.
            if (at < length && text[at] == '.')
            {
                at += 2;
                while (at < length && (isDigit (text[at]) || text[at] == ';'))
                    ++at;
                if (at < length && text[at] == ':')
                    ++at;
            }
            else if (at < length && text[at] == '%')
            {
                ++at;
                while (at < length && (isDigit (text[at]) || text[at] == '-'))
                    ++at;
                // Steps over the letter that closes the sequence; otherwise the B of ESC % -1 B
                // would be taken for the start of a command.
                ++at;
            }
            else
                ++at;
            continue;
        }
        // Semicolons, blanks, lower-case letters and stray digits between commands are stepped
        // over.
        if (! isCapital (c))
        {
            ++at;
            continue;
        }
        const char second = at + 1 < length ? text[at + 1] : '\0';
        // Kept at or below length, since label subtracts the position from length and an unsigned
        // result would wrap round.
        at = std::min (length, at + 2);
        if (! command (c, second))
            return ImportResult::Failed (failure);
    }
    if (! job.Progress (1.0))
        return ImportResult::Cancelled();
    return ImportResult::Success();
}

//==============================================================================
void HPGL2GCode::defaults()
{
    // The part of the state that DF restores. Pen, position, P1, P2 and the paper size survive it;
    // reset covers those as well.
    rotation = 0;
    relative = false;
    factor = VECTOR (plotterUnit, plotterUnit, 1.0);
    polygon = false;
    polygonBuffer.clear();
    pending.clear();
}

// The state IN sets. The label terminator is not part of it: ReadText sets that itself before the
// first command.
void HPGL2GCode::reset()
{
    defaults();
    pen = 0;
    down = false;
    dotPending = false;
    current = previous = VECTOR (0.0, 0.0, 0.0);
    // The default sheet is wider than high, the case in which rotate sets the angle instead of
    // adding to it.
    hardClip = VECTOR (48.0 * unitsPerInch, 36.0 * unitsPerInch, 0.0);
    p1 = VECTOR (0.0, 0.0, 0.0);
    p2 = hardClip;
    windowMin = p1;
    windowMax = p2;
}

void HPGL2GCode::readFields()
{
    // The values of the previous command are dropped first. Separators in a row count as one, so
    // "1,,2" gives two values; a sign inside a run does not split it, so "10-5" is one field and
    // counts as 0.
    fields.values.clear();
    while (at < length && isParameter (text[at]))
    {
        if (isSeparator (text[at]))
        {
            if (text[at] == '\n')
                ++line;
            ++at;
            continue;
        }
        const size_t from = at;
        while (at < length && isParameter (text[at]) && ! isSeparator (text[at]))
            ++at;
        fields.values.push_back (fieldValue (text + from, text + at));
    }
}

void HPGL2GCode::skipLabel (char end)
{
    // Up to and with ';' or the terminator; a line end ends it too.
    while (at < length)
    {
        const char c = text[at];
        // The line end itself is left in place, so that ReadText steps over it and counts the
        // line.
        if (c == '\n' || c == '\r')
            return;
        ++at;
        if (c == ';' || c == end)
            return;
    }
}

void HPGL2GCode::label()
{
    // LB text, to the label terminator (ETX unless DT set another): the text
    // may hold semicolons and line ends. A plot that never writes the
    // terminator after this point ends its labels at ';' or the line end
    // instead, as some producers do, rather than losing the rest of the plot.
    const void* found = std::memchr (text + at, terminator, length - at);
    if (found == nullptr)
    {
        skipLabel (terminator);
        return;
    }
    const size_t end = (size_t) (static_cast<const char*> (found) - text);
    // Line ends inside the label are skipped in one jump and have to be counted here, or later
    // error messages would name the wrong line.
    line += (int) std::count (text + at, text + end, '\n');
    at = end + 1;
}

void HPGL2GCode::comment()
{
    // CO "text" (a quoted text may hold ';') or CO text;
    size_t q = at;
    // The search for the quote uses its own position: without a quote the comment is skipped from
    // where it began.
    while (q < length && text[q] == ' ')
        ++q;
    if (q < length && text[q] == '"')
    {
        at = q + 1;
        while (at < length && text[at] != '"')
            line += text[at++] == '\n' ? 1 : 0;
        // Steps over the closing quote; a quote that is not closed takes the rest of the text.
        at = std::min (length, at + 1);
        return;
    }
    skipLabel (';');
}

void HPGL2GCode::labelTerminator()
{
    // DT t[,mode]; a DT without its character restores ETX.
    const size_t from = at;
    // The parameter is skipped first and its first character examined afterwards: "DT*;" and
    // "DT*,1;" both set '*', "DT;" sets ETX. At a line end or the end of the text nothing is
    // skipped, which also gives ETX.
    skipLabel (';');
    terminator = at > from && text[from] != ';' && text[from] != '\n' && text[from] != '\r' ? text[from] : etx;
}

// Runs one command, with the read position just behind its two letters. False only for an unknown
// command or a point out of range.
bool HPGL2GCode::command (char a, char b)
{
    const int c = code (a, b);
    switch (c)
    {
        // The commands of this first switch must come before readFields: it would stop at the
        // first letter of a text, and the capitals that follow would then run as commands.
        case code ('I', 'N'): reset(); return true;
        case code ('D', 'F'): defaults(); return true;
        // Label texts: drawn (LB), kept for a later PB (BL) or shown on the
        // plotter's display (WD).
        case code ('L', 'B'): case code ('B', 'L'): case code ('W', 'D'): label(); return true;
        // Texts and characters as parameters: a comment, a symbol, a fill character.
        case code ('Z', 'Z'): case code ('T', 'C'): case code ('S', 'F'): case code ('S', 'M'): skipLabel (';'); return true;
        case code ('D', 'T'): labelTerminator(); return true;
        case code ('C', 'O'): comment(); return true;
        default: break;
    }

    readFields();
    switch (c)
    {
        case code ('I', 'P'): inputP1P2 (false); return true;
        case code ('I', 'R'): inputP1P2 (true); return true;
        case code ('S', 'C'): scale(); return true;
        case code ('S', 'P'):
            // SP without a number keeps the pen that is selected.
            if (fields.Count() > 0)
                pen = roundInt (fields[0]);
            return true;
        case code ('P', 'U'): return penUp();
        case code ('P', 'D'): return penDown();
        // The mode is set before the coordinates are read and stays for later PU and PD commands.
        case code ('P', 'A'): relative = false; return coordinates (down);
        case code ('P', 'R'): relative = true; return coordinates (down);
        case code ('P', 'M'): polygonMode(); return true;
        // Edge and fill give the same outline. The first of them empties the buffer, so FP
        // followed by EP draws the polygon once.
        case code ('E', 'P'): case code ('F', 'P'): return flushPolygon();
        case code ('C', 'I'): return circle();
        case code ('A', 'A'): return arc (false);
        case code ('A', 'R'): return arc (true);
        case code ('R', 'A'): case code ('E', 'A'): return rectangle (false);
        case code ('R', 'R'): case code ('E', 'R'): return rectangle (true);
        case code ('W', 'G'): case code ('E', 'W'): polygonBuffer.clear(); return true;
        case code ('R', 'O'): rotate(); return true;
        case code ('P', 'S'): paperSize(); return true;
        default: break;
    }
    if (isIgnored (c))
        return true;

    // A byte that cannot be printed is shown by its hexadecimal value, so a zero byte appears as
    // \x00.
    juce::String name;
    for (char ch : { a, b })
        name += (ch > ' ' && ch < 127) ? juce::String::charToString ((juce::juce_wchar) ch)
                                       : "\\x" + juce::String::toHexString ((int) (unsigned char) ch).paddedLeft ('0', 2);
    failure = "unknown command \"" + name + "\" in line " + juce::String (line);
    return false;
}

//==============================================================================
// Transform and output.

VECTOR HPGL2GCode::TransformPoint (const VECTOR& p) const noexcept
{
    // The point turns about the origin first, then the factors scale the turned axes: at 90
    // degrees (3, 4) becomes (−4, 3) before scaling. An angle not listed, such as an accumulated
    // 360, leaves the point unturned.
    VECTOR r = p;
    switch (rotation)
    {
        case 90: r = VECTOR (-p.y, p.x, p.z); break;
        case 180: r = VECTOR (-p.x, -p.y, p.z); break;
        case 270: r = VECTOR (p.y, -p.x, p.z); break;
        default: break;
    }
    return VECTOR (r.x * factor.x, r.y * factor.y, r.z * factor.z);
}

bool HPGL2GCode::inRange (const VECTOR& p)
{
    // Checks the size the point will have in millimetres, not the stored value: with Units 1 and
    // Scale 2, x = 3 is tested as 152.4. A Scale of 0 or below counts as 1.
    const double mm = (options.Units == 1 ? 25.4 : 1.0) * (options.Scale > 0.0 ? options.Scale : 1.0);
    if (ImportLimits::CoordinateInRange (p.x * mm) && ImportLimits::CoordinateInRange (p.y * mm)
        && ImportLimits::CoordinateInRange (p.z * mm))
        return true;
    // The first reason stays, so a later check does not overwrite it.
    if (failure.isEmpty())
        failure = ImportLimits::CoordinateOutOfRange (line);
    return false;
}

bool HPGL2GCode::keep (std::vector<VECTOR>& into, const VECTOR& userPoint)
{
    // Takes a point in the program's units and stores it transformed. Callers must not pass a
    // point that has been transformed already, or it would be scaled twice.
    const VECTOR p = TransformPoint (userPoint);
    if (! inRange (p))
        return false;
    into.push_back (p);
    return true;
}

ShapeLayer* HPGL2GCode::penLayer()
{
    // The layer is looked up by name only when the pen has changed since the last shape. A pen
    // that draws nothing therefore asks for no layer.
    if (layer == nullptr || layerPen != pen)
    {
        layer = writer.GetLayer ("Pen: " + juce::String (pen));
        layerPen = pen;
    }
    return layer;
}

void HPGL2GCode::addPolyline (const std::vector<VECTOR>& points)
{
    // The points are used as they are, so they must have come through keep. A single point gives a
    // polyline of one vertex, which is how penUp makes a dot.
    auto poly = std::make_unique<Corvantix::Poly>();
    for (const VECTOR& p : points)
        poly->AddVertex (Corvantix::Vertex (p));
    penLayer()->AddPoly (std::move (poly));
}

void HPGL2GCode::addArc (const VECTOR& centre, double radius, double fromAngle, double toAngle)
{
    // One counter-clockwise arc from fromAngle to toAngle (radians, in the
    // program's frame); a whole turn as two halves, since an arc from a point
    // to itself is no arc.
    auto poly = std::make_unique<Corvantix::Poly>();
    // Within this method the name stands for a point on the circle and hides the read position.
    const auto at = [&] (double a) { return VECTOR (centre.x + radius * std::cos (a), centre.y + radius * std::sin (a), centre.z); };
    poly->AddVertex (Corvantix::Vertex (at (fromAngle)));
    // The small margin absorbs rounding: a start angle plus a full turn, minus the start angle,
    // can come out slightly below the full turn.
    if (toAngle - fromAngle >= 2.0 * pi - 1e-12)
    {
        poly->AddVertex (Corvantix::Vertex (at (fromAngle + pi), centre, 1));
        poly->AddVertex (Corvantix::Vertex (at (fromAngle), centre, 1));
    }
    else
        poly->AddVertex (Corvantix::Vertex (at (toAngle), centre, 1));
    penLayer()->AddPoly (std::move (poly));
}

//==============================================================================
// Commands.

bool HPGL2GCode::coordinates (bool penIsDown)
{
    if (fields.Count() == 0)
        return true;
    // In polygon mode the points gather in the buffer over several commands; otherwise they become
    // one polyline at the end of this command.
    std::vector<VECTOR>& target = polygon ? polygonBuffer : pending;
    for (int i = 0; i < fields.Count(); ++i)
    {
        const bool isX = (i % 2) == 0;
        double& coordinate = isX ? current.x : current.y;
        // Values alternate between x and y, and a relative one adds to the coordinate reached so
        // far. From (0, 0), PR10,0,0,5 goes to (10, 0) and then (10, 5).
        coordinate = fields[i] + (relative ? coordinate : 0.0);
        if (isX)
            continue;
        // A segment is stored with both its ends once its y is known; a lone last x moves the
        // position without drawing.
        if (penIsDown && (! keep (target, previous) || ! keep (target, current)))
            return false;
        previous = current;
    }
    // A single segment that ends where it starts draws nothing.
    if (! polygon && penIsDown)
        if (pending.size() > 2 || (pending.size() == 2 && ! (pending[0] == pending[1])))
            addPolyline (pending);
    pending.clear();
    return true;
}

bool HPGL2GCode::penUp()
{
    down = false;
    bool ok = true;
    // PD and then PU, both without coordinates, set a dot at the current position. A PU with
    // coordinates just moves.
    if (fields.Count() == 0 && dotPending)
    {
        std::vector<VECTOR> dot;
        ok = keep (dot, current);
        if (ok)
            addPolyline (dot);
    }
    else
        ok = coordinates (false);
    dotPending = false;
    return ok;
}

bool HPGL2GCode::penDown()
{
    down = true;
    const bool ok = coordinates (true);
    // Remembered for the next PU, which decides whether this was a dot.
    dotPending = fields.Count() == 0;
    return ok;
}

void HPGL2GCode::inputP1P2 (bool relativeToOld)
{
    const int n = fields.Count();
    if (n == 0)
    {
        // Without parameters P1 returns to the origin and P2 to the corner of the paper set by PS,
        // or of the default sheet.
        p1 = VECTOR (0.0, 0.0, 0.0);
        p2 = hardClip;
        windowMin = p1;
        windowMax = p2;
        return;
    }
    if (n != 2 && n != 4)
        return;
    // Taken before P1 changes. With two parameters P2 follows P1 at the old distance: from P1 (0,
    // 0) and P2 (1000, 500), IP100,100 puts P2 at (1100, 600).
    const VECTOR span (p2.x - p1.x, p2.y - p1.y, 0.0);
    const VECTOR oldP2 = p2;
    if (! relativeToOld)
    {
        p1 = VECTOR (fields[0], fields[1], 0.0);
        p2 = n == 4 ? VECTOR (fields[2], fields[3], 0.0) : VECTOR (p1.x + span.x, p1.y + span.y, 0.0);
        return;
    }
    p1 = VECTOR (p1.x + span.x * fields[0] / 100.0, p1.y + span.y * fields[1] / 100.0, 0.0);
    p2 = n == 4 ? VECTOR (oldP2.x - span.x * fields[2] / 100.0, oldP2.y - span.y * fields[3] / 100.0, 0.0)
                : VECTOR (p1.x + span.x, p1.y + span.y, 0.0);
}

void HPGL2GCode::scale()
{
    const int n = fields.Count();
    // Without a full window the program's units are plotter units again.
    if (n < 4)
    {
        factor = VECTOR (plotterUnit, plotterUnit, 1.0);
        return;
    }
    if (n >= 5 && roundInt (fields[4]) >= 2)
    {
        // Point-factor form: Xmin, Xfactor, Ymin, Yfactor (user units per plotter unit).
        windowMin = VECTOR (fields[0], fields[2], 0.0);
        // A window one unit wide, with P2 at the factors, expresses this form in the same terms as
        // the other: P2 minus P1, divided by the window, gives the factor.
        windowMax = VECTOR (fields[0] + 1.0, fields[2] + 1.0, 0.0);
        p1 = VECTOR (0.0, 0.0, 0.0);
        p2 = VECTOR (fields[1], fields[3], 0.0);
        factor = VECTOR (fields[1] * plotterUnit, fields[3] * plotterUnit, 1.0);
        return;
    }
    // Isotropic scaling (type 1) is read as anisotropic. A window without
    // width or height maps nothing: the scaling stays as it was.
    const double dx = fields[1] - fields[0], dy = fields[3] - fields[2];
    if (dx == 0.0 || dy == 0.0)
        return;
    windowMin = VECTOR (fields[0], fields[2], 0.0);
    windowMax = VECTOR (fields[1], fields[3], 0.0);
    // Uses P1 and P2 as they stand now. With P1 (0, 0) and P2 (1000, 1000), SC0,100,0,50 gives 10
    // plotter units per user unit in x and 20 in y. A reversed window makes a factor negative and
    // mirrors that axis.
    factor = VECTOR ((p2.x - p1.x) / dx * plotterUnit, (p2.y - p1.y) / dy * plotterUnit, 1.0);
}

bool HPGL2GCode::circle()
{
    if (fields.Count() < 1)
        return true;
    const double r = fields[0];
    if (polygon)
    {
        // A polygon takes chords instead of an arc. The end test follows the append, so the last
        // point lies just past the full turn and closes the circle.
        for (double a = chordStep;; a += chordStep)
        {
            if (! keep (polygonBuffer, VECTOR (current.x + r * std::cos (a), current.y + r * std::sin (a), current.z)))
                return false;
            if (a > 2.0 * pi)
                return true;
        }
    }
    // Draws whether the pen is up or down, and leaves the position at the centre.
    const VECTOR c = TransformPoint (current);
    // An arc has a single radius, so unequal factors are averaged by size: factors 0.02 and 0.04
    // turn a radius of 100 into 3.
    const double radius = std::fabs (r) * (std::fabs (factor.x) + std::fabs (factor.y)) / 2.0;
    if (! inRange (c) || ! inRange (VECTOR (radius, 0.0, 0.0)))
        return false;
    if (radius <= 0.0)
        return true;
    addArc (c, radius, -pi / 2.0, 1.5 * pi);
    return true;
}

bool HPGL2GCode::arc (bool relativeCentre)
{
    if (fields.Count() < 3)
        return true;
    const VECTOR c = relativeCentre ? VECTOR (current.x + fields[0], current.y + fields[1], 0.0)
                                    : VECTOR (fields[0], fields[1], 0.0);
    double sweep = fields[2];
    // An infinite value is handed to inRange, which records the failure for it.
    if (! std::isfinite (sweep) || ! std::isfinite (c.x) || ! std::isfinite (c.y))
        return inRange (VECTOR (sweep, c.x, c.y));
    if ((c.x == current.x && c.y == current.y) || sweep == 0.0)
        return true;
    // Whole turns are taken off, 450 becoming 90; an exact multiple such as 720 stays one full
    // circle instead of falling to 0.
    if (sweep > 360.0)
    {
        sweep = std::fmod (sweep, 360.0);
        if (sweep == 0.0)
            sweep = 360.0;
    }
    const double r = std::hypot (current.x - c.x, current.y - c.y);
    if (! (r > 0.0) || ! std::isfinite (r))
        return std::isfinite (r) || inRange (VECTOR (r, r, r));

    // The start angle as seen from the centre. asin covers the right half only, so a start left of
    // the centre is mirrored: (−3, 4) about the origin gives 53.13, then 126.87 degrees. The clamp
    // keeps a ratio rounded above 1 from giving NaN.
    double t0 = std::asin (std::max (-1.0, std::min (1.0, (current.y - c.y) / r))) / degrees;
    if (c.x > current.x)
        t0 = 180.0 - t0;
    double t1 = t0 + sweep;
    if (t1 > 360.0)
        t1 = std::fmod (t1, 360.0);
    else if (t1 < 0.0)
        t1 += 360.0;
    const VECTOR end (c.x + r * std::cos (t1 * degrees), c.y + r * std::sin (t1 * degrees), 0.0);

    if (polygon)
    {
        if (! keep (polygonBuffer, current))
            return false;
        // Uses the unreduced end angle, since t1 may have wrapped: a start of 180 with a sweep of
        // 270 ends at 450 here but at 90 in t1, below the start.
        const double b = (t0 + sweep) * degrees;
        for (double a = t0 * degrees; b >= a;)
        {
            a += chordStep;
            if (! keep (polygonBuffer, VECTOR (c.x + r * std::cos (a), c.y + r * std::sin (a), 0.0)))
                return false;
        }
    }
    else if (down)
    {
        // A pen that is up draws nothing: the arc only moves it.
        const VECTOR centre = TransformPoint (c), start = TransformPoint (current), stop = TransformPoint (end);
        const double radius = r * (std::fabs (factor.x) + std::fabs (factor.y)) / 2.0;
        if (! inRange (centre) || ! inRange (start) || ! inRange (stop) || ! inRange (VECTOR (radius, 0.0, 0.0)))
            return false;
        // A scaling that mirrors one axis turns the arc's sense on the machine.
        const bool counterClockwise = (sweep > 0.0) == (factor.x * factor.y > 0.0);
        // Both angles are measured on the transformed points, so rotation and mirroring are
        // already in them.
        const double as = AngleOfXY (start.x - centre.x, start.y - centre.y);
        const double ae = AngleOfXY (stop.x - centre.x, stop.y - centre.y);
        // A full circle is recognised by its sweep, because its two end angles coincide.
        if (std::fabs (sweep) >= 360.0)
            addArc (centre, radius, as, as + 2.0 * pi);
        else
        {
            // addArc draws counter-clockwise, so a clockwise arc is drawn from its end back to its
            // start: from 90 to 0 degrees becomes 0 to 90.
            const double a1 = counterClockwise ? as : ae;
            double a2 = counterClockwise ? ae : as;
            // The end has to lie above the start: from 270 to 0 degrees becomes 270 to 360.
            while (a2 < a1)
                a2 += 2.0 * pi;
            // A sweep too small to move the pen measurably draws nothing.
            if (a2 - a1 > 1e-12)
                addArc (centre, radius, a1, a2);
        }
    }
    // The pen arrives at the end even when nothing was drawn, and the next segment starts there.
    current = previous = end;
    return true;
}

bool HPGL2GCode::rectangle (bool relativeCorner)
{
    // The rectangle shares the polygon buffer's role and discards what it held, even when its
    // parameters are missing.
    polygonBuffer.clear();
    if (fields.Count() < 2)
        return true;
    const double x0 = current.x, y0 = current.y;
    // The given corner lies opposite the current position: from (10, 10), RR30,20 reaches (40, 30)
    // and RA30,20 reaches (30, 20). The position itself does not move.
    const double x2 = fields[0] + (relativeCorner ? x0 : 0.0), y2 = fields[1] + (relativeCorner ? y0 : 0.0);
    std::vector<VECTOR> outline;
    for (const auto& p : { VECTOR (x0, y0, current.z), VECTOR (x0, y2, current.z), VECTOR (x2, y2, current.z),
                           VECTOR (x2, y0, current.z), VECTOR (x0, y0, current.z) })
        if (! keep (outline, p))
            return false;
    addPolyline (outline);
    return true;
}

void HPGL2GCode::rotate()
{
    if (fields.Count() < 1)
        return;
    const int n = roundInt (fields[0]);
    // On paper at least as high as wide the angle adds to the present one: after the 90 that
    // paperSize sets, RO90 gives 180. On wider paper it replaces it. The sum is formed in long
    // long and clamped, so repeated commands cannot overflow the int.
    if (hardClip.y >= hardClip.x)
        rotation = (int) std::max (-1000000000LL, std::min (1000000000LL, (long long) rotation + n));
    else
        rotation = n;
}

void HPGL2GCode::paperSize()
{
    if (fields.Count() != 2)
        return;
    // The size in whole inches, kept in plotter units like the default size,
    // so that a later IP without parameters puts P2 at the paper's corner.
    const double w = std::round (fields[0] / unitsPerInch), h = std::round (fields[1] / unitsPerInch);
    if (! std::isfinite (w) || ! std::isfinite (h))
        return;
    hardClip = VECTOR (w * unitsPerInch, h * unitsPerInch, 0.0);
    // Paper higher than wide is turned; other paper leaves the rotation as it was.
    if (w < h)
        rotation = 90;
}

void HPGL2GCode::polygonMode()
{
    // PM without a number means PM0, which starts an empty polygon. PM1 keeps the points gathered
    // so far, and PM2 leaves the mode but keeps the buffer for a following EP or FP.
    const int mode = fields.Count() == 0 ? 0 : roundInt (fields[0]);
    if (mode == 0)
    {
        polygon = true;
        polygonBuffer.clear();
    }
    else if (mode == 1)
        polygon = true;
    else if (mode == 2)
        polygon = false;
}

bool HPGL2GCode::flushPolygon()
{
    // The points were transformed and checked when they were stored, so nothing can fail here.
    if (! polygonBuffer.empty())
        addPolyline (polygonBuffer);
    polygonBuffer.clear();
    return true;
}
