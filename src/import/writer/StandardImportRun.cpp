#include "import/writer/StandardImportRun.h"

#include "import/ImportSettings.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportJob.h"
#include "import/writer/GCodeText.h"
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
}

ImportResult WriteStandardImport (Shapes& shapes, GCodeText& out, const ImportCADData& d,
                                  const ImportSettings& settings, bool dxfRules, bool releaseWritten)
{
    shapes.SetLineList (&out);
    writeLine (shapes, "%");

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

    if (d.Smooth && (! dxfRules || o.Mode == 0))
        shapes.Smooth (settings.CurveTolerance);

    if (shapes.GetPolyCount() < 1)
    {
        writeLine (shapes, "(no elements)");
        writeLine (shapes, "%");
        return ImportResult::Success();
    }

    shapes.WriteProgramStart();

    double step = std::fabs (d.StepDown);
    if (step < 0.001)
        step = 0.0;
    const int dir = d.CutHeight > d.StartHeight ? 1 : d.CutHeight < d.StartHeight ? -1 : 0;
    const bool onePass = o.Mode != 0 || dir == 0 || step < 1e-6;
    const int loops = std::max (1, d.Loops);
    // The count of the loop below, where the last pass ends on the cut height.
    const double passes = onePass ? 1.0 : std::max (1.0, std::ceil (std::fabs (d.CutHeight - d.StartHeight) / step - 1e-9));
    if (passes * loops > maxImportPasses)
        return ImportResult::Failed ("the cut needs " + juce::String (passes, 0) + " passes of " + juce::String (loops)
                                     + " loops, more than the " + juce::String (maxImportPasses) + " passes an import writes");
    const std::vector<ShapeLayer*> layers = sortedLayers (shapes);

    for (int n = 1;; ++n)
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

        for (int loop = 1; loop <= loops; ++loop)
            for (ShapeLayer* layer : layers)
                shapes.WriteLayer (layer->GetName(), d.Loops < 2 ? 0 : loop, releaseWritten && last && loop == loops);

        if (last)
            break;
    }

    shapes.WriteOutputsOff();
    writeLine (shapes, "%");
    return ImportResult::Success();
}
