/*
 * Runs the enabled filters over one image in a fixed order, each working on the result of the one
 * before, then traces it and fits curves. Each stage passes through beginStep, which can end the
 * run, reports the fraction done and advances stepIndex. Filters then get their callbacks from
 * prepare, so beginStep has to come first. A failed or stopped stage leaves Run at once with
 * success still false, while the image keeps the changes of earlier stages.
 */
#include "import/image/ImportImageGen.h"

#include "import/image/ImgEdge.h"
#include "import/image/ImgQuantize.h"

void ImportImageGen::Clear()
{
    success = false;
    curveLists.clear();
    splineLists.clear();
    unfitted = 0;
}

ImgMath::FitCls ImportImageGen::FittingOptions()
{
    return ImgMath::FitCls();
}

// The total divides every progress fraction, so a stage added to Run needs its term here, under
// the same condition. Edge detection counts three: tracing, corner split and fit.
int ImportImageGen::CountSteps (const ImportImageData& o)
{
    int n = 0;
    n += o.Grayscale ? 1 : 0;
    n += o.Invert ? 1 : 0;
    n += o.Dither != 0 ? 1 : 0;
    n += o.Quantize && o.QuantizeColors > 0 ? 1 : 0;
    n += o.Despeckle && o.DespeckleLevel > 0 ? 1 : 0;
    n += o.SingleChannel ? 1 : 0;
    n += o.EdgeDetection > 0 ? 3 : 0;
    return n;
}

bool ImportImageGen::stopRequested() const
{
    if (shouldStop && shouldStop())
        return true;
    // Null when the caller is not on a juce::Thread; then shouldStop alone decides.
    if (juce::Thread* t = juce::Thread::getCurrentThread())
        return t->threadShouldExit();
    return false;
}

bool ImportImageGen::reportAndAskStop()
{
    // beginStep has already advanced stepIndex, hence the minus one: in the third of four steps
    // this reports 0.5.
    if (onProgress && steps > 0)
        onProgress ((double) (stepIndex - 1) / steps);
    return stopRequested();
}

bool ImportImageGen::beginStep (const juce::String& name)
{
    // Asked before anything is reported, so a stopped run does not announce another step.
    if (stopRequested())
        return false;
    const double base = steps > 0 ? (double) stepIndex / steps : 0.0;
    if (onProgress)
        onProgress (base);
    if (onStep)
        onStep (name);
    ++stepIndex;
    return true;
}

void ImportImageGen::prepare (ImgMath::ImgProcessCls& filter)
{
    // Maps the filter's own 0 to 1 onto its slice of the run: in the second of five steps, 0.5
    // becomes 0.2 + 0.5 * 0.2 = 0.3. Both values are captured by copy, so later changes to
    // stepIndex do not shift them.
    const double base = steps > 0 ? (double) (stepIndex - 1) / steps : 0.0;
    const double weight = steps > 0 ? 1.0 / steps : 0.0;
    filter.progress = [this, base, weight] (double f) { if (onProgress) onProgress (base + f * weight); };
    filter.shouldStop = shouldStop;
}

bool ImportImageGen::Run (ImgMath::ImageCls& image, const ImportImageData& o)
{
    // Clearing first means that even an early return leaves no results of the previous run.
    Clear();
    steps = CountSteps (o);
    stepIndex = 0;
    if (! image.IsValid() || stopRequested())
        return false;

    if (o.Grayscale)
    {
        if (! beginStep ("Grayscale"))
            return false;
        ImgMath::ImgProcessGray f;
        prepare (f);
        if (f.Process (&image, &image) == 0)
            return false;
    }
    if (o.Invert)
    {
        if (! beginStep ("Invert"))
            return false;
        ImgMath::ImgProcessNegative f;
        prepare (f);
        if (f.Process (&image, &image) == 0)
            return false;
    }
    if (o.Dither != 0)
    {
        std::unique_ptr<ImgMath::ImgProcessDither> f = ImgMath::ImgProcessDither::Create (o.Dither);
        // A null filter skips the stage instead of failing the run.
        if (f != nullptr)
        {
            if (! beginStep (f->GetName()))
                return false;
            prepare (*f);
            f->SetGrayPalette (o.DitherColors);
            // Kind 1 reads and writes the same image; the other kinds read from a second image
            // object while writing into this one.
            if (o.Dither == 1)
            {
                if (f->Process (&image, &image) == 0)
                    return false;
            }
            else
            {
                ImgMath::ImageCls copy (image);
                if (! copy.IsValid() || f->Process (&copy, &image) == 0)
                    return false;
            }
        }
    }
    // The casts keep the low three bytes and drop the top one: 0xFF336699 gives 0x33, 0x66, 0x99.
    // Quantising and edge detection share the value.
    const ImgMath::ColorRGB background ((uint8_t) (o.BackgroundColor >> 16), (uint8_t) (o.BackgroundColor >> 8), (uint8_t) o.BackgroundColor);
    if (o.Quantize && o.QuantizeColors > 0)
    {
        if (! beginStep ("Quantize Colors"))
            return false;
        ImgMath::ImgProcessQuantize f;
        prepare (f);
        // A setting of 300 becomes 256; zero and below have already skipped the stage.
        f.colorCount = juce::jlimit (1, 256, (int) o.QuantizeColors);
        f.backgroundColor = background;
        f.useBackground = o.BackgroundColorUse;
        if (f.Process (&image, &image) == 0 || stopRequested())
            return false;
    }
    if (o.Despeckle && o.DespeckleLevel > 0)
    {
        if (! beginStep ("Despeckle"))
            return false;
        ImgMath::ImgProcessDespeckle f;
        prepare (f);
        f.level = o.DespeckleLevel;
        f.tightness = o.DespeckleTightness;
        if (f.Process (&image, &image) == 0)
            return false;
    }
    if (o.SingleChannel)
    {
        if (! beginStep ("SingleChannel"))
            return false;
        image.ToSingleChannel();
    }
    if (o.EdgeDetection == 1 || o.EdgeDetection == 2)
    {
        const bool centre = o.EdgeDetection == 2;
        if (! beginStep (centre ? "EdgeDetection Center" : "EdgeDetection Outline"))
            return false;
        std::unique_ptr<ImgMath::ImgProcessEdgeDetection> detector;
        if (centre)
            detector = std::make_unique<ImgMath::ImgProcessEdgeDetectionCenter>();
        else
            detector = std::make_unique<ImgMath::ImgProcessEdgeDetectionOutline>();
        // The widths must be computed before the detector overwrites the image. If that fails the
        // run goes on, and FitCurves receives a null map, as it does when widths are not wanted.
        std::unique_ptr<ImgMath::DistanceMap> widths;
        if (centre && o.UseWidths)
        {
            widths = std::make_unique<ImgMath::DistanceMap>();
            if (widths->Compute (image) == 0)
                widths.reset();
        }
        prepare (*detector);
        detector->useBackground = o.BackgroundColorUse;
        detector->backgroundColor = background;
        ImgMath::ImageCls source (image);
        if (! source.IsValid() || detector->Process (&source, &image) == 0)
            return false;

        ImgMath::FitCls fit = FittingOptions();
        fit.shouldStop = [this] { return reportAndAskStop(); };
        if (! beginStep ("EdgeDetection Split"))
            return false;
        const bool split = fit.SplitAtCorners (detector->outlines, curveLists);
        // maxOutlineIndex is the last index counted as fitted: 10 lists with an index of 7 leave
        // 2. Fewer lists than the limit give 0, not a negative count.
        unfitted = juce::jmax (0, (int) curveLists.size() - (fit.maxOutlineIndex + 1));
        if (split)
        {
            if (! beginStep ("EdgeDetection Fit"))
                return false;
            fit.FitCurves (curveLists, widths.get(), splineLists);
        }
    }
    // The results of the split and the fit do not end the run themselves, so a stop during either
    // is caught here, before success is set. A split that answers false without a stop still
    // counts as success, with no splines.
    if (stopRequested())
        return false;
    // Steps report only their start and their inner progress, so the end of the run is reported
    // here.
    if (onProgress)
        onProgress (1.0);
    success = true;
    return true;
}
