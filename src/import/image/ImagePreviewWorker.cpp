#include "import/image/ImagePreviewWorker.h"

ImagePreviewWorker::ImagePreviewWorker (Done d) : juce::Thread ("Image preview"), done (std::move (d)) {}

ImagePreviewWorker::~ImagePreviewWorker() { Cancel(); }

void ImagePreviewWorker::Cancel()
{
    signalThreadShouldExit();
    // The chain polls the exit flag every few thousand pixels, so the wait is
    // short; the thread is never killed.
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
