/*
 * Turns a DXF drawing into a G-code program: Convert first reads the drawing into layers of polys,
 * then writes them out. Reading pulls one group pair at a time, checks it, and only then hands it
 * to dxflib, which calls back the add… handlers and endEntity. These handlers share state: the
 * open polyline or spline, the current block, the vertex total and the failure text. Entities
 * inside a block are kept in that block and reach a layer only when an INSERT outside a block
 * expands it. A non-empty failure ends the reading, whereas a refused entity only adds a line to
 * the program.
 */
#include "import/cad/Dxf2GCode.h"

#include "core/FileUtils.h"
#include "core/Poly.h"
#include "core/SegmentGeometry.h"
#include "core/TextEncoding.h"
#include "import/cad/DecimalText.h"
#include "import/cad/DxfGroupReader.h"
#include "import/writer/ImportLimits.h"
#include "import/writer/ImportNumber.h"
#include "import/writer/StandardImportRun.h"

#include <dl_dxf.h>

#include <cmath>
#include <cstdio>
#include <istream>
#include <locale>
#include <optional>
#include <streambuf>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int progressEvery = 4096;   ///< groups between two progress reports

bool isDefined (double v) noexcept { return Corvantix::GeomValue::IsDefined (v); }
/** Radians: a sweep this close to a whole number of turns is whole turns. */
constexpr double wholeTurnTolerance = 1e-9;

// Takes off blanks and tabs only, so a line-end character would stay. Text made of blanks alone
// gives an empty string, because the first loop runs up to b.
std::string trimmed (const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr (a, b - a);
}

/** Group codes whose value dxflib reads as a floating-point number. */
bool isRealCode (int c) noexcept
{
    // These ranges share no code with those of isIntegerCode, so checkGroup parses a value at most
    // once. A code in neither set passes as plain text.
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239)
        || (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059);
}

/** Group codes whose value dxflib reads as an integer. */
bool isIntegerCode (int c) noexcept
{
    return (c >= 60 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 299) || (c >= 370 && c <= 389)
        || (c >= 400 && c <= 409) || (c >= 420 && c <= 429) || (c >= 440 && c <= 449) || (c >= 1060 && c <= 1071);
}

/** One checked group pair at a time as the text dxflib reads: dxflib's own
    reading step (readDxfGroups) keeps the pair in members that its entity
    handlers use, so the pairs are handed to it through a stream. */
class GroupFeed : public std::streambuf
{
public:
    // Lays the pair out as two lines, so code 10 with value "1.5" becomes "10\n1.5\n".
    void Set (int code, const std::string& value)
    {
        text = std::to_string (code);
        text += '\n';
        text += value;
        text += '\n';
        // The read pointers refer to the buffer of text, which may move when the string grows.
        // They must therefore be set again after each change of text.
        setg (text.data(), text.data(), text.data() + text.size());
    }

protected:
    // Nothing follows the pair that was set: a read beyond it meets the end of the stream until
    // the next Set.
    int_type underflow() override { return traits_type::eof(); }

private:
    std::string text;
};

// The vertex holds the end of the arc and its centre; the arc starts at the vertex before it in
// the poly. Direction 1 is counter-clockwise, -1 clockwise.
Corvantix::Vertex arcVertex (double x, double y, double z, double cx, double cy, double cz, int direction)
{
    return Corvantix::Vertex (VECTOR (x, y, z), VECTOR (cx, cy, cz), direction);
}
}

//==============================================================================
struct Dxf2GCode::InsertRef
{
    juce::String name;
    DxfTransform placement;   ///< from the block's coordinates into the inserting space
};

// The polys stay in the block's own coordinates, with the base point not yet subtracted; expand
// does that. Inserted blocks are held by name and looked up at expansion, so an inner block may be
// defined after the one that inserts it.
struct Dxf2GCode::Block
{
    juce::String name;
    double baseX = 0.0, baseY = 0.0, baseZ = 0.0;
    std::vector<std::unique_ptr<Corvantix::Poly>> polys;
    std::vector<InsertRef> inserts;
};

/** The pairs of the entity being read that dxflib allocates for or counts:
    the declared counts and the elements seen so far. */
struct Dxf2GCode::EntityCheck
{
    enum class Kind { other, lwpolyline, spline, leader };
    Kind kind = Kind::other;
    // The value -1 differs from a declared 0: checkGroup refuses an element while its count is
    // still -1.
    long long vertices = -1, knots = -1, controls = -1, fits = -1;   ///< declared; -1 none yet
    long long seenVertices = 0, seenKnots = 0, seenControls = 0, seenWeights = 0, seenFits = 0;
};

//==============================================================================
Dxf2GCode::Dxf2GCode (const ImportCADData& o, const ImportSettings& s)
    : options (o), settings (s), writer (s.OutputUnits), check (std::make_unique<EntityCheck>()),
      handedOver (std::make_unique<EntityCheck>())
{
}

// Defined here, where Block and EntityCheck are complete types, since deleting them through
// unique_ptr needs their full definition.
Dxf2GCode::~Dxf2GCode() = default;

// The program is written only after the whole drawing was read successfully.
ImportResult Dxf2GCode::Convert (ImportJob& job)
{
    ImportResult r = ReadDrawing (job);
    if (r.IsSuccess())
        r = WriteProgram (job);
    return r;
}

ImportResult Dxf2GCode::WriteProgram (ImportJob& job)
{
    // A poly is normally checked when the next one is placed. The last one has no successor, so it
    // is checked here, before the result is used.
    checkPlaced();
    if (outOfRangeLine > 0)
        return ImportResult::Failed (ImportLimits::CoordinateOutOfRange (outOfRangeLine));
    const ImportResult r = WriteStandardImport (writer, job, options, settings, true);
    // Refused entities do not fail the import. They are listed as comment lines behind the
    // finished program.
    if (r.IsSuccess())
        for (const auto& why : refused)
            job.GetOutput().AddLine (";ERROR: " + why.toStdString());
    return r;
}

// Tells whether the coordinates stay in range once converted. With inches and a scale of 2 the
// factor is 50.8, so x = 10 is tested as 508. Z counts only in Mode 1, and an arc's centre is
// tested in x and y alone.
bool Dxf2GCode::inRange (const Corvantix::Poly& poly) const
{
    // In millimetres of the program: the drawing's unit and the scale applied.
    const double mm = (options.Units == 1 ? 25.4 : 1.0) * (options.Scale > 0.0 ? options.Scale : 1.0);
    const int axes = options.Mode == 1 ? 3 : 2;
    // An undefined coordinate passes, as it has no value that could be out of range.
    const auto within = [mm] (double v) { return ! isDefined (v) || ImportLimits::CoordinateInRange (v * mm); };
    for (const auto& v : poly.Vertices())
    {
        for (int axis = 0; axis < axes; ++axis)
            if (! within (v.end[axis]))
                return false;
        if (v.IsArc() && (! within (v.centre.x) || ! within (v.centre.y)))
            return false;
    }
    return true;
}

// Checks the poly placed before this one. placePoly returns an empty poly that its handler fills
// afterwards, so the check has to wait until the next placement or the writing. Only the first
// offending line is kept, and lastPlaced is cleared so that no poly is tested twice.
void Dxf2GCode::checkPlaced()
{
    if (lastPlaced != nullptr && outOfRangeLine == 0 && ! inRange (*lastPlaced))
        outOfRangeLine = lastPlacedLine;
    lastPlaced = nullptr;
}

// Leaves failure untouched, so reading goes on with the next entity. entityLine is the line where
// the refused entity begins.
void Dxf2GCode::refuseEntity (const char* kind, const juce::String& why)
{
    refused.add ("line " + juce::String (entityLine) + ": the " + kind + " is refused: " + why);
}

ImportResult Dxf2GCode::ReadDrawing (ImportJob& job)
{
    std::FILE* f = Corvantix::FOpenUtf8 (options.File.getFullPathName(), "rb");
    if (f == nullptr)
        return ImportResult::Failed ("the file cannot be opened");

    juce::int64 size = 0;
    // A failed seek leaves size at 0, which ends in the refusal below. The size also serves later
    // as the bound for declared counts and as the base of the progress.
    if (std::fseek (f, 0, SEEK_END) == 0)
        size = (juce::int64) std::ftell (f);
    std::fseek (f, 0, SEEK_SET);
    if (size <= 0)
    {
        std::fclose (f);
        return ImportResult::Failed ("the file is empty");
    }

    job.BeginOutput();
    // The spline conversion needs the drawing's unit and scale while reading.
    writer.GetOptions().Units = options.Units == 1 ? 1 : 0;
    // A scale that is zero, negative or NaN counts as 1, the same rule inRange follows.
    writer.GetOptions().Scale = options.Scale > 0.0 ? options.Scale : 1.0;

    DxfGroupReader reader (f, size);
    ImportResult r = readGroups (reader, job);
    // readGroups returns from many places but never closes the file, so the one fclose for all its
    // outcomes is here.
    std::fclose (f);
    return r;
}

ImportResult Dxf2GCode::readGroups (DxfGroupReader& reader, ImportJob& job)
{
    // One object serves all pairs, because dxflib gathers the values of an entity over many calls
    // before it hands the entity over.
    DL_Dxf dxf;
    GroupFeed feed;
    std::istream pairs (&feed);
    bool started = false, ended = false;
    int code = 0, groups = 0;
    std::string value;

    const auto& numbers = std::use_facet<std::numpunct<char>> (std::locale());
    // dxflib's number reading may depend on the locale. If the locale has another decimal point or
    // groups digits, real values are rewritten without a point, for example "12.5" as "125e-1".
    rewriteNumbers = numbers.decimal_point() != '.' || ! numbers.grouping().empty();

    for (;;)
    {
        const auto status = reader.Next (code, value);
        if (status == DxfGroupReader::Status::error)
            return ImportResult::Failed (reader.GetError());
        if (status == DxfGroupReader::Status::end)
            break;

        if (! started)
        {
            // Comment pairs may stand before the first section; they are skipped and do not reach
            // dxflib.
            if (code == 999)
                continue;
            // The reader has already taken the value's line, so the line before it, that of the
            // group code, is named.
            if (code != 0 || trimmed (value) != "SECTION")
                return ImportResult::Failed ("this is not a DXF drawing (line " + juce::String (reader.GetLine() - 1)
                                             + " does not begin a section)");
            started = true;
        }

        // The check has to come before the hand-over, since dxflib allocates arrays from the
        // declared counts as soon as it sees them.
        if (! checkGroup (code, value, reader))
            return ImportResult::Failed (failure);

        if (rewriteNumbers && isRealCode (code))
            value = DecimalText::WithoutDecimalPoint (value);
        feed.Set (code, value);
        // An end or error state left by an earlier pair would keep the stream from delivering this
        // one.
        pairs.clear();
        dxf.readDxfGroups (pairs, this);
        // The handlers run inside the call above and cannot return an error, so they leave it in
        // failure.
        if (failure.isNotEmpty())
            return ImportResult::Failed (failure);

        // EOF is tested only after it was handed over: it is the group 0 that makes dxflib deliver
        // the last entity. Whatever follows it in the file is not read.
        if (code == 0 && trimmed (value) == "EOF")
        {
            ended = true;
            break;
        }
        // The job is asked once in 4096 groups, and a false answer cancels the import. The
        // fraction is the read position over the file size.
        if (++groups % progressEvery == 0 && ! job.Progress ((double) reader.GetPosition() / (double) reader.GetSize()))
            return ImportResult::Cancelled();
    }

    if (! started)
        return ImportResult::Failed ("this is not a DXF drawing (it holds no section)");
    if (! ended)
        return ImportResult::Failed ("the drawing ends without its EOF marker (the file is cut short)");
    return ImportResult::Success();
}

//==============================================================================
bool Dxf2GCode::checkGroup (int code, const std::string& value, const DxfGroupReader& reader)
{
    const auto where = [&reader] { return "line " + juce::String (reader.GetLine()) + ": "; };
    if (code == 0)
    {
        const std::string name = trimmed (value);
        // dxflib hands an entity over when the next one begins.
        entityLine = nextEntityLine;
        nextEntityLine = reader.GetLine() - 1;
        *handedOver = *check;
        *check = EntityCheck();
        check->kind = name == "LWPOLYLINE" ? EntityCheck::Kind::lwpolyline
                    : name == "SPLINE" ? EntityCheck::Kind::spline
                    : name == "LEADER" ? EntityCheck::Kind::leader
                                       : EntityCheck::Kind::other;
        return true;
    }

    double real = 0.0;
    long long integer = 0;
    // Only the form matters here: the parsed value is dropped, and dxflib reads the text again.
    if (isRealCode (code) && ! DecimalText::ParseReal (value, real))
    {
        failure = where() + "group " + juce::String (code) + " needs a number, not \""
                + textOf (value.substr (0, 40)) + "\"";
        return false;
    }
    if (isIntegerCode (code) && ! DecimalText::ParseInteger (value, integer))
    {
        failure = where() + "group " + juce::String (code) + " needs a whole number, not \""
                + textOf (value.substr (0, 40)) + "\"";
        return false;
    }

    // Counts that dxflib allocates arrays for, bounded by the bytes left: each
    // element needs at least its group pairs ("40\n0\n" is 5 bytes, a point
    // "10\n0\n20\n0\n" 10).
    const juce::int64 left = reader.GetSize() - reader.GetPosition();
    // Stores a declared count if the rest of the file could hold that many elements. With 1000
    // bytes left and 10 bytes per vertex, 101 vertices pass and 102 fail; a negative count fails
    // too.
    const auto declare = [&] (long long& count, long long n, int bytesEach, const char* what) -> bool
    {
        if (n < 0 || n > left / bytesEach + 1)
        {
            failure = where() + "the entity declares " + juce::String (n) + " " + what
                    + ", more than the rest of the file can hold";
            return false;
        }
        count = n;
        return true;
    };
    // Counts one element and fails if it exceeds the declared number. It also fails when no count
    // came before it, as dxflib would then have no array for the element.
    const auto element = [&] (long long declared, long long& seen, const char* what) -> bool
    {
        if (declared < 0 || ++seen > declared)
        {
            failure = where() + "the entity holds more " + what + " than it declares";
            return false;
        }
        return true;
    };

    EntityCheck& c = *check;
    switch (c.kind)
    {
        case EntityCheck::Kind::lwpolyline:
            if (code == 90)
                return declare (c.vertices, integer, 10, "vertices");
            if (code == 10)
                return element (c.vertices, c.seenVertices, "vertices");
            // These codes belong to a vertex that code 10 has already counted. They are tested
            // only while no count is declared, where element fails without counting.
            if ((code == 20 || code == 30 || code == 42) && c.vertices < 0)
                return element (c.vertices, c.seenVertices, "vertices");
            break;
        case EntityCheck::Kind::spline:
            // The degree takes part in the knot count and in the spline's loops, so it is bounded
            // before dxflib sees it.
            if (code == 71 && (integer < 1 || integer > maxSplineDegree))
            {
                failure = where() + "a spline of degree " + juce::String (integer) + " is not supported";
                return false;
            }
            if (code == 72)
                return declare (c.knots, integer, 5, "knots");
            if (code == 73)
                return declare (c.controls, integer, 10, "control points");
            if (code == 74)
                return declare (c.fits, integer, 10, "fit points");
            if (code == 40)
                return element (c.knots, c.seenKnots, "knots");
            if (code == 10)
                return element (c.controls, c.seenControls, "control points");
            // Weights have no count of their own: there may be at most one for each declared
            // control point.
            if (code == 41)
                return element (c.controls, c.seenWeights, "weights");
            if (code == 11)
                return element (c.fits, c.seenFits, "fit points");
            break;
        case EntityCheck::Kind::leader:
            if (code == 76)
                return declare (c.vertices, integer, 10, "vertices");
            if (code == 10)
                return element (c.vertices, c.seenVertices, "vertices");
            break;
        case EntityCheck::Kind::other:
            break;
    }
    return true;
}

// Keeps the total of vertices for the whole drawing. The amount may be negative: handlers reserve
// first and correct afterwards, as addArc does by reserving 3 and giving one back for an arc that
// ends up with 2. An earlier failure text is not overwritten.
bool Dxf2GCode::countVertices (int added)
{
    vertexCount += added;
    if (vertexCount <= maxVertices)
        return true;
    if (failure.isEmpty())
        failure = "the drawing needs more than " + juce::String (maxVertices) + " vertices";
    return false;
}

juce::String Dxf2GCode::textOf (const std::string& s)
{
    if (Corvantix::IsWellFormedUtf8 (s.data(), s.size()))
        return juce::String::fromUTF8 (s.c_str(), (int) s.size());
    // Drawings before the UTF-8 versions use an 8-bit code page; Latin-1 keeps every byte.
    juce::String r;
    // The loop variable is unsigned so that a byte above 127 becomes the character of the same
    // number, for example 0xE9 becomes U+00E9, and not a negative value.
    for (unsigned char b : s)
        r += juce::String::charToString ((juce::juce_wchar) b);
    return r;
}

//==============================================================================
// Placement.

ShapeLayer* Dxf2GCode::layerOf (const std::string& name)
{
    // Entities come layer after layer: the last one is looked up once.
    if (lastLayer != nullptr && name == lastLayerName)
        return lastLayer;
    // An entity without a layer name goes to layer "0".
    juce::String layerName = textOf (name);
    if (layerName.isEmpty())
        layerName = "0";
    // A number below 1 counts as not set yet. A layer named "CUT12" then gets 12, while a name
    // without trailing digits gets 0.
    ShapeLayer* layer = writer.GetLayer (layerName);
    // The layer's number, which orders the layers of the program (and is the
    // tool of a tool change), is the number its name ends with.
    if (layer->GetNumber() < 1)
        layer->SetNumber (layerName.getTrailingIntValue());
    lastLayerName = name;
    lastLayer = layer;
    return layer;
}

// Makes an empty poly, gives it to the current block or to the entity's layer, and returns a
// pointer for the handler to fill. The pointer does not own the poly. A poly in a block is not
// noted for the range check, as its final place is known only in expand.
Corvantix::Poly* Dxf2GCode::placePoly()
{
    checkPlaced();
    auto poly = std::make_unique<Corvantix::Poly>();
    Corvantix::Poly* p = poly.get();
    if (currentBlock.isNotEmpty())
    {
        auto& block = blocks[currentBlock];
        if (block == nullptr)
        {
            block = std::make_unique<Block>();
            block->name = currentBlock;
        }
        block->polys.push_back (std::move (poly));
        return p;
    }
    // attributes still holds the values of the entity being delivered, so this must run within its
    // handler.
    layerOf (attributes.getLayer())->AddPoly (std::move (poly));
    lastPlaced = p;
    lastPlacedLine = entityLine;
    return p;
}

DxfTransform Dxf2GCode::entityTransform() const
{
    // The cast is needed because dxflib's getExtrusion is not a const method, though nothing is
    // changed through it here.
    const double* n = const_cast<Dxf2GCode*> (this)->getExtrusion()->getDirection();
    return DxfTransform::FromExtrusion (n[0], n[1], n[2]);
}

// The transform may change the number of vertices, so callers count the difference after this
// call.
void Dxf2GCode::placeFromObject (Corvantix::Poly& poly, const DxfTransform& ocs) const
{
    ocs.ApplyTo (poly, settings.CurveTolerance);
}

//==============================================================================
// Entities.

void Dxf2GCode::addPoint (const DL_PointData& d)
{
    // dxflib may call several handlers for one pair, so each entity handler tests for an earlier
    // failure itself; readGroups sees it only after the pair.
    if (failure.isNotEmpty() || ! countVertices (1))
        return;
    placePoly()->AddVertex (Corvantix::Vertex (d.x, d.y, d.z));
}

// The ends are taken as world coordinates, so no extrusion transform is applied, unlike for arcs
// and circles.
void Dxf2GCode::addLine (const DL_LineData& d)
{
    if (failure.isNotEmpty() || ! countVertices (2))
        return;
    Corvantix::Poly* poly = placePoly();
    poly->AddVertex (Corvantix::Vertex (d.x1, d.y1, d.z1));
    poly->AddVertex (Corvantix::Vertex (d.x2, d.y2, d.z2));
}

void Dxf2GCode::addArc (const DL_ArcData& d)
{
    // Reserves the most vertices the arc can have before its transform; the last line of the
    // method corrects the total.
    if (failure.isNotEmpty() || ! countVertices (3))
        return;
    const double a1 = d.angle1 * pi / 180.0;
    // Brings the sweep into the range above 0 up to a full turn. From 350 to 10 degrees the
    // remainder is -340, which becomes 20. Equal angles, or 0 to 360, give 0 and so a full circle.
    double sweep = std::fmod (d.angle2 * pi / 180.0 - a1, 2.0 * pi);
    if (! (sweep > 0.0))
        sweep += 2.0 * pi;
    const double r = d.radius;
    Corvantix::Poly* poly = placePoly();
    // Counter-clockwise from a1 to a2 about the extrusion direction, in the
    // entity's own coordinate system. An arc of more than half a circle gets
    // a vertex in its middle: its ends may lie so close together that the
    // program's six decimals no longer tell it from no arc at all.
    const auto at = [&] (double a, bool arc) -> Corvantix::Vertex
    {
        const double x = d.cx + r * std::cos (a), y = d.cy + r * std::sin (a);
        return arc ? arcVertex (x, y, d.cz, d.cx, d.cy, d.cz, 1) : Corvantix::Vertex (x, y, d.cz);
    };
    poly->AddVertex (at (a1, false));
    // For an arc from 0 to 270 degrees the extra vertex lies at 135 degrees, and both halves stay
    // below half a circle.
    if (sweep > pi)
        poly->AddVertex (at (a1 + sweep * 0.5, true));
    poly->AddVertex (at (a1 + sweep, true));
    const DxfTransform ocs = entityTransform();
    placeFromObject (*poly, ocs);
    // Seen from below the arc runs clockwise; it is cut counter-clockwise
    // from its other end, as every arc of a drawing is.
    if (ocs.KeepsArcs() && ocs.MirrorsXY())
        poly->Reverse();
    countVertices (poly->GetCount() - 3);
}

void Dxf2GCode::addCircle (const DL_CircleData& d)
{
    if (failure.isNotEmpty() || ! countVertices (3))
        return;
    const double r = d.radius;
    Corvantix::Poly* poly = placePoly();
    // Two counter-clockwise half circles from the lowest point.
    poly->AddVertex (Corvantix::Vertex (d.cx, d.cy - r, d.cz));
    // One arc back to its own start would have coincident ends. Split at the top, each half has
    // its ends a diameter apart.
    poly->AddVertex (arcVertex (d.cx, d.cy + r, d.cz, d.cx, d.cy, d.cz, 1));
    poly->AddVertex (arcVertex (d.cx, d.cy - r, d.cz, d.cx, d.cy, d.cz, 1));
    const DxfTransform ocs = entityTransform();
    placeFromObject (*poly, ocs);
    if (ocs.KeepsArcs() && ocs.MirrorsXY())
        poly->Reverse();
    countVertices (poly->GetCount() - 3);
}

void Dxf2GCode::addEllipse (const DL_EllipseData& d)
{
    if (failure.isNotEmpty())
        return;
    // Tested before a poly is placed, so a refused ellipse leaves no empty poly behind. An
    // infinite or NaN end parameter shows up in the difference.
    double sweep = d.angle2 - d.angle1;
    if (! isDefined (d.angle1) || ! isDefined (sweep))
    {
        refuseEntity ("ELLIPSE", "the sweep from its start to its end parameter is no finite number");
        return;
    }
    // World coordinates: centre C, major axis M; the minor axis is N x M
    // scaled to the ratio, N the extrusion direction, so that the parameter
    // runs counter-clockwise about N.
    const double* n = getExtrusion()->getDirection();
    double nx = n[0], ny = n[1], nz = n[2];
    // An extrusion direction without a usable length cannot be normalised; the Z axis takes its
    // place.
    const double nl = std::sqrt (nx * nx + ny * ny + nz * nz);
    if (! isDefined (nl) || nl < 1e-12)
        nx = 0.0, ny = 0.0, nz = 1.0;
    else
        nx /= nl, ny /= nl, nz /= nl;
    const VECTOR m (d.mx, d.my, d.mz);
    const double a = std::sqrt (m.x * m.x + m.y * m.y + m.z * m.z);
    // For M = (2, 0, 0) and N = (0, 0, 1) this gives (0, 2, 0). With a ratio of 0.5 it is then
    // scaled to (0, 1, 0), a quarter turn counter-clockwise from M.
    VECTOR minor (ny * m.z - nz * m.y, nz * m.x - nx * m.z, nx * m.y - ny * m.x);
    const double ml = std::sqrt (minor.x * minor.x + minor.y * minor.y + minor.z * minor.z);

    Corvantix::Poly* poly = placePoly();
    // Without a major axis, or with one parallel to the extrusion direction, no plane is defined.
    // The ellipse shrinks to a point at its centre.
    if (! (a > 0.0) || ! isDefined (a) || ! (ml > 0.0))
    {
        if (countVertices (1))
            poly->AddVertex (Corvantix::Vertex (d.cx, d.cy, d.cz));
        return;
    }
    const double b = a * d.ratio;
    minor = VECTOR (minor.x / ml * b, minor.y / ml * b, minor.z / ml * b);

    // The parameters are angles of any size: the sweep is taken modulo a
    // turn, and a whole number of turns, up to the rounding of the written
    // parameters (2 pi written as 6.28318530718), is the whole ellipse.
    if (std::fabs (sweep) > 2.0 * pi)
    {
        sweep = std::fmod (sweep, 2.0 * pi);
        // 6.28318530718 is slightly more than 2 pi and leaves a remainder of about 4e-13. Without
        // this test the whole ellipse would collapse to almost nothing.
        if (std::fabs (sweep) < wholeTurnTolerance)
            sweep = 2.0 * pi;
    }
    // An end parameter below the start passes through zero: a sweep of -340 degrees becomes 20.
    if (sweep < 0.0)
        sweep += 2.0 * pi;
    // Chords within the tolerance on the major radius; a bounded count even
    // for a tolerance beyond the ellipse or an ellipse beyond any machine.
    const double largest = std::acos (juce::jlimit (-1.0, 1.0, 1.0 - settings.CurveTolerance / a));
    double count = largest > 0.0 ? std::ceil (sweep / largest) : (double) maxCurveSegments;
    if (! isDefined (count) || count > maxCurveSegments)
        count = maxCurveSegments;
    int segments = 1;
    if (! ImportNumber::ToInt (count, 0, maxCurveSegments, segments))
    {
        refuseEntity ("ELLIPSE", "its sweep gives no count of chords");
        return;
    }
    // A sweep of 0 gives a count of 0, which must not become the divisor of the step.
    segments = std::max (1, segments);
    if (! countVertices (segments + 1))
        return;
    const double step = sweep / segments;
    for (int i = 0; i <= segments; ++i)
    {
        // The last parameter is computed directly, so that rounding in step * i does not shift the
        // end point.
        const double u = i == segments ? d.angle1 + sweep : d.angle1 + step * i;
        const double c = std::cos (u), s = std::sin (u);
        poly->AddVertex (Corvantix::Vertex (d.cx + c * m.x + s * minor.x,
                                            d.cy + c * m.y + s * minor.y,
                                            d.cz + c * m.z + s * minor.z));
    }
}

// Opens a polyline: the calls of addVertex that follow fill currentPoly, and endEntity closes and
// places it. The transform and flags are kept because they are needed only at that end.
void Dxf2GCode::addPolyline (const DL_PolylineData& d)
{
    if (failure.isNotEmpty())
        return;
    currentPoly = placePoly();
    polylineOpen = true;
    prevBulge = 0.0;
    polylineFlags = d.flags;
    // A 3D polyline, mesh or polyface has world coordinates; a 2D polyline
    // and an LWPOLYLINE those of their extrusion direction, at their elevation.
    polylineInObject = (d.flags & (8 | 16 | 64)) == 0;
    polylineTransform = entityTransform();
    polylineElevation = isDefined (d.elevation) ? d.elevation : 0.0;
    // An LWPOLYLINE that declares more vertices than it holds: only those it holds.
    const EntityCheck& e = *handedOver;
    // If 5 vertices are declared and 3 are held, the limit is 3 and addVertex drops the other two
    // calls. -1 means no limit, as for a POLYLINE, whose vertices are entities of their own.
    vertexLimit = e.kind == EntityCheck::Kind::lwpolyline && e.vertices > e.seenVertices ? e.seenVertices : -1;
    vertexTaken = 0;
}

void Dxf2GCode::addVertex (const DL_VertexData& d)
{
    if (! polylineOpen || currentPoly == nullptr || failure.isNotEmpty())
        return;
    if (vertexLimit >= 0 && vertexTaken++ >= vertexLimit)
        return;
    if (! countVertices (1))
        return;
    // A vertex's own height wins; a height of 0 is taken as not given and replaced by the
    // polyline's elevation.
    const double z = d.z != 0.0 ? d.z : polylineElevation;
    std::optional<Corvantix::Vertex> v;
    const Corvantix::Vertex* last = currentPoly->GetLastVertex();
    // A bulge shapes the segment that begins at its vertex. The arc can therefore be made only
    // when the next vertex arrives, from the bulge remembered in prevBulge.
    if (prevBulge != 0.0 && last != nullptr)
    {
        const double sx = last->end[0], sy = last->end[1];
        // Coincident ends have no arc between them: the bulge is dropped.
        if (std::hypot (d.x - sx, d.y - sy) > 1e-12)
        {
            double radius, cx, cy, sweep, startTangent, endTangent;
            Corvantix::BulgeToArc (sx, sy, d.x, d.y, prevBulge, radius, cx, cy, sweep, startTangent, endTangent);
            // If no usable centre results, v stays empty and the segment becomes a straight line.
            if (isDefined (cx) && isDefined (cy))
            {
                const int direction = prevBulge > 0.0 ? 1 : -1;
                // More than half a circle: a vertex in its middle, as for ARC.
                if (std::fabs (sweep) > pi && countVertices (1))
                {
                    // The angle of the start seen from the centre plus half the signed sweep: from
                    // 0 degrees with a sweep of 270 the middle lies at 135, with -270 at -135. It
                    // has to be added before the end vertex, as each arc starts at the vertex
                    // before it.
                    const double a = std::atan2 (sy - cy, sx - cx) + sweep * 0.5;
                    const double rr = std::hypot (sx - cx, sy - cy);
                    currentPoly->AddVertex (arcVertex (cx + rr * std::cos (a), cy + rr * std::sin (a), z, cx, cy, z, direction));
                }
                v = arcVertex (d.x, d.y, z, cx, cy, z, direction);
            }
        }
    }
    if (! v)
        v = Corvantix::Vertex (d.x, d.y, z);
    currentPoly->AddVertex (*v);
    // Stored last, because the arc above still needed the bulge of the previous vertex.
    prevBulge = isDefined (d.bulge) ? d.bulge : 0.0;
}

// Finishes the open polyline or spline; for other entities it does nothing.
void Dxf2GCode::endEntity()
{
    if (polylineOpen)
    {
        if (currentPoly != nullptr && (polylineFlags & 1) != 0 && failure.isEmpty())
        {
            const Corvantix::Vertex* first = currentPoly->GetFirstVertex();
            const Corvantix::Vertex* last = currentPoly->GetLastVertex();
            const bool coincide = first != nullptr && last != nullptr
                               && std::hypot (first->end[0] - last->end[0], first->end[1] - last->end[1]) <= 1e-12;
            const int before = currentPoly->GetCount();
            // The closing segment starts at the last vertex and so takes that vertex's bulge. If
            // both ends already coincide there is no segment left for an arc. Closing comes before
            // the transform, since the bulge is meant in the entity's own coordinates.
            currentPoly->Close (coincide ? 0.0 : prevBulge);
            countVertices (currentPoly->GetCount() - before);
        }
        if (currentPoly != nullptr && polylineInObject)
        {
            const int before = currentPoly->GetCount();
            placeFromObject (*currentPoly, polylineTransform);
            countVertices (currentPoly->GetCount() - before);
        }
        // With the state reset, a later addVertex without an addPolyline is ignored.
        polylineOpen = false;
        prevBulge = 0.0;
        polylineFlags = 0;
        currentPoly = nullptr;
        return;
    }
    if (splineOpen)
        finishSpline();
}

// Opens a spline: control points and knots are collected first, and finishSpline turns them into
// vertices when endEntity comes.
void Dxf2GCode::addSpline (const DL_SplineData& d)
{
    if (failure.isNotEmpty())
        return;
    currentPoly = placePoly();
    splineOpen = true;
    spline.Clear();
    spline.degree = (int) d.degree;
    splineZ = 0.0;
    // Only the control points and knots the file holds, never the ones
    // dxflib makes up for those it declares and lacks.
    const EntityCheck& e = *handedOver;
    const bool own = e.kind == EntityCheck::Kind::spline;
    // A limit is set only if the entity holds fewer than it declares; -1 means that everything
    // delivered is taken. With 6 declared and 4 held, only the first 4 control points are kept.
    controlLimit = own && e.controls > e.seenControls ? e.seenControls : -1;
    knotLimit = own && e.knots > e.seenKnots ? e.seenKnots : -1;
    declaredControls = e.controls;
    declaredKnots = e.knots;
}

void Dxf2GCode::addControlPoint (const DL_ControlPointData& d)
{
    if (! splineOpen)
        return;
    if (controlLimit >= 0 && spline.GetCount() >= controlLimit)
        return;
    // The curve is computed in x and y and lies wholly at the height of its first control point.
    if (spline.GetCount() == 0)
        splineZ = d.z;
    auto* p = spline.AddPoint();
    p->x = d.x;
    p->y = d.y;
    p->weight = d.w;
}

void Dxf2GCode::addKnot (const DL_KnotData& d)
{
    if (splineOpen && (knotLimit < 0 || (long long) spline.GetKnots().size() < knotLimit))
        spline.AddKnot (d.k);
}

void Dxf2GCode::finishSpline()
{
    const int points = spline.GetCount();
    const auto& knots = spline.GetKnots();
    // A spline needs exactly points + degree + 1 knots: 4 points of degree 3 need 8. Equal first
    // and last knots would leave no parameter range.
    bool valid = currentPoly != nullptr && failure.isEmpty() && points >= 2 && spline.degree >= 1
              && spline.degree <= maxSplineDegree && (int) knots.size() == points + spline.degree + 1
              && knots.front() < knots.back();
    // Knots may repeat but not decrease. A NaN knot fails the comparison as well.
    for (size_t i = 1; valid && i < knots.size(); ++i)
        valid = knots[i] >= knots[i - 1];
    // The refusal is reported for a spline with missing elements, as its counts explain why it
    // cannot be built.
    if (! valid && failure.isEmpty() && (controlLimit >= 0 || knotLimit >= 0))
        refuseEntity ("SPLINE", "it declares " + juce::String (declaredControls) + " control points and "
                                    + juce::String (declaredKnots) + " knots but holds "
                                    + juce::String (points) + " and " + juce::String ((int) knots.size())
                                    + ", which do not make a spline of degree " + juce::String (spline.degree));

    if (valid)
    {
        // Samples: twice the control polygon's length in steps of 25 (in the
        // program's scale), at least four per control point, and bounded.
        double length = 0.0;
        for (int i = 1; i < points; ++i)
            length += std::hypot (spline.GetPoint (i)->x - spline.GetPoint (i - 1)->x,
                                  spline.GetPoint (i)->y - spline.GetPoint (i - 1)->y);
        const double scale = writer.GetOptions().Scale / writer.GetUnitFactor();
        // With a scale and unit factor of 1, a control polygon of length 500 with 7 points gives
        // max (40, 28) = 40 samples.
        double samples = std::max (std::round (scale * length * 2.0 / 25.0), 4.0 * points);
        if (! isDefined (samples) || samples > maxCurveSegments)
            samples = maxCurveSegments;
        const int p = spline.degree;
        // Clamped means that the first degree + 1 knots are equal and the last degree + 1 too, as
        // in 0 0 0 0 1 1 1 1 for degree 3. Such a curve begins and ends exactly at its outer
        // control points.
        bool clamped = true;
        for (int i = 1; i <= p; ++i)
            clamped = clamped && knots[(size_t) i] == knots[0] && knots[knots.size() - 1 - (size_t) i] == knots.back();
        if (clamped)
            spline.ToVertices ((int) samples, currentPoly->Vertices(), splineZ);
        else
            unclampedToChords ((int) samples);
        bool finite = true;
        for (const auto& v : currentPoly->Vertices())
            finite = finite && isDefined (v.end[0]) && isDefined (v.end[1]) && (! v.IsArc() || (isDefined (v.centre.x) && isDefined (v.centre.y)));
        // One undefined coordinate discards the whole curve, so that no broken path with a gap is
        // written.
        if (! finite)
            currentPoly->Vertices().clear();
        // The vertices are counted only now, because their number is not known before the
        // conversion.
        countVertices (currentPoly->GetCount());
    }
    // Runs for an invalid spline too, so that its points and knots do not leak into the next one.
    splineOpen = false;
    currentPoly = nullptr;
    spline.Clear();
}

void Dxf2GCode::unclampedToChords (int samples)
{
    // An unclamped knot vector (a periodic spline) starts and ends the curve
    // away from its first and last control points, where the biarc conversion
    // would begin and end: the curve is sampled over its own domain instead,
    // more finely until every chord's middle lies within the tolerance.
    auto& list = currentPoly->Vertices();
    list.clear();
    if (! spline.BuildEvalKnots())
        return;
    const auto& k = spline.GetEvalKnots();
    // The curve is defined from knot number degree to knot number count. For degree 3 with 7
    // points and knots 0 to 10 that is 3 to 7.
    const double u0 = k[(size_t) spline.degree], u1 = k[(size_t) spline.GetCount()];
    if (! (u1 > u0))
        return;
    // Each round doubles the number of chords and starts afresh. The cap makes the loop end: the
    // round with maxCurveSegments is kept even if a chord still strays beyond the tolerance.
    for (int n = std::max (8, samples);; n = std::min (2 * n, maxCurveSegments))
    {
        list.clear();
        bool within = true;
        VECTOR previous;
        for (int i = 0; i <= n; ++i)
        {
            VECTOR point;
            if (! spline.Evaluate (u0 + (u1 - u0) * i / n, splineZ, point))
            {
                list.clear();
                return;
            }
            // After the first chord outside the tolerance no more middles are tested, but the
            // points are still collected in case this is the last round.
            if (i > 0 && within)
            {
                VECTOR middle;
                if (spline.Evaluate (u0 + (u1 - u0) * (i - 0.5) / n, splineZ, middle))
                {
                    const double dx = point.x - previous.x, dy = point.y - previous.y;
                    const double length = std::hypot (dx, dy);
                    // The cross product over the chord's length is the distance of the middle from
                    // the chord's line. A chord whose ends coincide has no line, so the distance
                    // to the end is used.
                    const double off = length > 0.0 ? std::fabs ((middle.x - previous.x) * dy - (middle.y - previous.y) * dx) / length
                                                    : std::hypot (middle.x - previous.x, middle.y - previous.y);
                    within = off <= settings.CurveTolerance;
                }
            }
            list.push_back (Corvantix::Vertex (point));
            previous = point;
        }
        if (within || n >= maxCurveSegments)
            return;
    }
}

//==============================================================================
// Blocks.

void Dxf2GCode::addBlock (const DL_BlockData& d)
{
    // From here until endBlock, placePoly and addInsert store into this block instead of a layer.
    currentBlock = textOf (d.name);
    auto& block = blocks[currentBlock];
    // If a block name comes again, the first base point stays and the new entities are added to
    // the existing block.
    if (block == nullptr)
    {
        block = std::make_unique<Block>();
        block->name = currentBlock;
        block->baseX = d.bpx;
        block->baseY = d.bpy;
        block->baseZ = d.bpz;
    }
}

void Dxf2GCode::endBlock()
{
    currentBlock.clear();
}

// Stores an insert found within a block; one outside a block is expanded at once into the layer of
// the INSERT. The product acts from right to left: with scale 2, rotation 90 degrees and insertion
// point (10, 0), the point (1, 0) goes to (2, 0), (0, 2) and then (10, 2).
void Dxf2GCode::addInsert (const DL_InsertData& d)
{
    if (failure.isNotEmpty())
        return;
    InsertRef ref;
    ref.name = textOf (d.name);
    const double sx = d.sx, sy = d.sy, sz = d.sz;
    // The block's own placement (base point, scale, rotation, insertion
    // point) happens in the INSERT's coordinate system.
    ref.placement = entityTransform() * DxfTransform::Translation (d.ipx, d.ipy, d.ipz)
                  * DxfTransform::RotationZ (d.angle * pi / 180.0) * DxfTransform::Scaling (sx, sy, sz);

    if (currentBlock.isNotEmpty())
    {
        // A block that inserts another: placed when the outer block is inserted.
        auto& block = blocks[currentBlock];
        if (block == nullptr)
        {
            block = std::make_unique<Block>();
            block->name = currentBlock;
        }
        block->inserts.push_back (ref);
        return;
    }

    const auto found = blocks.find (ref.name);
    // A name without a block draws nothing and is no error.
    if (found == blocks.end())
        return;
    // Counted before anything is made: blocks that insert each other many
    // times over must fail at once, not after filling the memory.
    std::map<const Block*, juce::int64> known;
    const juce::int64 n = expandedVertices (*found->second, known, 1);
    // A negative n means that failure is already set by the nesting check. The clip to one above
    // the maximum keeps the value within int and still exceeds the limit.
    if (n < 0 || ! countVertices ((int) std::min<juce::int64> (n, (juce::int64) maxVertices + 1)))
        return;
    // The count above was only a trial. Without taking it back, the vertices would be counted
    // twice.
    vertexCount -= n;   // expand counts what it makes
    expand (*found->second, ref.placement, layerOf (attributes.getLayer()), 1);
}

// Adds up the vertices of a block and its inner inserts without making them, or returns -1 if they
// nest too deep. Results are kept in known: with ten levels that each insert the next ten times,
// each block is summed once instead of up to billions of times.
juce::int64 Dxf2GCode::expandedVertices (const Block& block, std::map<const Block*, juce::int64>& known, int depth)
{
    if (depth > maxBlockDepth)
    {
        if (failure.isEmpty())
            failure = "block \"" + block.name + "\" is nested more than " + juce::String (maxBlockDepth)
                    + " deep (a block that inserts itself)";
        return -1;
    }
    // A block enters known only when its sum is finished. One that inserts itself never gets there
    // and ends at the depth limit.
    if (const auto k = known.find (&block); k != known.end())
        return k->second;
    // Sums stop at one above the maximum, which is enough to fail and rules out an overflow.
    const juce::int64 cap = (juce::int64) maxVertices + 1;
    juce::int64 n = 0;
    for (const auto& poly : block.polys)
        n = std::min (cap, n + poly->GetCount());
    for (const InsertRef& inner : block.inserts)
    {
        const auto found = blocks.find (inner.name);
        if (found == blocks.end())
            continue;
        const juce::int64 m = expandedVertices (*found->second, known, depth + 1);
        if (m < 0)
            return -1;
        n = std::min (cap, n + m);
    }
    known[&block] = n;
    return n;
}

// Copies a block's polys, placed, into the layer and then does the same for its inner blocks. The
// polys go to the layer given by the outermost INSERT at every depth.
void Dxf2GCode::expand (const Block& block, const DxfTransform& placement, ShapeLayer* layer, int depth)
{
    if (depth > maxBlockDepth)
    {
        if (failure.isEmpty())
            failure = "block \"" + block.name + "\" is nested more than " + juce::String (maxBlockDepth)
                    + " deep (a block that inserts itself)";
        return;
    }
    // The base point is moved to the origin first, so that scale and rotation act about it and it
    // lands on the insertion point.
    const DxfTransform toLayer = placement * DxfTransform::Translation (-block.baseX, -block.baseY, -block.baseZ);
    for (const auto& poly : block.polys)
    {
        if (failure.isNotEmpty() || ! countVertices (poly->GetCount()))
            return;
        auto copy = std::make_unique<Corvantix::Poly>();
        // The block's own poly must stay unchanged, as further inserts may place it differently.
        poly->CopyTo (*copy);
        const int before = copy->GetCount();
        toLayer.ApplyTo (*copy, settings.CurveTolerance);
        if (! countVertices (copy->GetCount() - before))
            return;
        // The copy is complete here, so it is checked at once and not through lastPlaced. The
        // reported line is that of the INSERT, not of the entity in the block.
        if (outOfRangeLine == 0 && ! inRange (*copy))
            outOfRangeLine = entityLine;
        layer->AddPoly (std::move (copy));
    }
    for (const InsertRef& inner : block.inserts)
    {
        const auto found = blocks.find (inner.name);
        // The inner placement leads into this block's coordinates, and toLayer leads on from
        // there, base point included.
        if (found != blocks.end())
            expand (*found->second, toLayer * inner.placement, layer, depth + 1);
        // A failure deeper down stops the remaining inserts at every level.
        if (failure.isNotEmpty())
            return;
    }
}
