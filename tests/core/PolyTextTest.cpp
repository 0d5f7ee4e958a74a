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

TEST (PolyPath, SubPathsClosingAndReuse)
{
    juce::Path square;
    square.startNewSubPath (0, 0);
    square.lineTo (10, 0);
    square.lineTo (10, 10);
    square.lineTo (0, 10);
    square.closeSubPath();

    PolyList list;
    list.AddPath (square, Zero(), false, 1.0, 0.0);
    ASSERT_EQ (list.GetCount(), 1);  // the leading empty polyline is reused
    const Poly& p = *list.GetPoly (0);
    ASSERT_EQ (p.GetCount(), 5);
    EXPECT_EQ (p.GetPosition (2)[1], -10.0);  // y flipped
    EXPECT_TRUE (p.IsClosed());

    PolyList open;
    open.AddPath (square, Zero(), true, 1.0, 0.0);
    EXPECT_EQ (open.GetPoly (0)->GetCount(), 4);

    // A closing point that already equals the start adds nothing; two sub-paths give two polylines.
    juce::Path two;
    two.startNewSubPath (0, 0);
    two.lineTo (5, 0);
    two.lineTo (0, 0);
    two.closeSubPath();
    two.startNewSubPath (20, 0);
    two.lineTo (30, 0);
    PolyList both;
    both.AddPath (two, POSITION (100, 0, 1, 0, 0, 0, 0, 0, 0), false, 2.0, 0.5);
    ASSERT_EQ (both.GetCount(), 2);
    EXPECT_EQ (both.GetPoly (0)->GetCount(), 3);
    EXPECT_EQ (both.GetPoly (1)->GetPosition (1)[0], 160.0);  // scaled, then moved
    EXPECT_EQ (both.GetPoly (1)->GetPosition (1)[2], 2.0);

    PolyList empty;
    empty.AddPath (juce::Path(), Zero(), false, 1.0, 0.0);
    ASSERT_EQ (empty.GetCount(), 1);
    EXPECT_EQ (empty.GetPoly (0)->GetCount(), 0);

    // A quadratic piece becomes arcs from the current point to its end.
    juce::Path curve;
    curve.startNewSubPath (0, 0);
    curve.quadraticTo (50, -50, 100, 0);
    PolyList curved;
    curved.AddPath (curve, Zero(), false, 1.0, 0.0);
    const Poly& c = *curved.GetPoly (0);
    ASSERT_GT (c.GetCount(), 3);
    EXPECT_NEAR (c.GetLastVertex()->end[0], 100.0, 1e-4);
    int arcs = 0;
    for (int i = 0; i < c.GetCount(); ++i)
        arcs += c.GetVertex (i)->direction != 0 ? 1 : 0;
    EXPECT_GT (arcs, 0);
}

TEST (PolyText, BuiltInTypefaceOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Path path;
    juce::Rectangle<float> bounds;
    PolyList::Text2Path (path, bounds, "Hello", juce::String(), 20.0, false, false);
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

TEST (PolyText, WorkerThreadWaitsForTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Path path;
    juce::Rectangle<float> bounds;
    std::atomic<bool> done { false };
    std::thread worker ([&]
    {
        PolyList::Text2Path (path, bounds, "Az", juce::String(), 12.0, false, false);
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
    PolyList::Text2Path (direct, directBounds, "Az", juce::String(), 12.0, false, false);
    EXPECT_EQ (direct.getBounds(), path.getBounds());
    EXPECT_EQ (directBounds, bounds);
}
