#pragma once

#include "core/Position.h"
#include "core/SpinRWLock.h"
#include "interpreter/run/InterpreterPosCls.h"
#include "toolpath/FixedBlockArray.h"
#include "toolpath/ToolpathVertex.h"
#include "toolpath/ToolpathViewSettings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/** The toolpath of the loaded program: the position sink that a program
    load fills on its worker thread, and what the 3D view draws and the
    program listing and the simulation slider look up.

    Every reported point becomes a single-precision vertex in view
    coordinates (ToolpathVertex). Vertices live in fixed blocks of 65,535
    that are allocated whole and never moved, and each block is one
    independent line strip: the 3D view draws a block with one call. A new
    block, and a change of colour, starts its strip with a copy of the
    previous end vertex. For every program line the store keeps the ranges
    of vertices it produced (LineRange), and for every vertex the path
    length from the start of the run (double precision per block, see
    ToolpathVertex). When the run ends, the kinds of the segments become
    display colours with depth shading.

    A load is Reset, Start, Point..., End, all on the loader's thread; Reset
    empties the store, so a load never appends to the previous program. The
    message thread calls Clear before loads and closes and does the lookups;
    the 3D view's thread uploads the blocks once ready is set.

    One SpinRWLock guards the store. Reset, Start, End and Clear hold it for
    writing, and so does a point whenever the tables of blocks grow; the
    lookups hold it for reading over their whole search, the renderer for
    writing around its upload. Between those, a point is written into slots
    beyond the published count and then published with one release store,
    so a reader sees whole vertices only and the loader pays no lock per
    point.

    The intake is bound by memory more than by arithmetic: a point that
    continues the strip (same colour, room in its block and its group of 64,
    no view rotation) is one distance, nine conversions and one vertex
    written, and the blocks lie on huge pages, so a million points do not
    cost a page fault every 85 vertices (see HugePageMemory). A Clear while a load runs discards that load's toolpath: the store
    reads as empty at once and the load's End leaves it empty. The block and
    range accessors do not lock: their callers hold the lock (GetLock). */
class GCode_Vertices : public Interpreter::InterpreterPosCls
{
public:
    static constexpr int blockSize = 65535;
    /** Two blocks of 65,535 vertices fill three 2 MB pages but for 96 bytes:
        allocated in pairs, the vertices lie on huge pages only. */
    using VertexArray = FixedBlockArray<ToolpathVertex, (size_t) blockSize, 2>;

    /** The depth range of the shading (Z of the program's lowest and highest
        point, machine coordinates); false when there is none. End calls it on
        the loader's thread, after the load has recorded its extents. */
    using DepthRange = std::function<bool (double& zMin, double& zMax)>;

    GCode_Vertices();
    ~GCode_Vertices() override;

    GCode_Vertices (const GCode_Vertices&) = delete;
    GCode_Vertices& operator= (const GCode_Vertices&) = delete;

    /** The look of the next load (taken at Reset). */
    void SetViewSettings (const ToolpathViewSettings& settings);
    /** Set before loads start; not while one runs. */
    void SetDepthRange (DepthRange range) { depthRange = std::move (range); }

    //==============================================================================
    // Interpreter::InterpreterPosCls: the load's calls, on its thread.
    void Reset() override;
    void Start (int lineCount, const POSITION* startPosition) override;
    /** 0 or -1: the run succeeded and its colours are made; any other result empties the store. */
    void End (int result) override;
    /** One point (track > 0: the masked axes were programmed by the block);
        false when a vertex block cannot be allocated (the point is dropped). */
    bool Point (int line, const POSITION& position, int kind, int track,
                const uint8_t* axisMask, int32_t colour) override;
    /** Point for each of count points, in one pass: the points that continue
        the strip are written together and the bookkeeping that is the same for
        every one of them is done once. */
    bool Points (int line, const POSITION* positions, int count, int kind, int track, const uint8_t* axisMask,
                 int32_t colour) override;
    /** Never takes an arc whole: the interpreter sends its points. */
    bool Arc (int line, const POSITION& start, const POSITION& end, double sweep, double radius, double tolerance,
              const double* centre, const double* axial, const double* normal, int segment, const uint8_t* axisFlags,
              int32_t colour, bool& handled) override;

    /** Empties the store (message thread, before a load, a close or a redraw). */
    void Clear();

    //==============================================================================
    // Lookups; each takes the read lock.

    /** The point at a fraction (0 to 1) of the path and the line that drew it:
        1 when found (the position may stay undefined beyond the last vertex,
        with an estimated line), 0 with an undefined position and line -1. */
    int GetPositionAt (POSITION& position, int& line, double fraction) const;
    /** Where the tool is at the end of a line, and the path length there; a
        line that drew nothing takes the nearest earlier line within 50 lines.
        0 with an undefined position when not found (the length may then hold
        an estimate, else -1). */
    int GetLineEnd (int line, POSITION& position, double& length) const;
    /** Path length of the run so far (mm over all nine axes). */
    double GetPathLength() const;

    //==============================================================================
    // Under the caller's lock.

    Corvantix::SpinRWLock& GetLock() const noexcept { return lock; }
    /** New vertices are complete and wait for the renderer. */
    bool IsReady() const noexcept { return ready.load(); }
    /** The store was emptied; the renderer drops its buffers. */
    bool IsCleared() const noexcept { return cleared.load(); }
    /** The renderer took the vertices (or dropped its buffers). */
    void ResetFlags() noexcept { ready.store (false); cleared.store (false); }

    /** Blocks that hold published vertices. */
    int GetBlockCount() const noexcept { return (int) ((visible() + (size_t) blockSize - 1) / (size_t) blockSize); }
    /** Block b's first vertex and the number used in it; null outside. */
    const ToolpathVertex* GetBlock (int block, int& used) const noexcept;
    int GetVertexCount() const noexcept { return (int) visible(); }
    int GetLastBlockCount() const noexcept { return (int) (visible() % (size_t) blockSize); }
    const ToolpathVertex* GetVertex (int index) const noexcept;
    /** The whole path length at a vertex (double precision); -1 outside. */
    double GetVertexLength (int index) const noexcept;

    /** Entries of the line index: the program's line count, or more when a
        point carried a later line. */
    int GetLineCount() const noexcept { return discarded.load() ? 0 : publishedLines.load(); }
    /** Number of ranges of a line (0 outside the index); first and count of
        range k, or 0 and 0 when there is no range k. A line's vertices that
        follow each other form one range: the segments from its first end
        vertex on (a start vertex that opens the line stays outside, so the
        line's path begins at vertex first - 1). */
    int GetLineRange (int line, int k, int& first, int& count) const noexcept;

    /** Bytes the store holds (vertex blocks, range blocks and their tables). */
    size_t GetAllocatedBytes() const noexcept;

    /** A position turned by the rotary axes as the view settings ask. */
    static POSITION RotateForView (const POSITION& p, const ToolpathViewSettings& settings);

private:
    /** One bit per vertex: set for the start vertex of a strip (a copy of
        the previous end vertex). */
    using BitArray = FixedBlockArray<uint64_t, 4096>;

    void clearLocked() noexcept;
    bool addPoint (int line, const POSITION& position, int kind, int track, const uint8_t* axisMask, int32_t colour);
    /** addPoint, then the point is published: the general way of Point, out of line. */
    bool addPublishedPoint (int line, const POSITION& position, int kind, int track, const uint8_t* axisMask,
                            int32_t colour);
    bool appendViewPoint (int line, const POSITION& view, int kind, int track, const uint8_t* axisMask, uint32_t code);
    /** The end vertex of a segment that continues the strip inside its block
        and its group of 64; false (nothing stored) when the general way must
        take the point (also the first value of an axis, see endPoint). */
    bool appendSegment (int line, const POSITION& view, int kind, int track, const uint8_t* axisMask, uint32_t code);
    /** How many of the next points may take the short way of appendSegment
        (until the end of the group of 64 or of the block), 0 when the next
        one may not. */
    int segmentRoom (uint32_t code, int track, const uint8_t* axisMask) const noexcept;
    /** appendSegment for up to count points that have room (segmentRoom): the
        number stored, which stops before a point with an axis without a value. */
    int appendSegments (int line, const POSITION* views, int count, int kind, uint32_t code);
    /** Writes a vertex (a vertex that opens a group of 64 keeps no length of
        its own) and notes its line: the order of lines, the index's size. */
    void fillVertex (ToolpathVertex& v, const POSITION& view, uint32_t code, int line, double length,
                     bool groupStart) noexcept;
    /** fillVertex without noting the line. */
    void writeVertex (ToolpathVertex& v, const double* view, uint32_t code, int line, double length,
                      bool groupStart) noexcept;
    void noteLine (int line) noexcept;
    /** The point's end vertex is stored: it becomes the last point. */
    void becomeLast (int line, const POSITION& view, int kind, uint32_t code, double length) noexcept;
    /** becomeLast, and the first programmed values of the axes its block gives are noted. */
    void endPoint (int line, const POSITION& view, int kind, uint32_t code, double length, int track,
                   const uint8_t* axisMask);
    ToolpathVertex* newVertex (const POSITION& view, uint32_t code, int line, double length, bool start);
    void noteProgrammedAxes (const POSITION& view, const uint8_t* axisMask);
    bool anyPending (const uint8_t* axisMask) const noexcept;
    void finishRun();
    void backFill();
    void makeColours();
    void buildRuns();
    /** The vertices of a line in a toolpath whose lines never go back: [begin, end). */
    bool findLineVertices (int line, size_t n, size_t& begin, size_t& end) const noexcept;
    /** A run of a line's vertices as a range: without a start vertex that opens it. */
    uint64_t rangeOf (size_t begin, size_t end) const noexcept;
    bool isStartVertex (size_t i) const noexcept
    {
        return (__atomic_load_n (&startBits[i / 64], __ATOMIC_RELAXED) >> (i % 64)) & 1u;
    }
    /** What readers may read: the published vertices, none after a discard. */
    size_t visible() const noexcept { return discarded.load() ? 0 : published.load (std::memory_order_acquire); }
    void publish() noexcept;
    /** Makes room in the three arrays for the next vertex (the tables grow under the lock). */
    bool reserveNext();
    /** Where a line's ranges lie in the run table (toolpath whose lines go back). */
    bool findRuns (int line, size_t& index, size_t& count) const noexcept;
    /** The first vertex whose length is above x (the last one when none). */
    size_t findVertexAfterLength (double x, size_t n) const noexcept;
    int lineRange (int line, int k, size_t n, int& first, int& count) const noexcept;
    double lengthAt (size_t i) const noexcept;
    void copyVertexPosition (size_t i, POSITION& out) const noexcept;

    std::atomic<bool> ready { false };
    std::atomic<bool> cleared { false };
    mutable Corvantix::SpinRWLock lock;

    // What readers see of a load in progress.
    std::atomic<size_t> published { 0 };
    std::atomic<double> publishedLength { 0.0 };
    std::atomic<int> publishedLines { 0 };
    /** A Clear came while a load ran: the store reads as empty, the load's points are dropped. */
    std::atomic<bool> discarded { false };
    /** Between Reset and End (under the lock). */
    bool loading = false;

    VertexArray vertices;
    /** The whole path length at every 64th vertex (double precision); a
        vertex keeps the length of its own segment, so a length is exact to
        the segment's own scale however long the program is. */
    FixedBlockArray<double, 8192> groupLength;
    double lastVertexLength = 0.0;
    BitArray startBits;
    /** No vertex has a smaller line than the one before it: a line's
        vertices follow each other and are found by bisection. */
    std::atomic<bool> linesAscend { true };
    /** Otherwise: every run of one line's vertices as a range, in line order (made by End). */
    std::vector<uint64_t> runs;

    int lineCount = 0;
    int indexLines = 0;
    int lastLine = -1;
    POSITION lastRaw;
    POSITION lastView;
    int lastKind = 0;
    uint32_t lastColour = 0;
    double pathLength = 0.0;
    POSITION firstProgrammed = POSITION::Undefined();
    size_t firstIndex[9] {};
    static constexpr unsigned allAxes = 0x1ffu;
    /** Axes whose first programmed value is not known yet (bit j: axis j). */
    unsigned pendingAxes = allAxes;
    /** The same for the first eight axes as bytes, to test a mask at once. */
    uint64_t pendingBytes = ~(uint64_t) 0;
    int lastVertexLine = -1;

    ToolpathViewSettings nextSettings;
    ToolpathViewSettings run;
    /** The run's view does not rotate: a reported position is its view position. */
    bool plainView = true;
    DepthRange depthRange;
};
