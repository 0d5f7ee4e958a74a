#pragma once

#include "import/image/ImportImageGen.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Computes the preview of the image import dialog on a thread of its own:
    the processing chain of ImportImageGen over a copy of the source picture,
    with the dialog's options at the moment Start was called. The finished
    picture (with the traced outlines drawn when tracing is on) goes to the
    done callback on the worker thread; the dialog hands it to the message
    thread. Cancel asks the run to stop (the filters look every 4096 pixels)
    and waits for it; a run that has not stopped within cancelWaitMs is named
    in the log, and then waited for, since its picture and options must not
    change under it. A new Start cancels the run before it. Destruction
    cancels and waits too, so no run outlives its worker. */
class ImagePreviewWorker : private juce::Thread
{
public:
    /** picture: the processed picture, or invalid when the run failed or was cancelled. */
    using Done = std::function<void (std::shared_ptr<const ImgMath::ImageCls> picture, bool cancelled)>;

    /** How long Cancel waits before it says so in the log. */
    static constexpr int defaultCancelWaitMs = 2000;

    explicit ImagePreviewWorker (Done done, int cancelWaitMs = defaultCancelWaitMs);
    ~ImagePreviewWorker() override;

    void Start (const ImgMath::ImageCls& source, const ImportImageData& options);
    void Cancel();
    bool IsRunning() const { return isThreadRunning(); }

private:
    void run() override;

    Done done;
    const int cancelWaitMs;
    ImgMath::ImageCls picture;
    ImportImageData options;
};
