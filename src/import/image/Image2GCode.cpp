/*
 * Loads a picture, has the generator trace it and fit curves, and turns those curves into
 * polylines in one layer that the standard import run writes as a program. Convert drives the
 * stages in order: decode, trace, AddCurves, write. AddCurves calls Flatten for each spline list
 * and is where pixels become millimetres. The generator and the writer are members, so the curves
 * and shapes can still be read after a conversion.
 */
#include "import/image/Image2GCode.h"

#include "core/AppServices.h"
#include "core/Poly.h"
#include "core/Vertex.h"
#include "import/cad/ImportCADData.h"
#include "import/writer/StandardImportRun.h"

Image2GCode::Image2GCode (const ImportImageData& o, const ImportSettings& s)
    : options (o), settings (s), writer (s.OutputUnits)
{
}

std::vector<VECTOR> Image2GCode::Flatten (const ImgMath::SplineListCls& list, double spacing)
{
    std::vector<VECTOR> points, piece;
    for (const ImgMath::SplineItem& s : list.splines)
    {
        piece.clear();
        s.ToVectors (piece, spacing);
        // The comparison is exact and looks only at the last point kept, so an outline that
        // returns to its start keeps its closing point.
        for (const VECTOR& p : piece)
            if (points.empty() || points.back().x != p.x || points.back().y != p.y)
                points.push_back (VECTOR (p.x, p.y, 0.0));
    }
    return points;
}

void Image2GCode::AddCurves (const ImgMath::SplineLists& lists, double mm, bool mirror, double widthMm, ShapeLayer& layer)
{
    for (const auto& list : lists)
    {
        const std::vector<VECTOR> points = Flatten (*list, segmentPixels);
        // Fewer than two distinct points make no segment, so such a list adds no polyline.
        if (points.size() < 2)
            continue;
        auto poly = std::make_unique<Corvantix::Poly>();
        for (const VECTOR& p : points)
        {
            // At 0.1 mm per pixel a picture 200 pixels wide has widthMm 20: pixel x 30 lands at 3
            // mm, or at 17 mm when mirrored.
            const double x = mirror ? widthMm - p.x * mm : p.x * mm;
            poly->AddVertex (Corvantix::Vertex (x, p.y * mm, 0.0));
        }
        layer.AddPoly (std::move (poly));
    }
}

ImportResult Image2GCode::Convert (ImportJob& job)
{
    const juce::File& file = options.File;
    if (! file.existsAsFile())
        return ImportResult::Failed ("the file cannot be read");
    ImgMath::ImageCls image;
    juce::String error;
    image.LoadFromFile (file, error);
    if (! image.IsValid())
        return ImportResult::Failed ("the picture cannot be decoded: " + error);
    job.BeginOutput();

    const int width = image.GetWidth(), height = image.GetHeight();
    // Tracing fills the first 95 percent of the progress, so a generator at 0.5 reports 0.475; the
    // rest is left for writing.
    generator.onProgress = [&job] (double f) { job.Progress (0.95 * f); };
    generator.shouldStop = [&job] { return job.IsCancelled(); };
    generator.Run (image, options);
    // Both callbacks hold a reference to job, while the generator outlives this call, so they are
    // cleared before any of the returns below.
    generator.onProgress = nullptr;
    generator.shouldStop = nullptr;
    // Tested before GetSuccess, so that a run the user stopped is reported as cancelled and not as
    // a failed trace.
    if (job.IsCancelled())
        return ImportResult::Cancelled();
    if (! generator.GetSuccess())
        return ImportResult::Failed ("the picture could not be traced");

    const double mm = options.MillimetresPerPixel (width, height);
    AddCurves (generator.GetSplineLists(), mm, options.Mirror, width * mm, *writer.GetLayer (layerName));

    ImportCADData d;
    d.File = file;
    d.FormatName = "Image";
    d.Units = 0;
    // The points are already in millimetres at their final size; another factor here would scale
    // the drawing twice.
    d.Scale = 1.0;
    d.Origin = 0;
    d.Loops = 1;
    d.Mode = 0;
    d.SortShapes = true;
    d.SafeHeightEnabled = true;
    d.FeedSpeed = options.FeedSpeed;
    d.PlungeSpeed = options.PlungeSpeed;
    d.SafeHeight = options.SafeHeight;
    d.StartHeight = options.StartHeight;
    d.CutHeight = options.CutHeight;
    d.StepDown = 0.0;
    d.UseToolChange = options.UseToolChange;
    d.UseToolChangeOffset = options.UseToolChange && options.UseToolChangeOffset;
    d.UseSpindle = options.UseSpindle;
    d.SpindleSpeed = options.SpindleSpeed;
    d.UseFlood = options.UseFlood;
    d.UseMist = options.UseMist;
    const ImportResult r = WriteStandardImport (writer, job, d, settings, false);
    // The outlines past the fitting limit are not cut: the program and the
    // log say how many, so that a partial drawing is never taken for whole.
    const int leftOut = generator.GetUnfittedCount();
    if (r.IsSuccess() && leftOut > 0)
    {
        // With 1200 traced and 200 left out, the message names the first 1000 as cut.
        const int traced = (int) generator.GetCurveLists().size();
        const juce::String why = juce::String (leftOut) + " of the " + juce::String (traced)
                                 + " traced outlines are left out: only the first " + juce::String (traced - leftOut)
                                 + " (from the top of the picture) are cut";
        job.GetOutput().AddLine ((";ERROR: " + why).toStdString());
        Corvantix::GetAppServices().LogAddLine ("|!Import: Image " + file.getFullPathName() + ": " + why, true);
    }
    job.Progress (1.0);
    return r;
}
