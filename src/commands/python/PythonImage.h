#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Corvantix
{
/** A raster image that a script opened: one channel (grey) or three (RGB),
    8 bits each, read through the framework's image formats. */
class PythonImage
{
public:
    /** The image of the file, or null when it is not a readable image. */
    static std::unique_ptr<PythonImage> Open (const juce::File& file);

    int GetWidth() const noexcept { return width; }
    int GetHeight() const noexcept { return height; }
    int GetChannels() const noexcept { return channels; }
    /** Red, green and blue of a pixel; a grey pixel three times; 0 outside. */
    void GetPixel (long long x, long long y, int rgb[3]) const;
    /** Grey value 0 to 255: 0.3 R + 0.59 G + 0.11 B cut to an integer; 0 outside. */
    int GetGray (long long x, long long y) const;

    /** From raw pixels (for tests and converters); null when the sizes do not fit. */
    static std::unique_ptr<PythonImage> FromPixels (int width, int height, int channels, std::vector<std::uint8_t> data);

private:
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;
};

/** The images that scripts hold, by handle (the object's address). A number
    that is not a live handle finds nothing. Any thread. */
class PythonImageStore
{
public:
    std::uintptr_t Add (std::unique_ptr<PythonImage> image);
    /** Shared so that a close on another thread cannot free an image being read. */
    std::shared_ptr<PythonImage> Find (std::uintptr_t handle);
    void Close (std::uintptr_t handle);

private:
    std::mutex lock;
    std::map<std::uintptr_t, std::shared_ptr<PythonImage>> images;
};
} // namespace Corvantix
