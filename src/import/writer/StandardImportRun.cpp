#include "import/writer/StandardImportRun.h"

#include "core/Poly.h"
#include "core/Vertex.h"
#include "import/ImportSettings.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportJob.h"
#include "import/writer/GCodeText.h"
#include "import/writer/ImportLimits.h"
#include "import/writer/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

void CopyImportOptions (Shapes& shapes, const ImportCADData& d, const ImportSettings& settings)
{
    Shapes::Options& o = shapes.GetOptions();
    o.FileName = d.File.getFullPathName();
    o.OutputUnits = settings.OutputUnits == 1 ? 1 : 0;
    o.Units = d.Units == 1 ? 1 : 0;
    o.Scale = d.Scale > 0.0 ? d.Scale : 1.0;
    o.AxesXYZ = true;
    o.AxesABC = false;
    o.AxesUVW = false;
    o.Origin = d.Origin;
    o.SortShapes = d.SortShapes;
    o.SortReverseShapes = d.SortReverseShapes;
    o.ProcessShapes = d.ProcessShapes;
    o.ShapePath = d.ShapePath;
    o.ShapeStroke = d.ShapeStroke;
    o.ShapeFill = d.ShapeFill;
    o.ShapeUnion = d.ShapeUnion;
    o.ShapeOffset = d.ShapeOffset;
    o.ShapeOffsetRound = d.ShapeOffsetRound;
    o.Mode = d.Mode == 1 ? 1 : 0;
    o.Plane = d.Plane >= 0 && d.Plane <= 2 ? d.Plane : 0;
    o.TabEnabled = d.TabEnabled;
    o.TabDistance = d.TabDistance;
    o.TabSize = d.TabSize;
    o.TangKnifeEnabled = d.TangKnifeEnabled;
    o.FeedSpeed = d.FeedSpeed;
    o.PlungeSpeed = d.PlungeSpeed;
    o.SafeHeightEnabled = d.SafeHeightEnabled;
    o.SafeHeight = d.SafeHeight;
    o.StartHeight = d.StartHeight;
    o.CutHeight = d.CutHeight;
    o.UseToolChange = d.UseToolChange;
    o.UseToolChangeOffset = d.UseToolChangeOffset;
    o.UseToolChangePause = d.UseToolChangePause;
    o.UseSpindle = d.UseSpindle;
    o.SpindleSpeed = d.SpindleSpeed;
    o.UseFlood = d.UseFlood;
    o.UseMist = d.UseMist;
    o.BottomOff = { d.BottomOffSpindle, d.BottomOffFlood, d.BottomOffMist, d.BottomOffDelay, d.BottomOffPause };
    o.TopOff = { d.TopOffSpindle, d.TopOffFlood, d.TopOffMist, d.TopOffDelay, d.TopOffPause };
    o.TopOn = { d.TopOnSpindle, d.TopOnFlood, d.TopOnMist, d.TopOnDelay, d.TopOnPause };
    o.BottomOn = { d.BottomOnSpindle, d.BottomOnFlood, d.BottomOnMist, d.BottomOnDelay, d.BottomOnPause };
}

namespace
{
/** The layers in the order of the program: by tool number, then by name. */
std::vector<ShapeLayer*> sortedLayers (Shapes& shapes)
{
    std::vector<ShapeLayer*> layers;
    shapes.ResetLayerIterator();
    while (ShapeLayer* layer = shapes.NextLayer())
        layers.push_back (layer);
    std::sort (layers.begin(), layers.end(), [] (const ShapeLayer* a, const ShapeLayer* b)
    {
        if (a->GetToolNumber() != b->GetToolNumber())
            return a->GetToolNumber() < b->GetToolNumber();
        return a->GetName().compare (b->GetName()) < 0;
    });
    return layers;
}

void writeLine (Shapes& shapes, const char* text)
{
    shapes.Print ("%s", text);
    shapes.EndLine();
}

/** The range check and the line count of linesPerPass for a deferred
    polyline of count vertices, from its span alone, where the span tells:
    a coordinate is written as (value times unit factor) times scale, within
    two roundings of its exact value, and their difference within one more.
    All are in range when the magnitude so carried is; every straight vertex
    moves when the smallest step so carried stays beyond the writer's 1e-9
    by more than those roundings could take. False, with nothing counted,
    when the span cannot tell: then the vertices decide. */
bool spanLines (const Shapes& shapes, const Corvantix::Poly::Span& span, int axes, int count, double& lines)
{
    const double factor = std::fabs (shapes.GetUnitFactor() * shapes.GetOptions().Scale);
    const double magnitude = static_cast<double> (span.magnitude) * factor;
    if (! (magnitude * (1.0 + 1e-15) <= ImportLimits::maxCoordinate))
        return false;
    const double step = static_cast<double> (axes == 3 ? span.smallestStepXYZ : span.smallestStepXY) * factor;
    if (! (step * (1.0 - 1e-15) - 1e-14 * magnitude > 1e-9))
        return false;
    lines += static_cast<double> (std::max (0, count - 1));
    return true;
}

/** The fewest lines one pass over the layers writes: the three header lines
    of every layer that holds a polyline and one move for every vertex that
    goes somewhere else than the one before it (the writer drops moves that
    go nowhere). Counted in the program's coordinates, where it also finds
    the first coordinate out of range among those written (X and Y, Z in 3D,
    arc centres); where then names its layer. */
double linesPerPass (const Shapes& shapes, const std::vector<ShapeLayer*>& layers, juce::String& where)
{
    const int axes = shapes.GetOptions().Mode == 1 ? 3 : 2;
    const double scale = shapes.GetOptions().Scale;
    double lines = 0.0;
    std::vector<Corvantix::Vertex> made;
    for (const ShapeLayer* layer : layers)
    {
        bool any = false;
        for (int i = 0; i < layer->GetPolyCount(); ++i)
        {
            const Corvantix::Poly* poly = layer->GetPoly (i);
            if (poly == nullptr || poly->GetCount() == 0)
                continue;
            any = true;
            if (const Corvantix::Poly::Span* span = poly->GetDeferredSpan(); span != nullptr && spanLines (shapes, *span, axes, poly->GetCount(), lines))
                continue;
            bool inRange = true;
            // A deferred polyline makes its vertices into the one buffer, and stays deferred.
            const std::vector<Corvantix::Vertex>* list = &made;
            if (poly->IsDeferred())
            {
                made.clear();
                poly->AppendVerticesTo (made);
            }
            else
                list = &poly->Vertices();
            POSITION previous;
            for (std::size_t k = 0; k < list->size(); ++k)
            {
                const Corvantix::Vertex& v = (*list)[k];
                const POSITION p = shapes.OutputPosition (v.end);
                bool moves = v.IsArc();
                for (int axis = 0; axis < axes; ++axis)
                {
                    // A drawing's value that the unit and scale carry beyond
                    // the doubles is out of range too.
                    if (! Corvantix::GeomValue::IsDefined (v.end[axis]))
                        continue;
                    inRange = inRange && ImportLimits::CoordinateInRange (p[axis]);
                    moves = moves || ! Corvantix::GeomValue::IsDefined (previous[axis]) || std::fabs (p[axis] - previous[axis]) > 1e-9;
                }
                if (v.IsArc())
                {
                    const VECTOR centre = shapes.ConvertVector (v.centre) * scale;
                    inRange = inRange && ImportLimits::CoordinateInRange (centre.x) && ImportLimits::CoordinateInRange (centre.y);
                }
                if (! inRange)
                {
                    where = "layer \"" + layer->GetName() + "\"";
                    return 0.0;
                }
                if (k > 0 && moves)
                    lines += 1.0;
                previous = p;
            }
        }
        if (any)
            lines += 3.0;
    }
    return lines;
}
}

ImportResult WriteStandardImport (Shapes& shapes, ImportJob& job, const ImportCADData& d,
                                  const ImportSettings& settings, bool dxfRules, bool releaseWritten)
{
    GCodeText& out = job.GetOutput();
    // The preparation (its sort) and the writing report how far they got and
    // stop when asked to; the check goes when the run ends.
    double expected = 0.0;   // lines of the program, once known
    shapes.SetStopCheck ([&job, &out, &expected]
    {
        return ! job.Progress (expected > 0.0 ? out.GetLineCount() / expected : 0.0);
    });
    struct CheckScope
    {
        Shapes& shapes;
        ~CheckScope() { shapes.SetStopCheck ({}); }
    } scope { shapes };

    CopyImportOptions (shapes, d, settings);
    Shapes::Options& o = shapes.GetOptions();

    // The plane rows of the options name which machine axes receive the
    // drawing's X, Y and Z; the writer's letters by plane do that assignment,
    // so the geometry keeps its axes (the arcs of a tilted plane become
    // segments, since an arc word is always in the plane's first two axes).
    const bool otherPlane = o.Plane == 1 || o.Plane == 2;
    if (d.ProcessShapes || d.InterpolateArcs || d.UseUVW || (dxfRules && otherPlane))
        shapes.SegmentArcs (settings.CurveTolerance);
    if (d.UseUVW)
    {
        o.AxesUVW = true;
        shapes.CopyXYZToUVW();
    }

    if (const juce::String error = shapes.PrepareShapes(); error.isNotEmpty())
        return ImportResult::Failed (error);
    if (shapes.IsStopped())
        return ImportResult::Cancelled();

    if (d.Smooth && (! dxfRules || o.Mode == 0))
        shapes.Smooth (settings.CurveTolerance);

    shapes.SetLineList (&out);
    if (shapes.GetPolyCount() < 1)
    {
        writeLine (shapes, "%");
        writeLine (shapes, "(no elements)");
        writeLine (shapes, "%");
        return ImportResult::Success();
    }

    double step = std::fabs (d.StepDown);
    if (step < 0.001)
        step = 0.0;
    const int dir = d.CutHeight > d.StartHeight ? 1 : d.CutHeight < d.StartHeight ? -1 : 0;
    const bool onePass = o.Mode != 0 || dir == 0 || step < 1e-6;
    const int loops = std::max (1, d.Loops);
    // The count of the loop below, where the last pass ends on the cut height.
    const double passes = onePass ? 1.0 : std::max (1.0, std::ceil (std::fabs (d.CutHeight - d.StartHeight) / step - 1e-9));
    const std::vector<ShapeLayer*> layers = sortedLayers (shapes);

    // Everything that bounds the program is checked before its first line.
    juce::String outOfRange;
    const double perPass = linesPerPass (shapes, layers, outOfRange);
    if (outOfRange.isNotEmpty())
        return ImportResult::Failed (ImportLimits::CoordinateOutOfRange (outOfRange));
    if (const juce::String tooLarge = ImportLimits::CheckProgramSize (passes * loops, perPass); tooLarge.isNotEmpty())
        return ImportResult::Failed (tooLarge);

    expected = std::max (1.0, passes * loops * perPass);
    writeLine (shapes, "%");
    shapes.WriteProgramStart();
    for (int n = 1; ! shapes.IsStopped(); ++n)
    {
        bool last = onePass;
        o.StartHeight = d.StartHeight;
        if (onePass)
            o.CutHeight = d.CutHeight;
        else
        {
            double depth = d.StartHeight + step * dir * n;
            if ((dir > 0 && depth >= d.CutHeight) || (dir < 0 && depth <= d.CutHeight))
            {
                depth = d.CutHeight;
                last = true;
            }
            o.CutHeight = depth;
        }

        for (int loop = 1; loop <= loops && ! shapes.IsStopped(); ++loop)
            for (ShapeLayer* layer : layers)
                shapes.WriteLayer (layer->GetName(), d.Loops < 2 ? 0 : loop, releaseWritten && last && loop == loops);

        if (last)
            break;
    }
    if (shapes.IsStopped())
        return job.IsCancelled() ? ImportResult::Cancelled() : ImportResult::Failed (ImportLimits::ProgramTooLarge());

    shapes.WriteOutputsOff();
    writeLine (shapes, "%");
    return ImportResult::Success();
}
