#pragma once

#include "import/image/ImgFit.h"
#include "import/image/ImgFilters.h"
#include "import/image/ImgTrace.h"
#include "import/image/ImportImageData.h"

#include <functional>

/** The processing chain of an image import, shared by the dialog's preview
    and the conversion: gray, invert, dither, quantise, despeckle, single
    channel, then outline or centreline tracing, corner splitting and curve
    fitting. Run processes the image in place and keeps the curve lists and
    spline lists (pixel units, y up from the bottom edge) until the next run
    or Clear.

    Run works on the calling thread; the caller decides which (the dialog
    runs it on a thread of its own, the converter on the import worker).
    Progress goes to onProgress as the fraction of the whole run; the run
    stops at the next pixel batch when shouldStop answers true or the calling
    juce::Thread is told to exit, and then reports no success. */
class ImportImageGen
{
public:
    std::function<void (double)> onProgress;
    std::function<bool()> shouldStop;
    /** The name of the step that begins (for a status line). */
    std::function<void (const juce::String&)> onStep;

    void Clear();
    bool Run (ImgMath::ImageCls& image, const ImportImageData& options);

    bool GetSuccess() const noexcept { return success; }
    const ImgMath::CurveLists& GetCurveLists() const noexcept { return curveLists; }
    const ImgMath::SplineLists& GetSplineLists() const noexcept { return splineLists; }
    /** Outlines traced but left unfitted (beyond the fitting limit). */
    int GetUnfittedCount() const noexcept { return unfitted; }

    /** The fitting options the import uses. */
    static ImgMath::FitCls FittingOptions();
    /** The number of steps the options ask for. */
    static int CountSteps (const ImportImageData& options);

private:
    bool stopRequested() const;
    /** Reports the current step's start again, which asks the caller
        whether to go on, then stopRequested: for the steps without a
        progress of their own. */
    bool reportAndAskStop();
    bool beginStep (const juce::String& name);
    void prepare (ImgMath::ImgProcessCls& filter);

    bool success = false;
    ImgMath::CurveLists curveLists;
    ImgMath::SplineLists splineLists;
    int unfitted = 0;
    int steps = 0;
    int stepIndex = 0;
};
