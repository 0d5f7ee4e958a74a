// Text outlines of the shape commands drawn by the application's font
// engine, which the global object gives the interpreter.
#include "interpreter/features/FeatureFixture.h"

#include "globals/MyGlobalsCls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

using FeatureTest::Host;

TEST (FeatShapes, TextOutlinesBecomeShapes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Host h;
    h.exec ("(arrchr,100,LO)");
    ASSERT_EQ (h.exec ("G6.2 H2 P100 Q10 X50 Y5 D1"), 0) << h.message();
    EXPECT_EQ (h.unused(), "");
    EXPECT_EQ (h.state().motionMode, 62);
    // The L and the two outlines of the O.
    ASSERT_GE (h.state().shapeList.GetCount(), 3);
    double minX = 1e9, maxY = -1e9;
    for (int s = 0; s < h.state().shapeList.GetCount(); ++s)
    {
        const Corvantix::Poly& p = *h.state().shapeList.GetPoly (s);
        ASSERT_GT (p.GetCount(), 1);
        for (int i = 0; i < p.GetCount(); ++i)
        {
            minX = std::min (minX, p.GetPosition (i)[0]);
            maxY = std::max (maxY, p.GetPosition (i)[1]);
            EXPECT_EQ (p.GetPosition (i)[2], 0.0);                  // at the origin's height
            EXPECT_FALSE (std::isfinite (p.GetPosition (i)[3]));   // A to W are not given
        }
    }
    EXPECT_GE (minX, 49.0);
    EXPECT_GT (maxY, 10.0);     // capitals above the baseline at Y5, below the text height
    EXPECT_LT (maxY, 15.0);
}
