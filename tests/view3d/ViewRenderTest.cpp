// The 3D view on the desktop, drawn by Mesa's software renderer: known
// programs from the four directions compared with committed references,
// colours probed where the program's moves land, the highlights, picking,
// a reload while the view draws, and an empty program.
#include "ViewFixture.h"

#include <thread>

using namespace View3DTest;

namespace
{
// A square at Z 0 (lines 2 to 5), a rapid up and over (line 6), an arc
// (line 7) and a helix that climbs while it turns (line 8).
const char* const shapes = "G21 G90 G17\n"       // 0
                           "G0 X0 Y0 Z0\n"        // 1
                           "G1 X40 F500\n"        // 2
                           "G1 Y40\n"             // 3
                           "G1 X0\n"              // 4
                           "G1 Y0\n"              // 5
                           "G0 X70 Y20 Z10\n"     // 6
                           "G2 X90 Y20 I10 J0\n"  // 7
                           "G2 X70 Y20 Z30 I-10 J0\n" // 8
                           "M30\n";

struct ViewCase
{
    const char* name;
    std::array<float, 3> angles;
};

class ViewRender : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Load (shapes);
        ASSERT_TRUE (program->success);
        ASSERT_GT (store.GetVertexCount(), 0);
        Frame (45.0f, 20.0f, 110.0f);
    }
    const juce::Colour feed { 0xfff5deb3 }, traverse { 0xff008080 };
};
} // namespace

TEST_F (ViewRender, FourDirectionsMatchTheirReferences)
{
    const ViewCase cases[] = {
        { "top", Comp_OpenGL::topView },
        { "front", Comp_OpenGL::frontView },
        { "side", Comp_OpenGL::sideView },
        { "iso", Comp_OpenGL::perspectiveView },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Frame (45.0f, 20.0f, 110.0f, c.angles);
        const auto image = Render();
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), width);
        EXPECT_TRUE (CorvantixTest::MatchesReference (image, juce::String ("view3d/") + c.name + ".png",
                                                      { 40, width * height / 100 }));
        // The feed moves in their colour where the camera puts them: the
        // square's top edge and the arc's far point.
        EXPECT_TRUE (ColourNear (image, PixelOf (35, 40, 0), feed, 2)) << "square";
        EXPECT_TRUE (ColourNear (image, PixelOf (80, 30, 10), feed, 2)) << "arc";
    }
}

TEST_F (ViewRender, MovesTakeTheColoursOfTheirKinds)
{
    auto image = Render();
    // From the top: the rapid from (0, 0) to (70, 20) in the traverse colour,
    // the feeds in theirs, the background between them.
    EXPECT_TRUE (ColourNear (image, PixelOf (35, 10, 5), traverse, 2));
    EXPECT_TRUE (ColourNear (image, PixelOf (40, 20, 0), feed, 2));
    EXPECT_TRUE (ColourNear (image, PixelOf (20, 25, 0), juce::Colour (MySettings.ui3DColorBack), 0, 4)) << "inside the square";
    // Another colour setting takes effect at the next load.
    MySettings.ui3DColorToolpathLine = 0xff00ff00;
    Load (shapes);
    image = Render();
    EXPECT_TRUE (ColourNear (image, PixelOf (40, 20, 0), juce::Colours::lime, 2));
    EXPECT_TRUE (ColourNear (image, PixelOf (80, 30, 10), feed, 2)) << "arcs have their own colour";
}

TEST_F (ViewRender, SelectedAndHoveredLinesShowAsBordersAroundThePath)
{
    const auto before = Render();
    const auto on = PixelOf (40, 20, 0);
    // The selected line (3, the square's right edge) is drawn wider in the
    // selected colour under the path: red beside it, the path on it.
    source.Select ({ 3 });
    auto image = Render();
    const auto beside = image.getPixelAt (on.x + 2, on.y);
    EXPECT_GT (beside.getRed(), 120) << beside.toString();
    EXPECT_LT (beside.getGreen(), 90) << beside.toString();
    EXPECT_TRUE (ColourNear (image, on, feed, 1));
    EXPECT_EQ (before.getPixelAt (on.x + 2, on.y).getRed(), juce::Colour (MySettings.ui3DColorBack).getRed())
        << "nothing there without the selection";
    // Another line keeps its look.
    const auto other = PixelOf (20, 40, 0);
    EXPECT_EQ (image.getPixelAt (other.x, other.y - 2), before.getPixelAt (other.x, other.y - 2));
    EXPECT_TRUE (CorvantixTest::MatchesReference (image, "view3d/selected.png", { 40, width * height / 100 }));

    // The line under the mouse in the hover colour.
    source.Select ({});
    view->GetRenderer().SetMousePos (other.x, height - other.y);
    image = Render();
    EXPECT_EQ (view->GetRenderer().GetHoverLine(), 4);
    const auto hover = image.getPixelAt (other.x, other.y - 2);
    EXPECT_GT (hover.getBlue(), hover.getRed() + 40) << hover.toString();
}

TEST_F (ViewRender, PickingFindsTheLineUnderEveryPoint)
{
    struct Probe
    {
        float x, y, z;
        int line;
    };
    const Probe probes[] = {
        { 20, 0, 0, 2 }, { 40, 25, 0, 3 }, { 15, 40, 0, 4 }, { 0, 30, 0, 5 }, { 80, 30, 10, 7 }, { 80, 10, 20, 8 },
    };
    for (const auto& p : probes)
    {
        const auto at = PixelOf (p.x, p.y, p.z);
        view->GetRenderer().SetMousePos (at.x, height - at.y);
        Render();
        EXPECT_EQ (view->GetRenderer().GetHoverLine(), p.line) << p.x << " " << p.y;
    }
    // Empty background picks nothing; the mouse at x 0 never picks.
    const auto empty = PixelOf (20, 25, 0);
    view->GetRenderer().SetMousePos (empty.x, height - empty.y);
    Render();
    EXPECT_EQ (view->GetRenderer().GetHoverLine(), -1);
}

TEST_F (ViewRender, KeepAliveFramesPutBackTheirPictureOnlyWhileNothingChanged)
{
    auto& renderer = view->GetRenderer();
    auto differing = [this] (const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    const auto drawn = Render();
    // The first keep-alive draws and keeps its picture, the next puts it back.
    Render (true);
    const int reused = renderer.GetReusedFrameCount();
    EXPECT_EQ (differing (Render (true), drawn), 0) << "the kept picture is the drawn one";
    EXPECT_EQ (renderer.GetReusedFrameCount(), reused + 1);

    // Whatever changed without a repaint request shows at the next keep-alive.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "setting", [] { MySettings.ui3DColorBack = 0xff203040; } },
        { "selection", [this] { source.Select ({ 3 }); } },
        { "camera", [this] { view->SetPan (30.0f, 30.0f); } },
        { "machine", [this] {
             source.inputs.machine = POSITION (20, 25, 0);
             view->GetRenderer().UpdatePositions();
         } },
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        Render (true);
        const auto kept = Render (true);
        const int before = renderer.GetReusedFrameCount();
        change();
        const auto shown = Render (true);
        EXPECT_EQ (renderer.GetReusedFrameCount(), before) << "drawn again";
        EXPECT_GT (differing (kept, shown), 20);
    }
}

TEST_F (ViewRender, AKeepAliveDrawsNoFrameWhileThePictureOnTheDisplayIsStillRight)
{
    auto& renderer = view->GetRenderer();
    // A frame drawn for a change, as any frame, and waited for to its end.
    auto drawAndSettle = [&] (std::function<void()> trigger) {
        auto at = std::make_shared<std::atomic<int>> (-1);
        renderer.CaptureNextFrame ([at, &renderer] (const juce::Image&) { at->store (renderer.GetFrameCount()); });
        trigger();
        ASSERT_TRUE (PumpUntil ([at] { return at->load() >= 0; }));
        ASSERT_TRUE (renderer.WaitForFrameAfter (at->load(), waitLimitMs));
    };
    Render();
    drawAndSettle ([this] { view->TriggerRepaint(); });

    // Not even the first keep-alive after an ordinary frame draws the scene.
    const int reused = renderer.GetReusedFrameCount();
    EXPECT_FALSE (renderer.TriggerKeepAlive());
    EXPECT_FALSE (renderer.TriggerKeepAlive());
    EXPECT_EQ (renderer.GetReusedFrameCount(), reused + 2);

    // Whatever changed without a repaint request asks for a frame, and once
    // that frame has shown it the picture is right again.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "setting", [] { MySettings.ui3DColorBack = 0xff203040; } },
        { "selection", [this] { source.Select ({ 3 }); } },
        { "camera", [this] { view->SetPan (30.0f, 30.0f); } },
        { "machine", [this] {
             source.inputs.machine = POSITION (20, 25, 0);
             view->GetRenderer().UpdatePositions();
         } },
        { "mouse", [this] { view->GetRenderer().SetMousePos (10, 10); } },
        { "program", [this] {
             Load ("G0 X0 Y0\nG1 X10 F100\nM30\n");
             source.inputs.programOk = true;
             source.inputs.allMin = source.inputs.feedMin = POSITION (0, 0, 0);
             source.inputs.allMax = source.inputs.feedMax = POSITION (10, 0, 0);
             view->GetRenderer().UpdatePositions();
         } },
        { "extents", [this] {
             source.inputs.allMax = POSITION (12, 3, 0);
             view->GetRenderer().UpdatePositions();
         } },
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        change();
        bool asked = false;
        drawAndSettle ([&] { asked = renderer.TriggerKeepAlive(); });
        EXPECT_TRUE (asked);
        // A new program's frame uploads it and shows its extents with it.
        EXPECT_FALSE (renderer.TriggerKeepAlive());
    }
}

TEST_F (ViewRender, TheMachineIsCheckedAtTheDisplaysRefreshAndNotWhileTheViewIsHidden)
{
    // The display's refresh, counted on a window of the test's own.
    juce::Component clockWindow;
    clockWindow.setBounds (width + 20, 0, 40, 40);
    clockWindow.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    clockWindow.setVisible (true);
    int refreshes = 0;
    juce::VBlankAttachment clock (&clockWindow, [&refreshes] { ++refreshes; });

    // A hidden view reads no machine position, however often the display
    // refreshes and however short the check's period.
    view->setVisible (false);
    view->StartTimer (10);
    const int before = source.reads.load();
    ASSERT_TRUE (PumpUntil ([&] { return refreshes >= 30; }));
    EXPECT_EQ (source.reads.load(), before) << "a hidden view checks nothing";

    // Shown again, the checks go on, and a move of the machine is drawn.
    view->setVisible (true);
    Render();
    auto& renderer = view->GetRenderer();
    const int frames = renderer.GetFrameCount();
    const int reads = source.reads.load();
    source.inputs.machine = POSITION (20, 25, 0);
    EXPECT_TRUE (PumpUntil ([&] { return source.reads.load() > reads && renderer.GetFrameCount() > frames; }));
    view->StopTimer();
}

TEST_F (ViewRender, WithoutAProgramTheMouseIsPickedOnceAndTheKeptPictureServes)
{
    // An empty program has no path to pick from: the pick is done (nothing
    // under the mouse), not put off to every later frame, which would draw
    // the scene again at every keep-alive.
    auto& renderer = view->GetRenderer();
    store.Clear();
    Load ("M30\n");
    ASSERT_EQ (store.GetVertexCount(), 0);
    renderer.SetMousePos (width / 2, height / 2);
    Render();
    EXPECT_EQ (renderer.GetHoverLine(), -1);
    Render (true);
    const int reused = renderer.GetReusedFrameCount();
    Render (true);
    EXPECT_EQ (renderer.GetReusedFrameCount(), reused + 1) << "the kept picture is put back, the scene not drawn again";

    // Once that frame has ended, the picture on the display is right: a
    // keep-alive asks for no frame at all.
    auto at = std::make_shared<std::atomic<int>> (-1);
    renderer.CaptureNextFrame ([at, &renderer] (const juce::Image&) { at->store (renderer.GetFrameCount()); });
    view->TriggerRepaint();
    ASSERT_TRUE (PumpUntil ([at] { return at->load() >= 0; }));
    ASSERT_TRUE (renderer.WaitForFrameAfter (at->load(), waitLimitMs));
    EXPECT_FALSE (renderer.TriggerKeepAlive());
}

TEST_F (ViewRender, CompletedPartTakesItsColourWhileTheProgramRuns)
{
    source.inputs.executingLine = 4;
    auto image = Render();
    const juce::Colour completed (MySettings.ui3DColorToolpathCompleted);
    EXPECT_TRUE (ColourNear (image, PixelOf (33, 0, 0), completed, 2)) << "line 2 ran";
    EXPECT_TRUE (ColourNear (image, PixelOf (40, 20, 0), completed, 2)) << "line 3 ran";
    EXPECT_TRUE (ColourNear (image, PixelOf (20, 40, 0), feed, 2)) << "line 4 runs";
    MySettings.displayCompleted = 0;
    image = Render();
    EXPECT_TRUE (ColourNear (image, PixelOf (33, 0, 0), feed, 2));
}

TEST_F (ViewRender, OneDrawCallPerBlockAndAnEmptyProgramDrawsNothing)
{
    Render();
    EXPECT_EQ (view->GetRenderer().GetUploadedBlockCount(), 1);
    EXPECT_EQ (view->GetRenderer().GetToolpathDrawCalls(), 1);

    // A program without moves: no batch stays, and with the furniture off
    // (the tool's tip, always drawn, out of sight) every pixel is the background.
    source.inputs.machine = POSITION (5000, 5000, 0);
    auto& s = MySettings;
    s.displayGrid = s.displayLimits = s.displayAxesLines = s.displayAxesCenter = s.displayExtents = s.displayPosition = 0;
    store.Clear();
    Load ("M30\n");
    const auto image = Render();
    EXPECT_EQ (store.GetVertexCount(), 0);
    EXPECT_EQ (view->GetRenderer().GetUploadedBlockCount(), 0);
    EXPECT_EQ (view->GetRenderer().GetToolpathDrawCalls(), 0);
    const juce::Colour back (s.ui3DColorBack);
    int other = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! ColourNear (image, { x, y }, back, 0, 2))
                ++other;
    EXPECT_EQ (other, 0);
}

TEST_F (ViewRender, ReloadingWhileTheViewDrawsReadsNoFreedVertices)
{
    // A load replaces the store's blocks while frames upload and highlight
    // them; under the sanitizer a read of a freed block fails the test.
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "G1 X" + std::to_string (i % 97) + " Y" + std::to_string ((i * 7) % 61) + " F900\n";
    source.Select ({ 1, 5, 50, 900, 2999 });
    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };
    std::thread loader ([&] {
        for (int i = 0; i < 12 && ! stop.load(); ++i)
        {
            const std::string& text = i % 2 == 0 ? big : std::string (shapes);
            store.SetViewSettings (ToolpathViewSettings::FromRecord (MySettings));
            program->LoadMemory (nullptr, nullptr, &store, false, text.data(), (int) text.size(), L"r.nc", true);
            program->WaitForLoad (waitLimitMs);
            ++loads;
        }
    });
    int frames = 0;
    while ((loads.load() < 12 || frames < 20) && frames < 2000)
    {
        view->GetRenderer().SetMousePos (100 + frames % 50, 100);
        const int before = view->GetRenderer().GetFrameCount();
        view->TriggerRepaint();
        view->GetRenderer().WaitForFrameAfter (before, 2000);
        if (frames % 5 == 0)
            store.Clear();
        ++frames;
    }
    stop = true;
    loader.join();
    EXPECT_EQ (loads.load(), 12);
    EXPECT_GT (frames, 3);
    Render();
}

TEST_F (ViewRender, MarkersFollowTheMachineAndTheSimulation)
{
    auto& s = MySettings;
    s.displayGrid = s.displayLimits = s.displayAxesLines = s.displayAxesCenter = s.displayExtents = 0;
    store.Clear();
    Load ("M30\n");
    Frame (0, 0, 60.0f);
    // Seen from the top, the tool is a lit disc centred on the machine
    // position: something other than the background around that point.
    const juce::Colour back (s.ui3DColorBack);
    auto marked = [back] (const juce::Image& image, juce::Point<int> p) {
        int marked = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
            {
                const auto c = image.getPixelAt (p.x + dx, p.y + dy);
                const int d = std::abs (c.getRed() - back.getRed()) + std::abs (c.getGreen() - back.getGreen())
                            + std::abs (c.getBlue() - back.getBlue());
                marked += d > 60 ? 1 : 0;
            }
        return marked > 20;
    };
    source.inputs.machine = POSITION (10, 5, 0);
    auto image = Render();
    EXPECT_TRUE (marked (image, PixelOf (10, 5, 0)));
    EXPECT_FALSE (marked (image, PixelOf (-10, -5, 0)));
    source.inputs.machine = POSITION (-10, -5, 0);
    image = Render();
    EXPECT_TRUE (marked (image, PixelOf (-10, -5, 0)));
    EXPECT_FALSE (marked (image, PixelOf (10, 5, 0)));
    // The simulation marker shows only while the listing shows it.
    view->SetSimPosition (true, POSITION (15, -10, 0));
    image = Render();
    EXPECT_TRUE (view->GetRenderer().IsSimShown());
    EXPECT_TRUE (marked (image, PixelOf (15, -10, 0)));
    view->SetSimPosition (false, POSITION (15, -10, 0));
    image = Render();
    EXPECT_FALSE (marked (image, PixelOf (15, -10, 0)));
}
