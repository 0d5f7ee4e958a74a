#include "import/image/ImagePreviewWorker.h"

#include "core/StopJuceThread.h"

ImagePreviewWorker::ImagePreviewWorker (Done d, int waitMs)
    : juce::Thread ("Image preview"), done (std::move (d)), cancelWaitMs (waitMs)
{
}

ImagePreviewWorker::~ImagePreviewWorker() { Cancel(); }

void ImagePreviewWorker::Cancel()
{
    // The chain polls the exit flag every few thousand pixels, so the wait is
    // short. The thread is never killed: one that is late goes to the log and
    // is waited for all the same.
    if (! Corvantix::StopJuceThread (*this, cancelWaitMs))
        waitForThreadToExit (-1);
}

void ImagePreviewWorker::Start (const ImgMath::ImageCls& source, const ImportImageData& o)
{
    Cancel();
    picture.CopyFrom (source);
    options = o;
    startThread();
}

void ImagePreviewWorker::run()
{
    ImportImageGen gen;
    const bool ok = picture.IsValid() && gen.Run (picture, options);
    const bool cancelled = threadShouldExit();
    auto result = std::make_shared<ImgMath::ImageCls>();
    if (ok && ! cancelled)
        result->CopyFrom (picture);
    if (done)
        done (result, cancelled);
}
