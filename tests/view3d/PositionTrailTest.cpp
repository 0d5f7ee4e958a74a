// The trail of the machine position: the ring (newest points kept, repeats
// dropped, breaks that join nothing) without GL, and the trail drawn in the
// view while the simulator moves the machine, cleared by a reset.
#include "ViewFixture.h"
#include "globals/SimulatedMachine.h"
#include "view3d/GlobalSceneSource.h"
#include "view3d/gl/PositionTrail.h"

using namespace View3DTest;

namespace
{
const std::array<double, 9> noOrigin {};

/** Segments of a strip that show: both ends in the trail's colour and apart. */
std::vector<std::pair<PositionTrail::StripVertex, PositionTrail::StripVertex>>
    shownSegments (const std::vector<PositionTrail::StripVertex>& strip)
{
    std::vector<std::pair<PositionTrail::StripVertex, PositionTrail::StripVertex>> shown;
    for (size_t i = 1; i < strip.size(); ++i)
    {
        const auto &a = strip[i - 1], &b = strip[i];
        if (a.visible && b.visible && (a.x != b.x || a.y != b.y || a.z != b.z))
            shown.push_back ({ a, b });
    }
    return shown;
}

void record (PositionTrail& trail, double x, double y, double z = 0.0)
{
    trail.currentPosition = POSITION (x, y, z);
    trail.AddPosition();
}
} // namespace

TEST (PositionTrailRing, KeepsTheNewestPointsAndDropsRepeats)
{
    PositionTrail trail (juce::Colours::white, 128, noOrigin);
    EXPECT_EQ (trail.GetSize(), 128);
    EXPECT_TRUE (trail.BuildStrip (0).empty());
    // The first position is recorded even at the origin.
    record (trail, 0, 0);
    EXPECT_EQ (trail.GetPointCount(), 1);
    for (int i = 1; i < 130; ++i)
    {
        record (trail, i, 0);
        record (trail, i, 0);   // the same position again: not recorded
    }
    EXPECT_EQ (trail.GetPointCount(), 128);
    const auto strip = trail.BuildStrip (0);
    ASSERT_EQ (strip.size(), 128u);
    EXPECT_EQ (strip.front().x, 129.0f) << "newest first";
    EXPECT_EQ (strip.back().x, 2.0f) << "the two oldest were overwritten";
    EXPECT_EQ (shownSegments (strip).size(), 127u);

    // The tool offset is added; each group takes its own three axes with their origins.
    std::array<double, 9> origin {};
    origin[0] = 100.0;
    origin[7] = -5.0;
    PositionTrail shifted (juce::Colours::white, 128, origin);
    shifted.toolOffset = POSITION (0, 0, -2);
    shifted.currentPosition = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
    shifted.AddPosition();
    const auto xyz = shifted.BuildStrip (0), abc = shifted.BuildStrip (1), uvw = shifted.BuildStrip (2);
    ASSERT_FALSE (xyz.empty());
    ASSERT_FALSE (abc.empty());
    ASSERT_FALSE (uvw.empty());
    EXPECT_EQ (xyz[0].x, 101.0f);
    EXPECT_EQ (xyz[0].z, 1.0f);
    EXPECT_EQ (abc[0].x, 4.0f);
    EXPECT_EQ (uvw[0].y, 3.0f);

    // A reset empties the ring and keeps its size; the machine standing
    // where it was is the trail's new start.
    trail.Reset();
    EXPECT_EQ (trail.GetSize(), 128);
    EXPECT_EQ (trail.GetPointCount(), 0);
    EXPECT_TRUE (trail.BuildStrip (0).empty());
    record (trail, 129, 0);
    EXPECT_EQ (trail.GetPointCount(), 1);
}

TEST (PositionTrailRing, ABreakJoinsNothing)
{
    PositionTrail trail (juce::Colours::white, 128, noOrigin);
    record (trail, 0, 0);
    record (trail, 10, 0);
    trail.AddBreak();
    record (trail, 10, 50);
    record (trail, 20, 50);
    trail.AddBreak();
    trail.AddBreak();
    record (trail, 30, 50);
    EXPECT_EQ (trail.GetPointCount(), 5);
    const auto shown = shownSegments (trail.BuildStrip (0));
    // Only the moves between two points of one stretch show.
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].first.x, 20.0f);
    EXPECT_EQ (shown[0].second.x, 10.0f);
    EXPECT_EQ (shown[0].second.y, 50.0f);
    EXPECT_EQ (shown[1].first.x, 10.0f);
    EXPECT_EQ (shown[1].second.x, 0.0f);
    // A break right after a position keeps the same position as a point of
    // its own (the trail goes on from where the machine stands).
    record (trail, 30, 50);
    EXPECT_EQ (trail.GetPointCount(), 5);
    trail.AddBreak();
    record (trail, 30, 50);
    EXPECT_EQ (trail.GetPointCount(), 6);

    // Breaks overwrite the oldest points as positions do.
    PositionTrail small (juce::Colours::white, 128, noOrigin);
    for (int i = 0; i < 128; ++i)
        record (small, i, 0);
    for (int i = 0; i < 128; ++i)
        small.AddBreak();
    EXPECT_EQ (small.GetPointCount(), 0);
    EXPECT_TRUE (shownSegments (small.BuildStrip (0)).empty());
}

//==============================================================================
namespace
{
/** The view over the application's machine, moved by the built-in simulator. */
class TrailView : public ViewFixture
{
protected:
    ViewSceneSource* GetSource() override { return &global; }

    void SetUp() override
    {
        ViewFixture::SetUp();
        auto& s = MySettings;
        s.displayGrid = s.displayLimits = s.displayAxesLines = s.displayAxesCenter = s.displayExtents = 0;
        s.displayPosition = 0;
        s.displayToolpathHistory = 1;
        s.ui3DColorToolpathHistory = trailColour.getARGB();
        s.ui3DRefresh = 25;
        view->Recreate();
        Frame (20.0f, 15.0f, 70.0f);
        machine = std::make_unique<PanelsTest::SimulatedMachine>();
    }

    void TearDown() override
    {
        machine.reset();
        ViewFixture::TearDown();
    }

    /** Runs the code on the simulator, drawing frames until it has ended. */
    void RunDrawing (const juce::String& code)
    {
        ASSERT_TRUE (PanelsTest::SimulatedMachine::Run (code));
        EXPECT_TRUE (PanelsTest::SimulatedMachine::WaitFor (
            [this] {
                Render();
                return PanelsTest::SimulatedMachine::IsIdle() && MyGlobals.machineState.IsBuffEmpty();
            },
            waitLimitMs));
        // Once more after a refresh interval: the point where the machine came to rest.
        PumpUntil ([] { return false; }, 60);
        Render();
    }

    const juce::Colour trailColour { 0xffff00ff };
    GlobalSceneSource global;
    std::unique_ptr<PanelsTest::SimulatedMachine> machine;
};
} // namespace

TEST_F (TrailView, TheSimulatorsMovesLeaveATrailThatAResetClears)
{
    const juce::Colour back (MySettings.ui3DColorBack);
    auto image = Render();
    EXPECT_FALSE (ColourNear (image, PixelOf (20, 0, 0), trailColour, 2));

    RunDrawing ("G90 G21 G1 X40 F3000\nG1 Y30\n");
    EXPECT_NEAR (PanelsTest::SimulatedMachine::MotorPosition (0), 40.0, 1e-6);
    EXPECT_GT (view->GetRenderer().GetTrailPointCount(), 2);
    image = Render();
    // The trail lies on both moves, in its colour; the rest is background.
    EXPECT_TRUE (ColourNear (image, PixelOf (20, 0, 0), trailColour, 1)) << "the move along X";
    EXPECT_TRUE (ColourNear (image, PixelOf (40, 15, 0), trailColour, 1)) << "the move along Y";
    EXPECT_TRUE (ColourNear (image, PixelOf (20, 15, 0), back, 0, 4)) << "away from the moves";

    // Hidden, the trail goes on recording but is not drawn.
    MySettings.displayToolpathHistory = 0;
    image = Render();
    EXPECT_FALSE (ColourNear (image, PixelOf (20, 0, 0), trailColour, 2));
    MySettings.displayToolpathHistory = 1;

    // A reset (the view command) clears it; the machine's next moves draw anew.
    view->ResetTrail();
    image = Render();
    EXPECT_LE (view->GetRenderer().GetTrailPointCount(), 1);
    EXPECT_FALSE (ColourNear (image, PixelOf (20, 0, 0), trailColour, 2));
    EXPECT_FALSE (ColourNear (image, PixelOf (40, 15, 0), trailColour, 2));
    RunDrawing ("G1 X0\n");
    image = Render();
    EXPECT_TRUE (ColourNear (image, PixelOf (20, 30, 0), trailColour, 1)) << "the new move";
    EXPECT_FALSE (ColourNear (image, PixelOf (20, 0, 0), trailColour, 2)) << "the old moves stay cleared";
}
