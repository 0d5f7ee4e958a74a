#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace CorvantixTest
{
/** How far a rendered image may be from its reference: a pixel counts as
    different when one of its four channels differs by more than
    channelTolerance; the images match while no more than maxDifferentPixels
    pixels differ. */
struct ImageTolerance
{
    int channelTolerance = 8;
    int maxDifferentPixels = 0;
};

/** The component and its children painted into an ARGB image of its size,
    with no desktop window needed. Transparent where nothing is painted. */
juce::Image RenderComponent (juce::Component& component);

/** Compares an image with the reference PNG at CORVANTIX_TEST_DATA_DIR/path
    (for example "shell/buttons.png").

    With the environment variable CORVANTIX_UPDATE_REFERENCES set to anything
    but "" or "0" the image is written as the new reference instead and the
    check passes: re-rendering after a deliberate change of the look is one
    command (tools/update-reference-images.sh). On a mismatch the rendered
    image and a difference image (changed pixels in red over a faint copy)
    are written under CORVANTIX_TEST_OUTPUT_DIR with the same path, and the
    message names them. */
::testing::AssertionResult MatchesReference (const juce::Image& image, const juce::String& path,
                                             ImageTolerance tolerance = {});

/** Number of pixels of a and b (of equal size) beyond the tolerance; -1 when the sizes differ. */
int CountDifferentPixels (const juce::Image& a, const juce::Image& b, int channelTolerance);

/** True while references are being rewritten (see MatchesReference). */
bool UpdatingReferences();
}
