#include "toolpath/GCode_Vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr uint32_t firstExplicitColour = 0x01000000u;
/** A rotary move longer than this (degrees) is drawn in steps while the view rotates by it. */
constexpr double rotaryStep = 15.0;
/** How many lines back GetLineEnd looks for a line that drew something. */
constexpr int lineEndLookBack = 50;
constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;

/** Distance over the nine axes; an axis that is not finite on either side adds nothing. */
double distance (const POSITION& a, const POSITION& b) noexcept
{
    const double* p = a.Data();
    const double* q = b.Data();
    double sum = 0.0;
    for (int i = 0; i < POSITION::numAxes; ++i)
        sum += (p[i] - q[i]) * (p[i] - q[i]);
    if (std::isfinite (sum))
        return std::sqrt (sum);
    sum = 0.0;
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        const double d = p[i] - q[i];
        if (std::isfinite (d))
            sum += d * d;
    }
    return std::sqrt (sum);
}

/** The square root of a finite sum of squares. The processor's instruction
    alone: std::sqrt keeps a library call for a negative argument (to set
    errno), which would give the point's short way a stack frame. */
inline double rootOfSquares (double sum) noexcept
{
#if defined(__SSE2__)
    return _mm_cvtsd_f64 (_mm_sqrt_sd (_mm_setzero_pd(), _mm_set_sd (sum)));
#else
    return std::sqrt (sum);
#endif
}

/** The square of the distance over the nine axes; not finite when an axis has no value. */
inline double squaredDistance (const double* p, const double* q) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < POSITION::numAxes; ++i)
        sum += (p[i] - q[i]) * (p[i] - q[i]);
    return sum;
}

/** ARGB 0xAARRGGBB as the bytes R, G, B, A in memory (red and blue swapped). */
uint32_t toByteOrder (uint32_t argb, int alpha) noexcept
{
    const uint32_t r = (argb >> 16) & 0xffu, g = (argb >> 8) & 0xffu, b = argb & 0xffu;
    return r | (g << 8) | (b << 16) | ((uint32_t) alpha << 24);
}

int clampByte (double v) noexcept
{
    if (! (v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : (int) v;
}
} // namespace

GCode_Vertices::GCode_Vertices() = default;

GCode_Vertices::~GCode_Vertices()
{
    Clear();
}

void GCode_Vertices::SetViewSettings (const ToolpathViewSettings& settings)
{
    Corvantix::SpinWriteLock guard (lock);
    nextSettings = settings;
}

//==============================================================================
void GCode_Vertices::clearLocked() noexcept
{
    vertices.Clear();
    groupLength.Clear();
    startBits.Clear();
    lastVertexLength = 0.0;
    linesAscend.store (true);
    published.store (0);
    publishedLength.store (0.0);
    publishedLines.store (0);
    discarded.store (false);
    runs.clear();
    runs.shrink_to_fit();
    lineCount = 0;
    indexLines = 0;
    lastLine = -1;
    lastRaw.SetZero();
    lastView.SetZero();
    lastKind = 0;
    lastColour = 0;
    pathLength = 0.0;
    firstProgrammed.SetUndefined();
    std::fill (std::begin (firstIndex), std::end (firstIndex), (size_t) 0);
    pendingAxes = allAxes;
    pendingBytes = ~(uint64_t) 0;
    lastVertexLine = std::numeric_limits<int>::min();
    cleared.store (true);
    ready.store (false);
}

void GCode_Vertices::Clear()
{
    Corvantix::SpinWriteLock guard (lock);
    if (! loading)
        return clearLocked();
    // The loader may be writing beyond the published count right now: the
    // memory stays until its End, but nothing of this load is shown.
    discarded.store (true);
    cleared.store (true);
    ready.store (false);
}

void GCode_Vertices::Reset()
{
    // A load starts from an empty store: what a previous load left (when
    // nobody cleared it) must not become the start of this toolpath.
    Corvantix::SpinWriteLock guard (lock);
    clearLocked();
    run = nextSettings;
    plainView = ! run.AnyRotation();
    loading = true;
}

void GCode_Vertices::Start (int count, const POSITION* start)
{
    Corvantix::SpinWriteLock guard (lock);
    lineCount = std::max (count, 0);
    indexLines = std::max (indexLines, lineCount);
    publishedLines.store (indexLines);
    lastRaw = start != nullptr ? *start : POSITION();
    lastView = RotateForView (lastRaw, run);
}

void GCode_Vertices::End (int result)
{
    Corvantix::SpinWriteLock guard (lock);
    loading = false;
    if ((result == 0 || result == -1) && ! discarded.load())
    {
        finishRun();
        publish();
    }
    else
    {
        clearLocked();
    }
    const bool any = ! vertices.IsEmpty();
    ready.store (any);
    cleared.store (! any);
}

bool GCode_Vertices::Arc (int, const POSITION&, const POSITION&, double, double, double, const double*, const double*,
                          const double*, int, const uint8_t*, int32_t, bool& handled)
{
    handled = false;
    return true;
}

//==============================================================================
POSITION GCode_Vertices::RotateForView (const POSITION& p, const ToolpathViewSettings& s)
{
    if (! s.AnyRotation())
        return p;

    POSITION r (p);
    double x = r[0] + s.rotationCentre[0], y = r[1] + s.rotationCentre[1], z = r[2] + s.rotationCentre[2];
    if (s.rotation[0])
    {
        const double a = r[3] * degreesToRadians, c = std::cos (a), n = std::sin (a);
        const double y1 = y * c - z * n, z1 = y * n + z * c;
        y = y1;
        z = z1;
    }
    if (s.rotation[1])
    {
        const double b = r[4] * degreesToRadians, c = std::cos (b), n = std::sin (b);
        const double x1 = x * c + z * n, z1 = -x * n + z * c;
        x = x1;
        z = z1;
    }
    if (s.rotation[2])
    {
        const double a = r[5] * degreesToRadians, c = std::cos (a), n = std::sin (a);
        const double x1 = x * c - y * n, y1 = x * n + y * c;
        x = x1;
        y = y1;
    }
    r[0] = x - s.rotationCentre[0];
    r[1] = y - s.rotationCentre[1];
    r[2] = z - s.rotationCentre[2];
    return r;
}

inline void GCode_Vertices::publish() noexcept
{
    // Plain stores on the common processors (no fence): the release orders
    // the vertices, the length and the line count before the new count.
    publishedLength.store (pathLength, std::memory_order_relaxed);
    published.store (vertices.Size(), std::memory_order_release);
}

bool GCode_Vertices::reserveNext()
{
    // Every table that grows does so under the lock, while no reader walks it.
    const size_t index = vertices.Size();
    const bool bits = index % 64 == 0 && startBits.NeedsBlock();
    const bool groups = index % 64 == 0 && groupLength.NeedsBlock();
    if (! vertices.NeedsBlock() && ! bits && ! groups)
        return true;
    Corvantix::SpinWriteLock guard (lock);
    return (! vertices.NeedsBlock() || vertices.AddBlock()) && (! bits || startBits.AddBlock())
           && (! groups || groupLength.AddBlock());
}

bool GCode_Vertices::Point (int line, const POSITION& position, int kind, int track, const uint8_t* axisMask,
                            int32_t colour)
{
    if (discarded.load (std::memory_order_relaxed))
        return true;
    const uint32_t code = colour != 0 ? (uint32_t) colour : (uint32_t) kind;
    // Most points continue the strip: same colour, room in the block, no view
    // rotation. They take the short way, which calls nothing, so that the
    // usual point needs no stack frame; everything else the general one.
    if (plainView && code == lastColour && lastKind != 0 && ! vertices.NeedsBlock() && vertices.Size() % 64 != 0
        && appendSegment (line, position, kind, track, axisMask, code))
    {
        publish();
        return true;
    }
    return addPublishedPoint (line, position, kind, track, axisMask, colour);
}

bool GCode_Vertices::addPublishedPoint (int line, const POSITION& position, int kind, int track,
                                        const uint8_t* axisMask, int32_t colour)
{
    const bool stored = addPoint (line, position, kind, track, axisMask, colour);
    publish();
    return stored;
}

inline bool GCode_Vertices::appendSegment (int line, const POSITION& view, int kind, int track, const uint8_t* axisMask,
                                    uint32_t code)
{
    // The first programmed value of an axis is noted the general way.
    if (track > 0 && axisMask != nullptr && pendingAxes != 0 && anyPending (axisMask))
        return false;
    const double sum = squaredDistance (view.Data(), lastView.Data());
    if (! std::isfinite (sum))
        return false; // an axis without a value: the general way leaves it out of the length
    const double length = pathLength + rootOfSquares (sum);

    fillVertex (*vertices.AppendInBlock(), view, code, line, length, false);
    becomeLast (line, view, kind, code, length);
    return true;
}

bool GCode_Vertices::Points (int line, const POSITION* positions, int count, int kind, int track,
                             const uint8_t* axisMask, int32_t colour)
{
    // A Clear during the load empties the store at its End whatever is
    // written after it: asked once for all the points.
    if (discarded.load (std::memory_order_relaxed))
        return true;
    const uint32_t code = colour != 0 ? (uint32_t) colour : (uint32_t) kind;
    bool stored = true;
    for (int i = 0; i < count && stored;)
    {
        const int room = segmentRoom (code, track, axisMask);
        int taken = room > 0 ? appendSegments (line, positions + i, std::min (room, count - i), kind, code) : 0;
        if (taken == 0)
        {
            stored = addPoint (line, positions[i], kind, track, axisMask, colour);
            taken = 1;
        }
        i += taken;
    }
    publish();
    return stored;
}

inline int GCode_Vertices::segmentRoom (uint32_t code, int track, const uint8_t* axisMask) const noexcept
{
    // The conditions of Point's short way; inside the group and the block they
    // hold for every point of the batch, since a stored segment changes none.
    const size_t index = vertices.Size();
    if (! plainView || code != lastColour || lastKind == 0 || vertices.NeedsBlock() || index % 64 == 0)
        return 0;
    if (track > 0 && axisMask != nullptr && pendingAxes != 0 && anyPending (axisMask))
        return 0;
    const size_t inGroup = 64 - index % 64, inBlock = (size_t) blockSize - index % (size_t) blockSize;
    return (int) std::min (inGroup, inBlock);
}

inline int GCode_Vertices::appendSegments (int line, const POSITION* views, int count, int kind, uint32_t code)
{
    const double* previous = lastView.Data();
    double length = pathLength;
    int n = 0;
    for (; n < count; ++n)
    {
        const double* p = views[n].Data();
        const double sum = squaredDistance (p, previous);
        if (! std::isfinite (sum))
            break; // the general way takes this point
        length += rootOfSquares (sum);
        writeVertex (*vertices.AppendInBlock(), p, code, line, length, false);
        previous = p;
    }
    if (n > 0)
    {
        noteLine (line);
        becomeLast (line, views[n - 1], kind, code, length);
    }
    return n;
}

bool GCode_Vertices::addPoint (int line, const POSITION& position, int kind, int track, const uint8_t* axisMask,
                               int32_t colour)
{
    const uint32_t code = colour != 0 ? (uint32_t) colour : (uint32_t) kind;

    // While the view turns with a rotary axis, a long rotary move would be a
    // straight chord: it is drawn in steps of at most 15 degrees.
    int steps = 1;
    if (run.rotationInterpolation && lastKind != 0 && run.AnyRotation())
    {
        bool turns = false;
        for (int a = 0; a < 3 && ! turns; ++a)
            turns = run.rotation[a] && std::abs (position[3 + a] - lastRaw[3 + a]) > rotaryStep;
        if (turns)
        {
            double m = 0.0;
            for (int a = 3; a < 6; ++a)
            {
                const double d = std::abs (position[a] - lastRaw[a]);
                if (std::isfinite (d))
                    m = std::max (m, d);
            }
            // Bounded: an absurd rotary value must not become millions of steps.
            steps = (int) std::min (std::ceil (m / rotaryStep), 100000.0);
        }
    }

    if (steps >= 2)
    {
        const POSITION from (lastRaw);
        const POSITION delta = position - from;
        for (int i = 1; i < steps; ++i)
            if (! appendViewPoint (line, RotateForView (from + ((double) i / steps) * delta, run), kind, track, axisMask, code))
                return false;
    }
    // Without a view rotation the reported position is the view position,
    // and the raw one is never needed.
    if (! run.AnyRotation())
        return appendViewPoint (line, position, kind, track, axisMask, code);
    lastRaw = position;
    return appendViewPoint (line, RotateForView (position, run), kind, track, axisMask, code);
}

ToolpathVertex* GCode_Vertices::newVertex (const POSITION& view, uint32_t code, int line, double length, bool start)
{
    const size_t index = vertices.Size();
    const bool groupStart = index % 64 == 0;
    if (groupStart || index % (size_t) blockSize == 0)
    {
        if (index >= (size_t) INT32_MAX - 1 || ! reserveNext())
            return nullptr;
        if (groupStart)
        {
            // Both arrays have room (reserveNext): these appends cannot fail.
            startBits.Append();
            *groupLength.Append() = length;
        }
    }
    ToolpathVertex* v = vertices.Append();
    fillVertex (*v, view, code, line, length, groupStart);
    if (start)
        __atomic_fetch_or (&startBits[index / 64], (uint64_t) 1 << (index % 64), __ATOMIC_RELAXED);
    return v;
}

inline void GCode_Vertices::fillVertex (ToolpathVertex& v, const POSITION& view, uint32_t code, int line, double length,
                                 bool groupStart) noexcept
{
    writeVertex (v, view.Data(), code, line, length, groupStart);
    noteLine (line);
}

inline void GCode_Vertices::writeVertex (ToolpathVertex& v, const double* view, uint32_t code, int line,
                                         double length, bool groupStart) noexcept
{
    float* axes = v.Axes();
    for (int i = 0; i < POSITION::numAxes; ++i)
        axes[i] = (float) (view[i] + run.origin[i]);
    v.colour = code;
    v.line = line;
    v.length = groupStart ? 0.0f : (float) (length - lastVertexLength);
    lastVertexLength = length;
}

inline void GCode_Vertices::noteLine (int line) noexcept
{
    if (line < lastVertexLine)
        linesAscend.store (false, std::memory_order_relaxed);
    lastVertexLine = line;
    if (line >= indexLines)
    {
        indexLines = line + 1;
        publishedLines.store (indexLines, std::memory_order_relaxed);
    }
}

inline void GCode_Vertices::becomeLast (int line, const POSITION& view, int kind, uint32_t code, double length) noexcept
{
    lastLine = line;
    lastView = view;
    lastKind = kind;
    lastColour = code;
    pathLength = length;
}

inline void GCode_Vertices::endPoint (int line, const POSITION& view, int kind, uint32_t code, double length, int track,
                               const uint8_t* axisMask)
{
    becomeLast (line, view, kind, code, length);
    if (track > 0 && axisMask != nullptr && pendingAxes != 0 && anyPending (axisMask))
        noteProgrammedAxes (view, axisMask);
}

bool GCode_Vertices::appendViewPoint (int line, const POSITION& view, int kind, int track, const uint8_t* axisMask,
                                      uint32_t code)
{
    const size_t slot = vertices.Size() % (size_t) blockSize;
    bool startVertex;
    double length = pathLength;
    if (lastKind == 0)
    {
        // The first point: a line starts at its end; an arc starts where the tool is.
        startVertex = kind == kindArc;
    }
    else
    {
        length += distance (lastView, view);
        startVertex = code != lastColour || slot == 0;
    }

    if (startVertex)
    {
        // A start vertex in the last slot of a block would leave its segment
        // without an end in that block: a filler takes the slot.
        if (slot == (size_t) blockSize - 1 && newVertex (lastView, lastColour, lastLine, pathLength, false) == nullptr)
            return false;
        if (newVertex (lastView, code, line, pathLength, true) == nullptr)
            return false;
    }

    if (newVertex (view, code, line, length, false) == nullptr)
        return false;
    endPoint (line, view, kind, code, length, track, axisMask);
    return true;
}

void GCode_Vertices::noteProgrammedAxes (const POSITION& view, const uint8_t* axisMask)
{
    // Only the axes not seen yet are looked at: after the first moves that is none or few.
    for (unsigned bits = pendingAxes; bits != 0; bits &= bits - 1)
    {
        const int j = __builtin_ctz (bits);
        if (j >= POSITION::numAxes)
            break;
        if (axisMask[j] == 0)
            continue;
        if (! std::isfinite (firstProgrammed[j]))
            firstProgrammed[j] = view[j];
        if (firstIndex[j] == 0)
            firstIndex[j] = vertices.Size();
        if (std::isfinite (firstProgrammed[j]))
            pendingAxes &= ~(1u << j);
    }
    pendingBytes = 0;
    for (int j = 0; j < 8; ++j)
        if ((pendingAxes >> j) & 1u)
            pendingBytes |= (uint64_t) 0xff << (8 * j);
}

inline bool GCode_Vertices::anyPending (const uint8_t* axisMask) const noexcept
{
    uint64_t first8 = 0;
    std::memcpy (&first8, axisMask, 8);
    return (first8 & pendingBytes) != 0 || (axisMask[8] != 0 && (pendingAxes & 0x100u) != 0);
}

//==============================================================================
void GCode_Vertices::finishRun()
{
    indexLines = std::max (indexLines, lineCount);
    publishedLines.store (indexLines);
    if (! linesAscend.load())
        buildRuns();
    backFill();
    makeColours();
}

void GCode_Vertices::buildRuns()
{
    // Loops and jumps revisit earlier lines: every run of one line's vertices
    // is listed once, in line order, so that a line's ranges are found by
    // bisection.
    runs.clear();
    try
    {
        size_t begin = 0;
        const size_t n = vertices.Size();
        for (size_t i = 1; i <= n; ++i)
        {
            if (i < n && vertices[i].line == vertices[begin].line)
                continue;
            if (vertices[begin].line >= 0)
                runs.push_back (rangeOf (begin, i));
            begin = i;
        }
        runs.shrink_to_fit();
    }
    catch (const std::bad_alloc&)
    {
        runs.clear(); // without memory for the table no line is highlighted
        runs.shrink_to_fit();
        return;
    }
    std::stable_sort (runs.begin(), runs.end(), [this] (uint64_t a, uint64_t b) {
        return vertices[LineRange::First (a)].line < vertices[LineRange::First (b)].line;
    });
}

void GCode_Vertices::backFill()
{
    // Axes that the program sets only later start at their first programmed
    // value instead of drawing a line from the start position.
    size_t until = 0;
    for (int j = 0; j < POSITION::numAxes; ++j)
        if (std::isfinite (firstProgrammed[j]))
            until = std::max (until, firstIndex[j]);
    until = std::min (until, vertices.Size());
    for (size_t i = 0; i < until; ++i)
    {
        float* axes = vertices[i].Axes();
        for (int j = 0; j < POSITION::numAxes; ++j)
            if (firstIndex[j] > i && std::isfinite (firstProgrammed[j]))
                axes[j] = (float) (firstProgrammed[j] + run.origin[j]);
    }
}

void GCode_Vertices::makeColours()
{
    double zMin = 0.0, zMax = 0.0;
    const bool haveDepth = depthRange && depthRange (zMin, zMax) && std::isfinite (zMin) && std::isfinite (zMax);
    const double range = haveDepth ? zMax - zMin : 0.0;
    const int traverseAlpha = clampByte (run.alphaTraverse * 255.0);
    // The colour of each kind without its alpha (the shade), in the byte order R, G, B, A.
    uint32_t kinds[7] {};
    kinds[kindRapid] = run.colourTraverse;
    kinds[kindFeed] = run.colourLine;
    kinds[kindArc] = run.colourArc;
    kinds[kindSpindleSync] = run.colourSync;
    kinds[kindProbeArrow] = run.colourProbe;
    for (uint32_t& k : kinds)
        k = toByteOrder (k, 0);
    const double scale = range > 0.0 ? (1.0 - run.alpha) / range * 255.0 : 0.0;
    const double base = run.alpha * 255.0;
    const double zOrigin = run.origin[2];

    const size_t n = vertices.Size();
    for (size_t b = 0; b * (size_t) blockSize < n; ++b)
    {
        ToolpathVertex* block = vertices.GetBlock (b);
        const size_t used = vertices.GetUsed (b, n);
        for (size_t i = 0; i < used; ++i)
        {
            ToolpathVertex& v = block[i];
            int shade = 255;
            if (range > 0.0)
            {
                // The depth range is in machine coordinates: the scene origin of Z comes off first.
                const double z = std::clamp ((double) v.Z - zOrigin, zMin, zMax);
                shade = clampByte (base + (z - zMin) * scale);
            }
            const uint32_t code = v.colour;
            if (code >= firstExplicitColour)
                v.colour = toByteOrder (code, shade);
            else if (code == (uint32_t) kindRapid)
                v.colour = kinds[kindRapid] | ((uint32_t) traverseAlpha << 24);
            else if (code >= (uint32_t) kindFeed && code <= (uint32_t) kindProbeArrow)
                v.colour = kinds[code] | ((uint32_t) shade << 24);
            else
                v.colour = 0xffffffffu;
        }
    }
}

//==============================================================================
const ToolpathVertex* GCode_Vertices::GetBlock (int block, int& used) const noexcept
{
    used = 0;
    const size_t n = visible();
    if (block < 0 || (size_t) block * (size_t) blockSize >= n)
        return nullptr;
    used = (int) vertices.GetUsed ((size_t) block, n);
    return vertices.GetBlock ((size_t) block);
}

const ToolpathVertex* GCode_Vertices::GetVertex (int index) const noexcept
{
    if (index < 0 || (size_t) index >= visible())
        return nullptr;
    return &vertices[(size_t) index];
}

double GCode_Vertices::GetVertexLength (int index) const noexcept
{
    if (index < 0 || (size_t) index >= visible())
        return -1.0;
    return lengthAt ((size_t) index);
}

uint64_t GCode_Vertices::rangeOf (size_t begin, size_t end) const noexcept
{
    if (end - begin >= 2 && isStartVertex (begin))
        ++begin;
    return LineRange::Make ((uint32_t) begin, (uint32_t) (end - begin));
}

bool GCode_Vertices::findLineVertices (int line, size_t n, size_t& begin, size_t& end) const noexcept
{
    size_t lo = 0, hi = n;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (vertices[mid].line < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    begin = lo;
    hi = n;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (vertices[mid].line <= line)
            lo = mid + 1;
        else
            hi = mid;
    }
    end = lo;
    return end > begin;
}

bool GCode_Vertices::findRuns (int line, size_t& index, size_t& count) const noexcept
{
    auto lineOf = [this] (size_t i) { return vertices[LineRange::First (runs[i])].line; };
    size_t lo = 0, hi = runs.size();
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (lineOf (mid) < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t end = lo;
    while (end < runs.size() && lineOf (end) == line)
        ++end;
    index = lo;
    count = end - lo;
    return count > 0;
}

int GCode_Vertices::GetLineRange (int line, int k, int& first, int& count) const noexcept
{
    return lineRange (line, k, visible(), first, count);
}

int GCode_Vertices::lineRange (int line, int k, size_t visibleCount, int& first, int& count) const noexcept
{
    first = count = 0;
    if (line < 0 || line >= publishedLines.load() || visibleCount == 0)
        return 0;
    uint64_t range = 0;
    int n = 0;
    if (linesAscend.load() || runs.empty())
    {
        // While a load runs, a line's vertices that came back show only once its End has listed the runs.
        size_t begin = 0, end = 0;
        if (! findLineVertices (line, visibleCount, begin, end))
            return 0;
        n = 1;
        range = rangeOf (begin, end);
    }
    else
    {
        size_t index = 0, found = 0;
        if (! findRuns (line, index, found))
            return 0;
        n = (int) found;
        if (k >= 0 && k < n)
            range = runs[index + (size_t) k];
    }
    if (k >= 0 && k < n)
    {
        first = (int) LineRange::First (range);
        count = (int) LineRange::Count (range);
    }
    return n;
}

size_t GCode_Vertices::GetAllocatedBytes() const noexcept
{
    Corvantix::SpinReadLock guard (lock);
    return vertices.GetAllocatedBytes() + startBits.GetAllocatedBytes() + groupLength.GetAllocatedBytes()
           + runs.capacity() * sizeof (uint64_t);
}

double GCode_Vertices::GetPathLength() const
{
    return discarded.load() ? 0.0 : publishedLength.load();
}

//==============================================================================
void GCode_Vertices::copyVertexPosition (size_t i, POSITION& out) const noexcept
{
    const float* axes = vertices[i].Axes();
    for (int j = 0; j < POSITION::numAxes; ++j)
        out[j] = axes[j];
}

double GCode_Vertices::lengthAt (size_t i) const noexcept
{
    const size_t group = i / 64;
    double length = groupLength[group];
    for (size_t j = group * 64 + 1; j <= i; ++j)
        length += vertices[j].length;
    return length;
}

size_t GCode_Vertices::findVertexAfterLength (double x, size_t n) const noexcept
{
    // Lengths never decrease along the list: the groups of 64 are bisected
    // for the first that starts above x, and the group before it is walked.
    if (x <= groupLength[0])
        return 0;
    size_t lo = 0, hi = (n + 63) / 64;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (groupLength[mid] > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    const size_t group = lo - 1; // starts at or below x
    const size_t begin = group * 64, end = std::min (begin + 64, n);
    double length = groupLength[group];
    for (size_t j = begin + 1; j < end; ++j)
    {
        length += vertices[j].length;
        if (length > x)
            return j;
    }
    return end < n ? end : n - 1;
}

int GCode_Vertices::GetPositionAt (POSITION& position, int& line, double fraction) const
{
    Corvantix::SpinReadLock guard (lock);
    position.SetUndefined();
    line = -1;
    const size_t n = visible();
    const double total = publishedLength.load();
    const int lines = publishedLines.load();
    if (! (total > 0.0) || lines == 0 || n == 0)
        return 0;

    const double target = total * fraction;
    const size_t i = findVertexAfterLength (target, n);
    const size_t last = n - 1;
    if (i == last && target - 0.001 > lengthAt (last))
    {
        line = (int) ((double) lines * fraction);
        return 1;
    }

    line = vertices[i].line;
    copyVertexPosition (i, position);
    if (i > 0)
    {
        // Between the vertex before and this one, by the lengths.
        const double from = lengthAt (i - 1), to = lengthAt (i);
        if (target < to && to > from)
        {
            const double t = std::clamp ((target - from) / (to - from), 0.0, 1.0);
            const float* a = vertices[i - 1].Axes();
            const float* b = vertices[i].Axes();
            for (int j = 0; j < POSITION::numAxes; ++j)
                position[j] = (double) a[j] + t * ((double) b[j] - (double) a[j]);
        }
    }
    return 1;
}

int GCode_Vertices::GetLineEnd (int line, POSITION& position, double& length) const
{
    Corvantix::SpinReadLock guard (lock);
    position.SetUndefined();
    length = -1.0;
    const size_t n = visible();
    const double total = publishedLength.load();
    const int lines = publishedLines.load();
    if (line < 0 || ! (total > 0.0) || lines == 0 || n == 0)
        return 0;

    if (linesAscend.load() || runs.empty())
    {
        // The last vertex whose line is at most this line ends the nearest drawn line.
        size_t begin = 0, end = 0;
        findLineVertices (line, n, begin, end);
        if (end > 0 && vertices[end - 1].line >= 0 && vertices[end - 1].line >= line - lineEndLookBack)
        {
            copyVertexPosition (end - 1, position);
            length = lengthAt (end - 1);
            return 1;
        }
        // Nothing within the look-back: past line 0 nothing is known, else an estimate.
        if (line >= lineEndLookBack)
            length = (double) (line + 1) / (double) lines * total;
        return 0;
    }

    for (int back = 0; back <= lineEndLookBack; ++back)
    {
        const int l = line - back;
        if (l < 0)
            return 0;
        int first = 0, count = 0;
        const int ranges = lineRange (l, 0, n, first, count);
        if (ranges == 0)
            continue;
        lineRange (l, ranges - 1, n, first, count);
        const size_t v = (size_t) first + (size_t) count - 1;
        if (count == 0 || v >= n)
            return 0;
        copyVertexPosition (v, position);
        length = lengthAt (v);
        return 1;
    }
    length = (double) (line + 1) / (double) lines * total;
    return 0;
}
