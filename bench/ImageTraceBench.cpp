// Benchmark of the image import's chain on a 4000 x 3000 colour picture (a
// smooth field of light and shade with shapes over it, as a photograph
// after a first threshold): quantised to two colours, despeckled at level 8
// and outline-traced with corner splitting and fitting, as Image2GCode
// runs it. Reported: the seconds of the chain, the peak resident memory of
// the process while it ran (kB, its own peak, not an earlier benchmark's),
// and potrace's seconds on the same picture reduced to one bit (a Windows
// bitmap), where Debian's potrace is installed.

#include "PeakMemory.h"
#include "import/image/ImgQuantize.h"
#include "import/image/ImportImageGen.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>


#include <chrono>
#include <cmath>

namespace
{
constexpr int width = 4000, height = 3000;

ImgMath::ImageCls photo()
{
    ImgMath::ImageCls image (width, height, 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double v = std::sin (x / 170.0) * std::cos (y / 230.0) + 0.6 * std::sin ((x + 2.0 * y) / 310.0)
                           + 0.4 * std::cos (std::hypot (x - 1200.0, y - 800.0) / 90.0);
            noise = noise * 1664525u + 1013904223u;
            const int grain = (int) (noise >> 27) - 16;        // film grain: specks for the despeckle
            const int g = juce::jlimit (0, 255, (int) (128 + 60 * v) + grain);
            image.SetPixel (x, y, (uint8_t) g, (uint8_t) juce::jlimit (0, 255, g + 20), (uint8_t) juce::jlimit (0, 255, g - 20));
        }
    return image;
}

/** The picture as a 1-bit bitmap (dark pixels black) for potrace. */
juce::File writeBitmap (const ImgMath::ImageCls& image)
{
    const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvantix_image_bench.bmp");
    const int rowBytes = ((width + 31) / 32) * 4;
    juce::MemoryOutputStream out;
    const int offset = 14 + 40 + 8;
    out.writeByte ('B');
    out.writeByte ('M');
    out.writeInt (offset + rowBytes * height);
    out.writeInt (0);
    out.writeInt (offset);
    out.writeInt (40);
    out.writeInt (width);
    out.writeInt (height);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (0);
    out.writeInt (rowBytes * height);
    out.writeInt (2835);
    out.writeInt (2835);
    out.writeInt (2);
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (0x00FFFFFF);
    std::vector<uint8_t> row ((size_t) rowBytes);
    for (int y = height - 1; y >= 0; --y)
    {
        std::fill (row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x)
            if (image.GetPixelGray (x, y) >= 128)
                row[(size_t) (x / 8)] |= (uint8_t) (0x80 >> (x % 8));
        out.write (row.data(), row.size());
    }
    f.replaceWithData (out.getData(), out.getDataSize());
    return f;
}

void BM_ImageQuantiseDespeckleTrace (benchmark::State& state)
{
    const ImgMath::ImageCls source = photo();
    ImportImageData options;
    options.Quantize = true;
    options.QuantizeColors = 2;
    options.Despeckle = true;
    options.DespeckleLevel = 8;
    options.EdgeDetection = 1;
    options.BackgroundColorUse = false;
    double seconds = 0.0, pieces = 0.0, outlines = 0.0;
    PeakMemory::Reset();
    for (auto _ : state)
    {
        ImgMath::ImageCls image (source);
        ImportImageGen gen;
        const auto start = std::chrono::steady_clock::now();
        if (! gen.Run (image, options))
            state.SkipWithError ("the chain failed");
        seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        outlines = (double) gen.GetCurveLists().size();
        pieces = 0.0;
        for (const auto& s : gen.GetSplineLists())
            pieces += s->GetCount();
    }
    state.counters["seconds"] = seconds;
    state.counters["outlines"] = outlines;
    state.counters["pieces"] = pieces;
    state.counters["peak_kB"] = (double) PeakMemory::Kilobytes();

    const juce::File potrace ("/usr/bin/potrace");
    if (potrace.existsAsFile())
    {
        const juce::File bitmap = writeBitmap (source);
        const juce::File traced = bitmap.withFileExtension ("svg");
        juce::ChildProcess child;
        const auto start = std::chrono::steady_clock::now();
        if (child.start (juce::StringArray { potrace.getFullPathName(), "-s", "-o", traced.getFullPathName(), bitmap.getFullPathName() }))
        {
            child.waitForProcessToFinish (600000);
            state.counters["potrace_seconds"] = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
        bitmap.deleteFile();
        traced.deleteFile();
    }
}
}

BENCHMARK (BM_ImageQuantiseDespeckleTrace)->Unit (benchmark::kSecond)->Iterations (1);
