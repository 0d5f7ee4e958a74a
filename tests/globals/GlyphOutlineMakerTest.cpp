// Text outlines from the framework's font engine: on the message thread, from
// a worker that waits for it, and through the global object's application
// services into polylines.
#include "globals/GlyphOutlineMaker.h"

#include "core/PolyList.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <thread>

using namespace Corvantix;

namespace
{
POSITION Zero() { return POSITION (0, 0, 0, 0, 0, 0, 0, 0, 0); }
}

TEST (GlyphOutlines, BuiltInTypefaceOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Path path;
    juce::Rectangle<float> bounds;
    GlyphOutlineMaker::Text2Path (path, bounds, "Hello", juce::String(), 20.0, false, false);
    EXPECT_FALSE (path.isEmpty());
    EXPECT_GT (bounds.getWidth(), 20.0f);
    EXPECT_NEAR (bounds.getBottom() - bounds.getY(), bounds.getHeight(), 1e-3);
    EXPECT_LT (bounds.getY(), 0.0f);  // above the baseline at y = 0
    EXPECT_GE (path.getBounds().getX(), -1.0f);

    PolyList list;
    list.AddText ("O", juce::String(), false, 20.0, 1.0, false, Zero(), false, true);
    ASSERT_GE (list.GetCount(), 2);  // outer and inner contour of the letter
    // Every contour closes and lies at the one height, curves included.
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const Poly& contour = *list.GetPoly (i);
        ASSERT_GT (contour.GetCount(), 2);
        EXPECT_TRUE (contour.IsClosed()) << i;
        for (int k = 0; k < contour.GetCount(); ++k)
            EXPECT_EQ (contour.GetPosition (k)[2], 1.0);
    }

    // Filled, the letter is an outline with a hole.
    list.ProcessShapes (true, false, false, 0.0, false, false);
    EXPECT_EQ (list.GetCount(), 2);
}

TEST (GlyphOutlines, WorkerThreadWaitsForTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Path path;
    juce::Rectangle<float> bounds;
    std::atomic<bool> done { false };
    std::thread worker ([&]
    {
        GlyphOutlineMaker::Text2Path (path, bounds, "Az", juce::String(), 12.0, false, false);
        done = true;
    });
    // The outline can only come from the message loop run here.
    for (int i = 0; i < 200 && ! done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    worker.join();
    EXPECT_TRUE (done);
    EXPECT_FALSE (path.isEmpty());
    EXPECT_GT (bounds.getWidth(), 0.0f);

    // The same outline as on the message thread itself.
    juce::Path direct;
    juce::Rectangle<float> directBounds;
    GlyphOutlineMaker::Text2Path (direct, directBounds, "Az", juce::String(), 12.0, false, false);
    EXPECT_EQ (direct.getBounds(), path.getBounds());
    EXPECT_EQ (directBounds, bounds);
}
