// Shapes: the G-code text of the vector imports, line by line and word by word.

#include "import/writer/Shapes.h"

#include "core/SegmentGeometry.h"
#include "core/Vertex.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double moveEpsilon = 1e-9;    ///< an axis changed by more than this is written
constexpr double heightEpsilon = 1e-5;  ///< heights within this are the same height
constexpr double arcOffsetEpsilon = 1e-13;

bool isDefined (double v) noexcept { return Corvantix::GeomValue::IsDefined (v); }

/** Degrees brought into [-180, 180). */
double wrapDegrees (double d) noexcept
{
    // fmod keeps the sign of its argument, hence the correction below. 270 gives 450, then 90,
    // then -90; -200 gives -20, then 340, then 160. Exactly 180 comes out as -180.
    d = std::fmod (d + 180.0, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d - 180.0;
}

double roundHundredths (double v) noexcept { return std::round (v * 100.0) / 100.0; }

/** The segment has an extent in the XY plane (a knife has a direction to turn to). */
bool hasLength (const Corvantix::Vertex& from, const Corvantix::Vertex& to) noexcept
{
    // Only X and Y count, so a purely vertical segment gives the knife no direction.
    return std::fabs (to.end[0] - from.end[0]) > moveEpsilon || std::fabs (to.end[1] - from.end[1]) > moveEpsilon;
}
}

//==============================================================================
// Moves.

void Shapes::WriteMove (bool rapid, const POSITION& p)
{
    // Takes a position already in program units. The words are chosen before anything is written,
    // so a move that changes nothing produces no line at all.
    const Options& o = options;
    bool chosen[POSITION::numAxes] = {};
    bool any = false;
    for (int axis = 0; axis < POSITION::numAxes; ++axis)
    {
        const double v = p[axis];
        // An axis the target leaves undefined gets no word: a letter without
        // its number would not be a move.
        if (! isDefined (v))
            continue;
        const double last = lastPosition[axis];
        // An axis whose last position is unknown counts as changed, so its first value is written.
        const bool changed = ! isDefined (last) || std::fabs (v - last) > moveEpsilon;
        bool write = false;
        // X, Y, U and V are repeated after a layer start even when unchanged. Z and W are written
        // here in 3D mode alone; in 2D the height belongs to the plunge and retract, which use
        // writeZMove.
        if (axis <= 1)
            write = o.AxesXYZ && (changed || forceXY);
        else if (axis == 2)
            write = o.AxesXYZ && changed && o.Mode == 1;
        else if (axis <= 5)
            write = o.AxesABC && changed;
        else if (axis <= 7)
            write = o.AxesUVW && (changed || forceXY);
        else
            write = o.AxesUVW && changed && o.Mode == 1;
        chosen[axis] = write;
        any = any || write;
    }

    if (! any)
    {
        // No line also means no F word; lastFeed is left alone, so a changed feed goes out with
        // the next feed move that has an axis word.
        forceXY = false;
        return;
    }

    text (rapid ? "G00" : "G01");
    static constexpr char letters[] = "XYZABCUVW";
    for (int axis = 0; axis < POSITION::numAxes; ++axis)
    {
        if (! chosen[axis])
            continue;
        text (" ");
        PrintAxisLetter (letters[axis]);
        PrintNumber (p[axis]);
        // Only a written axis updates the modal position. Steps too small to write therefore add
        // up against the last written value: two steps of 6e-10 differ by 1.2e-9 and are then
        // written.
        lastPosition[axis] = p[axis];
    }
    if (! rapid)
    {
        const double feed = ToOutputLength (o.FeedSpeed);
        // A rapid carries no F and leaves lastFeed as it is, so cutting can resume after it
        // without repeating the feed.
        if (feed != lastFeed)
        {
            text (" F");
            PrintNumber (feed);
            lastFeed = feed;
        }
    }
    EndLine();
    forceXY = false;
}

void Shapes::WriteArc (bool counterClockwise, const POSITION& end, double i, double j, double knifeEndAngle)
{
    const Options& o = options;
    // X and Y go out even when they equal the last position, because a full circle ends where it
    // starts.
    text (counterClockwise ? "G03" : "G02");
    text (" ");
    PrintAxisLetter ('X');
    PrintNumber (end[0]);
    text (" ");
    PrintAxisLetter ('Y');
    PrintNumber (end[1]);
    lastPosition[0] = end[0];
    lastPosition[1] = end[1];

    // Z is added in 3D mode when the height changes, which makes the arc a helix.
    if (o.Mode == 1 && isDefined (end[2]) && (! isDefined (currentZ()) || std::fabs (end[2] - currentZ()) > moveEpsilon))
    {
        text (" ");
        PrintAxisLetter ('Z');
        PrintNumber (end[2]);
        lastPosition[2] = end[2];
    }
    // A zero offset is left out of the line. writePolyline calls this only when the centre is not
    // on the start point, so the two are not both zero there.
    if (i != 0.0 && isDefined (i))
    {
        text (" ");
        PrintAxisLetter ('I');
        PrintNumber (i);
    }
    if (j != 0.0 && isDefined (j))
    {
        text (" ");
        PrintAxisLetter ('J');
        PrintNumber (j);
    }
    // The C word shares the arc's line, so the knife turns while the arc is cut instead of being
    // lifted and turned afterwards.
    if (o.TangKnifeEnabled && o.Mode == 0 && isDefined (knifeEndAngle))
    {
        text (" C");
        PrintNumber (roundHundredths (knifeWordAngle (knifeEndAngle, counterClockwise)));
    }
    const double feed = ToOutputLength (o.FeedSpeed);
    if (feed != lastFeed)
    {
        text (" F");
        PrintNumber (feed);
        lastFeed = feed;
    }
    EndLine();
}

double Shapes::knifeWordAngle (double endTangent, bool counterClockwise)
{
    // With no angle known yet, the knife is taken to stand at 0.
    if (! isDefined (lastC))
        lastC = 0.0;
    // Starts from the shortest turn, then adds or takes whole circles until it agrees with the
    // arc's sense. Counterclockwise from 350 to a tangent of 10 gives d = 20 and C 370; clockwise
    // from 0 to 90 gives 90, then -270. The result is not brought back into one circle, as C
    // counts on continuously.
    const double d = wrapDegrees (endTangent * 180.0 / pi - lastC);
    double c = lastC + d;
    // The knife follows the arc's sense: it never turns back against it.
    if (counterClockwise)
        while (c < lastC)
            c += 360.0;
    else
        while (c > lastC)
            c -= 360.0;
    lastC = c;
    return c;
}

void Shapes::writeZMove (bool rapid, double z)
{
    // The line is left open so that the caller can add an F word; the caller must call EndLine.
    // The height is recorded at once, so callers compare with currentZ before calling.
    text (rapid ? "G00 " : "G01 ");
    PrintAxisLetter ('Z');
    PrintNumber (z);
    lastPosition[2] = z;
}

//==============================================================================
// Plunge and retract with their output groups.

void Shapes::writeSpindleLine()
{
    text ("M3");
    // S is written when the speed is set and differs from the last one written. lastSpeed survives
    // an M5, so a restart at the same speed is a plain M3.
    if (options.SpindleSpeed > 0.0 && options.SpindleSpeed != lastSpeed)
    {
        text (" S");
        PrintNumber (options.SpindleSpeed);
        lastSpeed = options.SpindleSpeed;
    }
    EndLine();
    spindleOn = true;
}

void Shapes::writeDwell (double seconds)
{
    // Written as a negation so that a NaN is refused as well as zero and negative times.
    if (! (seconds > 0.0))
        return;
    text ("G04 P");
    PrintNumber (seconds);
    EndLine();
}

void Shapes::writeOffGroup (const OutputGroup& g)
{
    if (g.Spindle && spindleOn)
    {
        text ("M5");
        EndLine();
        spindleOn = false;
    }
    // M9 ends both coolants, so both flags are cleared even when the group names just one.
    // Otherwise a later on group would take the other for still running and not restart it.
    if ((g.Flood && floodOn) || (g.Mist && mistOn))
    {
        text ("M9");
        EndLine();
        floodOn = mistOn = false;
    }
    // The dwell and the pause do not depend on an output having been switched; they are written
    // whenever the group sets them.
    writeDwell (g.Delay);
    if (g.Pause)
    {
        text ("M0");
        EndLine();
    }
}

void Shapes::writeOnGroup (const OutputGroup& g)
{
    // The flags keep an output that is already running from being switched on again, whether it
    // was started here or in WriteOutputsOn.
    if (g.Spindle && ! spindleOn)
        writeSpindleLine();
    if (g.Flood && ! floodOn)
    {
        text ("M8");
        EndLine();
        floodOn = true;
    }
    if (g.Mist && ! mistOn)
    {
        text ("M7");
        EndLine();
        mistOn = true;
    }
    // The dwell follows the switching, so it passes with the outputs already on.
    writeDwell (g.Delay);
    if (g.Pause)
    {
        text ("M0");
        EndLine();
    }
}

void Shapes::WritePlunge (const POSITION& point)
{
    const Options& o = options;
    // The top group acts before the descent and the bottom group after it, also when no Z line is
    // needed in between.
    writeOnGroup (o.TopOn);

    if (o.Mode == 0)
    {
        // In 2D the tool first goes at the rapid to the start height, then feeds down. With
        // heights 20, 0 and -3 and the default plunge speed this gives "G00 Z0.0" and "G01 Z-3.0
        // F100.0".
        const double start = ToOutputLength (o.StartHeight);
        if (! isDefined (currentZ()) || std::fabs (currentZ() - start) > heightEpsilon)
        {
            writeZMove (true, start);
            EndLine();
        }
    }

    // The point matters in 3D mode alone, where its Z is the depth; a 2D caller may pass an
    // undefined position. An undefined depth writes no descent, but both groups still run.
    const double depth = o.Mode == 0 ? ToOutputLength (o.CutHeight) : point[2];
    if (isDefined (depth) && (! isDefined (currentZ()) || std::fabs (currentZ() - depth) > heightEpsilon))
    {
        writeZMove (false, depth);
        const double plunge = ToOutputLength (o.PlungeSpeed);
        if (plunge != lastFeed)
        {
            text (" F");
            PrintNumber (plunge);
            // The plunge feed becomes the modal feed, so the next cutting move sees a difference
            // and writes its own F, unless the two speeds are equal.
            lastFeed = plunge;
        }
        EndLine();
    }

    writeOnGroup (o.BottomOn);
}

void Shapes::WriteRetract()
{
    const Options& o = options;
    // With no height known, as at the start of a program, the tool has not been at the bottom and
    // its off group is skipped.
    if (isDefined (currentZ()))
        writeOffGroup (o.BottomOff);

    const double safe = ToOutputLength (o.SafeHeight);
    const double start = ToOutputLength (o.StartHeight);
    const double z = currentZ();
    if (o.Mode == 0)
    {
        if (o.SafeHeightEnabled)
        {
            const bool atSafe = isDefined (z) && std::fabs (z - safe) <= heightEpsilon;
            const bool atStart = isDefined (z) && std::fabs (z - start) <= heightEpsilon;
            if (! isDefined (z))
            {
                // From an unknown height there is no cut to feed out of, so the tool goes to the
                // safe height directly.
                writeZMove (true, safe);
                EndLine();
            }
            else if (! atSafe && ! atStart)
            {
                // Out of the cut at the feed, then up at the rapid.
                writeZMove (false, start);
                const double feed = ToOutputLength (o.FeedSpeed);
                if (feed != lastFeed)
                {
                    text (" F");
                    PrintNumber (feed);
                    lastFeed = feed;
                }
                EndLine();
                // From -3 with start 0 and safe 20 the climb is a G01 to 0 and a G00 to 20. When
                // both heights are the same, the second line would not move and is left out.
                if (std::fabs (start - safe) > heightEpsilon)
                {
                    writeZMove (true, safe);
                    EndLine();
                }
            }
            else if (atStart && ! atSafe)
            {
                // At the start height the slow climb has nothing left to do; the rapid alone
                // remains.
                writeZMove (true, safe);
                EndLine();
            }
        }
    }
    else if (o.SafeHeightEnabled && (! isDefined (z) || std::fabs (z - safe) > heightEpsilon))
    {
        // The start height plays no part in 3D mode: the climb is one rapid from wherever the cut
        // ended.
        writeZMove (true, safe);
        EndLine();
    }

    // With the safe height disabled no Z is written, yet the off groups still act.
    writeOffGroup (o.TopOff);
}

//==============================================================================
// Program frame, outputs and tools.

void Shapes::WriteProgramStart()
{
    const Options& o = options;
    // The plane, unit and absolute mode come first because the coordinates and arcs after them are
    // read under these modes.
    Print (o.Plane == 1 ? "G18" : o.Plane == 2 ? "G19" : "G17");
    EndLine();
    Print (o.OutputUnits == 1 ? "G20" : "G21");
    EndLine();
    text ("G90");
    EndLine();
    // The retract is made below, so the first WriteLayerStart must not make it again.
    firstLayer = true;
    forceXY = true;
    if (o.SafeHeightEnabled)
        WriteRetract();
    // With tool changes in use, the outputs are switched on after the M06 in WriteLayerStart, so
    // that they do not run during the change.
    if (! o.UseToolChange)
        WriteOutputsOn();
}

void Shapes::WriteOutputsOn()
{
    // Outputs already on are passed over, so repeated calls write nothing more.
    if (options.UseFlood && ! floodOn)
    {
        text ("M8");
        EndLine();
        floodOn = true;
    }
    if (options.UseMist && ! mistOn)
    {
        text ("M7");
        EndLine();
        mistOn = true;
    }
    if (options.UseSpindle && ! spindleOn)
        writeSpindleLine();
}

void Shapes::WriteSpindleCoolantOff()
{
    if (spindleOn)
    {
        text ("M5");
        EndLine();
        spindleOn = false;
    }
    if (floodOn || mistOn)
    {
        text ("M9");
        EndLine();
        floodOn = mistOn = false;
    }
}

void Shapes::WriteOutputsOff()
{
    WriteSpindleCoolantOff();
    WriteOffsetOff();
}

void Shapes::WriteOffsetOff()
{
    // -1 stands for no length offset in force; G49 is written only to end one set by G43.
    if (currentOffset < 0)
        return;
    text ("G49");
    EndLine();
    currentOffset = -1;
}

//==============================================================================
// Layers.

void Shapes::WriteLayerStart (ShapeLayer* layer, int loop)
{
    const Options& o = options;
    // Retracting first puts the header's pause and the tool change at the safe height, clear of
    // the previous layer's cut.
    if (! firstLayer && o.SafeHeightEnabled)
        WriteRetract();
    firstLayer = false;

    // A null layer counts as tool 0. currentTool starts at -1, so the first layer makes a change
    // even when its tool is 0.
    const int tool = layer != nullptr ? layer->GetToolNumber() : 0;
    const bool change = o.UseToolChange && tool != currentTool;
    if (change)
    {
        // Spindle and coolant stop, and the old length offset ends, before the tool is exchanged;
        // WriteOutputsOn restarts what the options ask for afterwards.
        WriteSpindleCoolantOff();
        if (o.UseToolChangeOffset)
            WriteOffsetOff();
    }

    WriteLayerHeader (layer, loop);

    if (o.UseToolChangePause)
    {
        text ("M0");
        EndLine();
    }

    if (change)
    {
        Print ("T%d M06", tool);
        EndLine();
        currentTool = tool;
        // The offset takes the tool's own number: tool 3 gives "T3 M06" and then "G43 H3".
        if (o.UseToolChangeOffset && tool >= 0 && tool != currentOffset)
        {
            WriteOffsetOff();
            Print ("G43 H%d", tool);
            EndLine();
            currentOffset = tool;
        }
        WriteOutputsOn();
    }
    // The layer's first move then states X and Y in full, even if they match the last position
    // written before the header.
    forceXY = true;
}

void Shapes::WriteLayerHeader (ShapeLayer* layer, int loop)
{
    const Options& o = options;
    const char* unit = o.OutputUnits == 1 ? "in" : "mm";
    // Loop 0 writes no loop line; WriteDrillLayer relies on this by passing 0.
    if (loop > 0)
    {
        Print (";  Loop: %d", loop);
        EndLine();
    }
    Print (";  Layer: %s", layer != nullptr ? layer->GetName().toRawUTF8() : "");
    EndLine();

    const auto headerValue = [this, unit] (const char* caption, double value, const char* suffix)
    {
        // The value goes through PrintFixed rather than a printf format, which keeps the decimal
        // point whatever the locale. 1000 mm/min in an inch program reads ";  Feed Speed: 39.3701
        // in/min".
        Print (";  %s: ", caption);
        PrintFixed (value, 4);
        Print (" %s%s", unit, suffix);
        EndLine();
    };
    headerValue ("Feed Speed", ToOutputLength (o.FeedSpeed), "/min");
    headerValue ("Plunge Speed", ToOutputLength (o.PlungeSpeed), "/min");
    if (o.SafeHeightEnabled)
        headerValue ("Safe Height", ToOutputLength (o.SafeHeight), "");
    if (o.Mode == 0)
    {
        headerValue ("Start Height", ToOutputLength (o.StartHeight), "");
        headerValue ("Cut Height", ToOutputLength (o.CutHeight), "");
    }
    if (o.TangKnifeEnabled)
    {
        text (";  TangentialKnife: Enabled");
        EndLine();
    }
    if (layer != nullptr && layer->GetToolNumber() > 0)
    {
        Print (";  Tool Number: %d", layer->GetToolNumber());
        EndLine();
    }
    if (layer != nullptr && layer->GetToolDiameter() > 0.0)
        headerValue ("Tool Diameter", layer->GetToolDiameter(), "");
}

void Shapes::WriteLayer (const juce::String& name, int loop, bool release)
{
    ShapeLayer* layer = layers[name];
    // An unknown or empty layer leaves no trace, neither a header nor a tool change.
    if (layer == nullptr || layer->GetPolyCount() == 0)
        return;

    WriteLayerStart (layer, loop);
    // Carried from one polyline to the next, this supplies the axes that a polyline's first vertex
    // leaves undefined.
    POSITION start;   // all zero
    // The vertices of a deferred polyline are made for the writing alone, one
    // polyline's at a time into this one buffer, and it stays deferred for a
    // next pass.
    Corvantix::Poly made;
    for (int i = 0; i < layer->GetPolyCount() && ! stopped; ++i)
        if (Corvantix::Poly* poly = layer->GetPoly (i); poly != nullptr && poly->GetCount() > 0)
        {
            if (poly->IsDeferred())
            {
                // The buffer still holds the previous deferred polyline and must be emptied, or
                // its vertices would be written again in front of these.
                made.Vertices().clear();
                poly->AppendVerticesTo (made.Vertices());
                made.SetMark (poly->GetMark());
                made.SetFilled (poly->GetFilled());
                made.SetStrokeWidth (poly->GetStrokeWidth());
                writePolyline (made, start);
            }
            else
                writePolyline (*poly, start);
            // A released polyline is empty and would be skipped by a later pass, so release
            // belongs to the last pass over the layer.
            if (release)
                poly->Clear();
        }
}

void Shapes::writePolyline (const Corvantix::Poly& poly, POSITION& start)
{
    const Options& o = options;
    const bool knife = o.TangKnifeEnabled && o.Mode == 0;
    // The first vertex gives just the starting point; the segments begin with the second. The
    // caller guarantees at least one vertex.
    const Corvantix::Vertex* first = poly.GetVertex (0);

    POSITION p = OutputPosition (first->end);
    // A missing axis takes the value from the start of the previous polyline, not from its end,
    // and zero for the first one of the layer.
    p.FillUndefined (start);
    start = p;

    POSITION target (start);
    // The approach stays at the present height, and WritePlunge makes the descent. In 3D without a
    // safe height the rapid goes straight to the start point, Z included, and no plunge follows.
    if (o.SafeHeightEnabled)
        target[2] = currentZ();
    WriteRapid (target);

    if (o.SafeHeightEnabled && o.Mode == 1)
        WritePlunge (start);
    else if (o.Mode == 0)
    {
        if (knife && poly.GetCount() > 1)
        {
            for (int k = 1; k < poly.GetCount(); ++k)
            {
                const Corvantix::Vertex* v = poly.GetVertex (k);
                // Vertices that coincide with the first give no direction, so the first one at a
                // distance decides where the knife points. It is turned before the plunge, which
                // is why no lift is asked for.
                if (std::fabs (v->end[0] - first->end[0]) >= 1e-6 || std::fabs (v->end[1] - first->end[1]) >= 1e-6)
                {
                    const Corvantix::Vertex* before = poly.GetVertex (k - 1);
                    double startTangent = 0.0, endTangent = 0.0;
                    Corvantix::SegmentTangents (*before, *v, startTangent, endTangent);
                    WriteKnifeTurnAt (before, v, true, startTangent);
                    break;
                }
            }
        }
        WritePlunge (start);
    }

    const Corvantix::Vertex* previous = first;
    for (int k = 1; k < poly.GetCount(); ++k)
    {
        // Leaves without a retract, since a stopped writer hands over no more lines anyway.
        if (stopped)
            return;
        const Corvantix::Vertex* v = poly.GetVertex (k);
        const POSITION end = OutputPosition (v->end);
        // The directions of travel matter to the knife alone.
        double startTangent = 0.0, endTangent = 0.0;
        const bool moves = knife && hasLength (*previous, *v);
        if (moves)
            Corvantix::SegmentTangents (*previous, *v, startTangent, endTangent);

        bool arc = false;
        double i = 0.0, j = 0.0;
        if (v->IsArc())
        {
            const POSITION from = OutputPosition (previous->end);
            const VECTOR centre = ConvertVector (v->centre) * o.Scale;
            // Both ends of the subtraction are in program units with Scale applied. A start at
            // (10, 0) around a centre at (0, 0) gives I -10, and the zero J is not written.
            i = centre.x - from[0];
            j = centre.y - from[1];
            // A centre lying on the start point has no radius, so the segment is written as a
            // straight move to its end.
            arc = ! (std::fabs (i) < arcOffsetEpsilon && std::fabs (j) < arcOffsetEpsilon);
        }

        // At a corner the knife is lifted, turned and put back before the segment begins; on an
        // arc, the end tangent then turns it further during the cut.
        if (moves)
            WriteKnifeTurn (startTangent);
        if (arc)
            WriteArc (v->direction > 0, end, i, j, moves ? endTangent : Corvantix::GeomValue::Undefined());
        else
            WriteFeed (end);
        previous = v;
    }

    // In 2D the retract is called even without a safe height, because its output groups must still
    // act at the end of each polyline.
    if (o.SafeHeightEnabled || o.Mode == 0)
        WriteRetract();
}

void Shapes::WriteDrillLayer (const juce::String& name)
{
    ShapeLayer* layer = layers[name];
    if (layer == nullptr || layer->GetPolyCount() == 0)
        return;

    WriteLayerStart (layer, 0);
    for (int i = 0; i < layer->GetPolyCount() && ! stopped; ++i)
    {
        const Corvantix::Poly* poly = layer->GetPoly (i);
        // Each vertex is a hole of its own: approach, plunge, retract. The depth is the cut height
        // in 2D and the vertex's Z in 3D.
        for (int k = 0; poly != nullptr && k < poly->GetCount() && ! stopped; ++k)
        {
            const POSITION point = OutputPosition (poly->GetVertex (k)->end);
            POSITION target (point);
            if (options.SafeHeightEnabled)
                target[2] = currentZ();
            WriteRapid (target);
            WritePlunge (point);
            WriteRetract();
        }
    }
}

//==============================================================================
// Tangential knife.

void Shapes::WriteKnifeTurnAt (const Corvantix::Vertex*, const Corvantix::Vertex*, bool noLift, double angle)
{
    if (! options.TangKnifeEnabled || options.Mode != 0 || ! isDefined (angle))
        return;

    bool firstTurn = false;
    // The first turn writes its C word even when the angle is 0, since the knife's real position
    // is not known before it.
    if (! isDefined (lastC))
    {
        lastC = 0.0;
        firstTurn = true;
    }
    // Takes the shorter way round: from 350 to a direction of 10 degrees d is 20, and C becomes
    // 370 rather than running back to 10.
    const double d = wrapDegrees (angle * 180.0 / pi - lastC);

    if (firstTurn)
    {
        if (! noLift)
            WriteRetract();
        // The machine's C reading continues from its value modulo 360.
        Print ("G10 L9 C[#<%s> MOD 360]", "_machine_c");
        EndLine();
    }
    else
    {
        // A turn this small would hardly show in a word rounded to hundredths and is not worth a
        // lift. lastC stays unchanged, so small deviations add up until one is large enough to
        // write.
        if (std::fabs (d) < 0.01)
            return;
        if (! noLift)
            WriteRetract();
    }

    lastC += d;
    text ("G00 C");
    // Only the written word is rounded; lastC keeps the full value, so rounding errors do not
    // build up over many turns.
    PrintNumber (roundHundredths (lastC));
    EndLine();

    // The undefined point is enough here: only 2D mode gets this far, and there the plunge takes
    // its depth from the cut height. X and Y have not moved, so the knife re-enters where it left.
    if (! noLift)
        WritePlunge (POSITION::Undefined());
}
