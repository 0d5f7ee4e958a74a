/*
 * Turns picture files into plain byte arrays and keeps them for scripts under numeric handles.
 * Open decodes a file and passes its bytes through FromPixels, whose size check is what lets
 * GetPixel index without further tests. The store's mutex guards only its map; pixels are read
 * outside it.
 */
#include "commands/python/PythonImage.h"

#include "import/image/PictureLoader.h"

#include <juce_graphics/juce_graphics.h>

namespace Corvantix
{
std::unique_ptr<PythonImage> PythonImage::FromPixels (int w, int h, int c, std::vector<std::uint8_t> data)
{
    // The byte count must match exactly: 4 by 2 pixels in RGB need 24 bytes.
    if (w <= 0 || h <= 0 || (c != 1 && c != 3) || data.size() != static_cast<size_t> (w) * (size_t) h * (size_t) c)
        return nullptr;
    auto image = std::make_unique<PythonImage>();
    image->width = w;
    image->height = h;
    image->channels = c;
    image->pixels = std::move (data);
    return image;
}

std::unique_ptr<PythonImage> PythonImage::Open (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    const juce::Image source = ImgMath::PictureLoader::Load (file);
    if (! source.isValid() || source.getWidth() <= 0 || source.getHeight() <= 0)
        return nullptr;
    const int w = source.getWidth();
    const int h = source.getHeight();
    const bool grey = source.getFormat() == juce::Image::SingleChannel;
    const int c = grey ? 1 : 3;
    std::vector<std::uint8_t> data (static_cast<size_t> (w) * (size_t) h * (size_t) c);
    const juce::Image::BitmapData bits (source, juce::Image::BitmapData::readOnly);
    size_t at = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto colour = bits.getPixelColour (x, y);
            if (grey)
            {
                // A single-channel image of the framework carries its value as alpha.
                data[at++] = colour.getAlpha();
            }
            else
            {
                data[at++] = colour.getRed();
                data[at++] = colour.getGreen();
                data[at++] = colour.getBlue();
            }
        }
    return FromPixels (w, h, c, std::move (data));
}

void PythonImage::GetPixel (long long x, long long y, int rgb[3]) const
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    // Rows are stored top down without padding: with width 4 and 3 channels, pixel (2, 1) starts
    // at (1 * 4 + 2) * 3 = 18.
    const size_t at = (static_cast<size_t> (y) * (size_t) width + (size_t) x) * (size_t) channels;
    for (int i = 0; i < 3; ++i)
        rgb[i] = pixels[at + (channels == 3 ? (size_t) i : 0)];
}

int PythonImage::GetGray (long long x, long long y) const
{
    int rgb[3];
    GetPixel (x, y, rgb);
    // A grey pixel is its value, however the file stored it.
    if (channels == 1 || (rgb[0] == rgb[1] && rgb[1] == rgb[2]))
        return rgb[0];
    // For 200, 100, 50 the sum is 60 + 59 + 5.5 = 124.5, cut to 124.
    return juce::jlimit (0, 255, static_cast<int> (0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]));
}

std::uintptr_t PythonImageStore::Add (std::unique_ptr<PythonImage> image)
{
    if (image == nullptr)
        return 0;
    // Taken before the move below, which leaves image empty.
    const auto handle = reinterpret_cast<std::uintptr_t> (image.get());
    std::lock_guard<std::mutex> guard (lock);
    images[handle] = std::shared_ptr<PythonImage> (std::move (image));
    return handle;
}

std::shared_ptr<PythonImage> PythonImageStore::Find (std::uintptr_t handle)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = images.find (handle);
    return it != images.end() ? it->second : nullptr;
}

void PythonImageStore::Close (std::uintptr_t handle)
{
    std::lock_guard<std::mutex> guard (lock);
    // Drops the store's share only; a reader holding the result of Find keeps the image alive.
    images.erase (handle);
}
} // namespace Corvantix
