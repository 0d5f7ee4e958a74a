#pragma once

#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "settings/SettingsStruct.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "toolpath/GCode_Vertices.h"
#include "toolpath/ToolpathViewSettings.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"
#include "view3d/gl/ToolpathMeshList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace View3DTest
{
constexpr int waitLimitMs = 30000;

template <typename Pred>
bool PumpUntil (Pred pred, int limitMs = waitLimitMs)
{
    for (int waited = 0; ! pred() && waited < limitMs; waited += 5)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return pred();
}

/** The machine and the listing as a test sets them. */
struct TestSource : ViewSceneSource, ToolpathSelection
{
    void ReadInputs (SceneInputs& in) override
    {
        ++reads;
        in = inputs;
    }
    ToolpathSelection* GetSelection() override { return this; }
    void ForEachSelectedLine (int limit, const std::function<void (int)>& visit) override
    {
        const std::lock_guard<std::mutex> l (lock);
        for (int i = 0; i < (int) selected.size() && i < limit; ++i)
            visit (selected[(size_t) i]);
    }
    void Select (std::vector<int> lines)
    {
        const std::lock_guard<std::mutex> l (lock);
        selected = std::move (lines);
    }

    SceneInputs inputs;
    std::atomic<int> reads { 0 };   ///< how often the view asked
    std::mutex lock;
    std::vector<int> selected;
};

/** What a double click asked of the listing. */
struct ListingProbe : Comp_OpenGL::Host
{
    void SelectLine (int line) override { selectedLine = line; }
    void ClearLinePosition() override { ++cleared; }
    int selectedLine = -1;
    int cleared = 0;
};

/** A 3D view of its own on the desktop over a program loaded as File/Open
    loads it, with the settings at their defaults (gauges off, opaque
    toolpath, so that colours can be probed). */
class ViewFixture : public CorvantixTest::LookFixture
{
protected:
    static constexpr int width = 320, height = 240;

    void SetUp() override
    {
        LookFixture::SetUp();
        Interpreter::BuildCodeRowIndexes();
        auto& s = MySettings;
        s.displayGauges = 0;
        s.ui3DAlpha = 1.0;
        s.ui3DRefreshFast = 1;
        program = std::make_unique<Interpreter::ProgramCls>();
        program->ApplySettings (L"", s);
        view = std::make_unique<Comp_OpenGL> (store, s, GetSource());
        view->SetHost (&listing);
        view->setBounds (0, 0, width, height);
        view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view->setVisible (true);
    }

    /** The inputs the view reads (asked once, when the view is made). */
    virtual ViewSceneSource* GetSource() { return &source; }

    void TearDown() override
    {
        view.reset();
        program.reset();
        LookFixture::TearDown();
    }

    void Load (const std::string& text)
    {
        store.SetViewSettings (ToolpathViewSettings::FromRecord (MySettings));
        program->LoadMemory (nullptr, nullptr, &store, false, text.data(), (int) text.size(), L"view.nc", true);
        ASSERT_TRUE (program->WaitForLoad (waitLimitMs));
    }

    /** The camera looking at a square of size units about (x, y). */
    void Frame (float x, float y, float size, std::array<float, 3> angles = Comp_OpenGL::topView)
    {
        view->SetRotation (angles[0], angles[1], angles[2]);
        view->SetFieldOfView (view->GetRenderer().GetCamera().FieldOfViewForSize (size));
        view->SetPan (x, y);
    }

    /** The next drawn frame. */
    /** The next frame as an image; with keepAlive the frame is asked for as
        the view's timer does after a time without frames. */
    juce::Image Render (bool keepAlive = false)
    {
        struct Shot
        {
            std::mutex lock;
            juce::Image image;
            bool done = false;
        };
        auto shot = std::make_shared<Shot>();
        view->GetRenderer().CaptureNextFrame ([shot] (const juce::Image& image) {
            const std::lock_guard<std::mutex> l (shot->lock);
            shot->image = image;
            shot->done = true;
        });
        auto trigger = [this, keepAlive] {
            if (keepAlive)
                view->GetRenderer().TriggerKeepAlive();
            else
                view->TriggerRepaint();
        };
        trigger();
        auto done = [shot] {
            const std::lock_guard<std::mutex> l (shot->lock);
            return shot->done;
        };
        // The first frames of a context build the scene; each asks for the next.
        for (int tries = 0; tries < 100 && ! done(); ++tries)
            if (! PumpUntil (done, 300))
                trigger();
        const std::lock_guard<std::mutex> l (shot->lock);
        return shot->image;
    }

    /** Where a scene point lands in the view's image. */
    juce::Point<int> PixelOf (float x, float y, float z)
    {
        view->UpdatePositions();
        const auto c = view->GetRenderer().GetCamera();
        const float p[3] = { x, y, z };
        float px = -1, py = -1;
        c.Project (p, px, py);
        return { (int) std::floor (px), (int) std::floor (py) };
    }

    /** Some pixel within radius of p has the colour (per channel within tolerance). */
    static bool ColourNear (const juce::Image& image, juce::Point<int> p, juce::Colour colour, int radius = 1,
                            int tolerance = 24)
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                const auto c = image.getPixelAt (p.x + dx, p.y + dy);
                if (std::abs (c.getRed() - colour.getRed()) <= tolerance
                    && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                    return true;
            }
        return false;
    }

    GCode_Vertices store;
    std::unique_ptr<Interpreter::ProgramCls> program;
    TestSource source;
    ListingProbe listing;
    std::unique_ptr<Comp_OpenGL> view;
};
} // namespace View3DTest
