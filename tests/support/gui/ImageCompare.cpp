/*
 * Renders components into images and checks them against reference PNGs under the test data
 * folder. MatchesReference drives the rest: it either writes the image as the new reference or
 * loads the stored one, counts the differing pixels and, on a mismatch, leaves its images under
 * the output folder. Counting and the red marking in the difference image use the same channel
 * test, so the picture shows exactly the pixels that were counted.
 */
#include "support/gui/ImageCompare.h"

#include "core/ReplacingFileWriter.h"

#include <cstdlib>
#include "support/TestPaths.h"

namespace CorvantixTest
{
namespace
{
juce::File dataFile (const juce::String& path)
{
    return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile (path);
}

juce::File outputFile (const juce::String& path, const juce::String& suffix)
{
    const auto f = juce::File (CORVANTIX_TEST_OUTPUT_DIR).getChildFile (path);
    // The suffix goes before the extension: "shell/buttons.png" with ".diff" becomes
    // "shell/buttons.diff.png".
    return f.getSiblingFile (f.getFileNameWithoutExtension() + suffix + f.getFileExtension());
}

bool channelsClose (juce::Colour a, juce::Colour b, int tolerance)
{
    // The limit is inclusive: with a tolerance of 8, channel values 100 and 108 are close, 100 and
    // 109 are not.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

/** Writes a PNG through a temporary file and a rename, so an interrupted run
    never leaves a half-written reference behind. */
bool writePng (const juce::Image& image, const juce::File& file)
{
    // The PNG is encoded in memory first, so a failed encoding returns before the file or its
    // folder is touched.
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, bytes))
        return false;
    file.getParentDirectory().createDirectory();
    Corvantix::ReplacingFileWriter writer (file.getFullPathName().toWideCharPointer());
    return writer.Write (bytes.getData(), bytes.getDataSize()) && writer.Commit();
}

// Reads both images at the coordinates of actual, so they must have the same size;
// MatchesReference returns on a size mismatch before it gets here.
juce::Image differenceImage (const juce::Image& actual, const juce::Image& expected, int tolerance)
{
    juce::Image diff (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
            diff.setPixelAt (x, y, channelsClose (a, e, tolerance) ? a.withMultipliedAlpha (0.25f) : juce::Colours::red);
        }
    return diff;
}
}

juce::Image RenderComponent (juce::Component& component)
{
    // An image needs at least one pixel each way, so a component without a size still gives a
    // valid 1 x 1 image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    // The true makes the component's own alpha level be ignored.
    component.paintEntireComponent (g, true);
    return image;
}

bool UpdatingReferences()
{
    const char* value = std::getenv ("CORVANTIX_UPDATE_REFERENCES");
    return value != nullptr && juce::String (value).isNotEmpty() && juce::String (value) != "0";
}

int CountDifferentPixels (const juce::Image& a, const juce::Image& b, int channelTolerance)
{
    // Sizes are compared first because the loops read b at a's coordinates.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! channelsClose (a.getPixelAt (x, y), b.getPixelAt (x, y), channelTolerance))
                ++count;
    return count;
}

::testing::AssertionResult MatchesReference (const juce::Image& image, const juce::String& path, ImageTolerance tolerance)
{
    const auto reference = dataFile (path);
    if (UpdatingReferences())
    {
        if (! writePng (image, reference))
            return ::testing::AssertionFailure() << "could not write " << reference.getFullPathName();
        return ::testing::AssertionSuccess() << "wrote " << reference.getFullPathName();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no reference image " << reference.getFullPathName()
                                             << " (make it with tools/update-reference-images.sh)";

    // Both sides are brought to ARGB, so a reference that was loaded without an alpha channel is
    // compared on the same four channels.
    const auto actual = image.convertedToFormat (juce::Image::ARGB);
    const auto wanted = expected.convertedToFormat (juce::Image::ARGB);
    const int different = CountDifferentPixels (actual, wanted, tolerance.channelTolerance);
    // The lower bound matters: the -1 for unequal sizes would otherwise pass as being within
    // maxDifferentPixels.
    if (different >= 0 && different <= tolerance.maxDifferentPixels)
        return ::testing::AssertionSuccess();

    const auto actualFile = outputFile (path, ".actual");
    writePng (actual, actualFile);
    auto failure = ::testing::AssertionFailure();
    // Images of unequal size cannot be paired pixel by pixel, so this case reports both sizes and
    // writes no difference image.
    if (different < 0)
        return failure << path << ": size " << actual.getWidth() << "x" << actual.getHeight() << ", reference "
                       << wanted.getWidth() << "x" << wanted.getHeight() << "; rendered image in "
                       << actualFile.getFullPathName();

    const auto diffFile = outputFile (path, ".diff");
    writePng (differenceImage (actual, wanted, tolerance.channelTolerance), diffFile);
    return failure << path << ": " << different << " pixels differ by more than " << tolerance.channelTolerance
                   << " (allowed " << tolerance.maxDifferentPixels << "); rendered image in "
                   << actualFile.getFullPathName() << ", difference in " << diffFile.getFullPathName();
}
}
