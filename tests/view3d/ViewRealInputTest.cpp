// The 3D view driven by real X input (xdotool): a right drag rotates, a left
// drag pans, the wheel zooms, and a double click on a line of the toolpath
// selects it in the listing. Runs as one test process on its own.
#include "ViewFixture.h"
#include "input/XDo.h"

using namespace View3DTest;

namespace
{
const char* const square = "G21 G90\n"
                           "G0 X0 Y0 Z0\n"
                           "G1 X40 F500\n"
                           "G1 Y40\n"
                           "G1 X0\n"
                           "G1 Y0\n"
                           "M30\n";

class ViewRealInput : public ViewFixture
{
protected:
    void SetUp() override
    {
        if (! XDo::IsAvailable())
            GTEST_SKIP() << "xdotool is not installed";
        ViewFixture::SetUp();
        Load (square);
        Frame (20.0f, 20.0f, 80.0f);
        view->toFront (true);
        Render();
        // The window is mapped and has drawn once.
        ASSERT_TRUE (PumpUntil ([this] { return view->isShowing() && view->getPeer() != nullptr; }));
    }
};

/** Presses a button, moves by (dx, dy) in small steps, and releases it once
    the framework has handled the last move: a move handled after the release
    is no drag any more, and a loaded machine may handle them that late. */
bool dragWith (int button, juce::Component& c, juce::Point<int> from, int dx, int dy)
{
    const auto p = c.localPointToGlobal (from);
    juce::StringArray a { "mousemove", juce::String (p.x), juce::String (p.y), "sleep", "0.05", "mousedown",
                          juce::String (button) };
    for (int i = 1; i <= 10; ++i)
    {
        a.add ("mousemove_relative");
        a.add ("--");
        a.add (juce::String (dx * i / 10 - dx * (i - 1) / 10));
        a.add (juce::String (dy * i / 10 - dy * (i - 1) / 10));
        a.add ("sleep");
        a.add ("0.02");
    }
    // The drags as the component gets them.
    struct LastDrag : juce::MouseListener
    {
        juce::Point<int> at { -1, -1 };
        void mouseDrag (const juce::MouseEvent& e) override { at = e.getPosition(); }
    } last;
    c.addMouseListener (&last, false);
    const bool moved = XDo::Run (a);
    const auto end = from + juce::Point<int> (dx, dy);
    const bool handled = moved && XDo::PumpUntil ([&] { return last.at == end; }, 5000);
    c.removeMouseListener (&last);
    return XDo::Run ({ "mouseup", juce::String (button) }) && handled;
}
} // namespace

TEST_F (ViewRealInput, RightDragRotatesLeftDragPansWheelZooms)
{
    const auto centre = view->getLocalBounds().getCentre();
    ASSERT_TRUE (dragWith (3, *view, centre, 100, 0));
    EXPECT_NEAR (view->GetRotation()[1], 0.5f, 0.02f) << "100 pixels to the right turn the Y angle by 0.5";
    EXPECT_NEAR (MySettings.display3DAngleY, 0.5, 0.02) << "the camera is kept in the settings";
    const auto rotated = Render();

    view->SetRotation (0, 0, 0);
    const auto panBefore = view->GetPan();
    const float unitsPerPixel = view->GetRenderer().GetCamera().SizeForFieldOfView() / (float) height;
    ASSERT_TRUE (dragWith (1, *view, centre, 0, 30));
    EXPECT_NEAR (view->GetPan()[1] - panBefore[1], 30.0f * unitsPerPixel, 2.0f * unitsPerPixel);
    EXPECT_NEAR (view->GetPan()[0], panBefore[0], 0.01f);

    const float fov = view->GetFieldOfView();
    ASSERT_TRUE (XDo::MoveTo (*view, centre));
    ASSERT_TRUE (XDo::Run ({ "click", "4" }));
    ASSERT_TRUE (PumpUntil ([&] { return view->GetFieldOfView() < fov; }, 3000));
    EXPECT_NEAR (view->GetFieldOfView(), fov / 1.1f, fov * 0.01f) << "one wheel step up zooms in";
    ASSERT_TRUE (XDo::Run ({ "click", "5" }));
    ASSERT_TRUE (PumpUntil ([&] { return std::abs (view->GetFieldOfView() - fov) < fov * 0.001f; }, 3000));

    // What the operator sees changed with the rotation.
    const auto plain = Render();
    EXPECT_GT (CorvantixTest::CountDifferentPixels (rotated, plain, 16), 100);
}

TEST_F (ViewRealInput, DoubleClickOnALineSelectsIt)
{
    // The square's right edge (line 3) under the pointer.
    const auto at = PixelOf (40, 20, 0);
    ASSERT_TRUE (XDo::MoveTo (*view, at));
    ASSERT_TRUE (PumpUntil ([this] { return view->GetRenderer().GetHoverLine() == 3; }, 5000));
    ASSERT_TRUE (XDo::Run ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    ASSERT_TRUE (PumpUntil ([this] { return listing.selectedLine == 3; }, 5000));

    // Ctrl and a double click clear the listing's line position instead.
    listing.selectedLine = -1;
    ASSERT_TRUE (XDo::Run ({ "keydown", "ctrl", "click", "--repeat", "2", "--delay", "80", "1", "keyup", "ctrl" }));
    ASSERT_TRUE (PumpUntil ([this] { return listing.cleared > 0; }, 5000));
    EXPECT_EQ (listing.selectedLine, -1);

    // Off the path nothing is selected.
    const auto off = PixelOf (20, 20, 0);
    ASSERT_TRUE (XDo::MoveTo (*view, off));
    ASSERT_TRUE (PumpUntil ([this] { return view->GetRenderer().GetHoverLine() == -1; }, 5000));
    ASSERT_TRUE (XDo::Run ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    XDo::Pump (300);
    EXPECT_EQ (listing.selectedLine, -1);
}
