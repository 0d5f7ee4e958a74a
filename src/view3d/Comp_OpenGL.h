#pragma once

#include "core/Position.h"
#include "core/Stopwatch.h"
#include "view3d/SceneInputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class GCode_Vertices;
class OpenGL_Context;
struct SettingsStruct;
struct ViewCamera;

/** The 3D view: it hosts the renderer and its OpenGL context, turns mouse
    gestures into camera changes (right drag rotates, left drag pans, the
    wheel zooms, a double click selects the line under the mouse in the
    listing) and decides when a frame is drawn: at once or at the next check
    after a change ("ui3DRefreshFast"), whenever the machine moves, and at
    least every 2.5 s while the checks run. The checks ride on the display's
    refresh of the view's window (the window's own vertical-blank callback),
    each at the first refresh after its due time: they wake nothing of their
    own, and a view that is hidden or in no window checks nothing. The camera
    accessors are what the view commands use; each setter also writes its
    settings, so the view comes back at the next start. Message thread. */
class Comp_OpenGL : public juce::Component
{
public:
    /** What a double click asks of the program listing. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The listing selects the line (0-based). */
        virtual void SelectLine (int line) { juce::ignoreUnused (line); }
        /** The listing forgets its line position (the simulation marker goes). */
        virtual void ClearLinePosition() {}
        /** The view is centred on the selected line (the View menu's centring). */
        virtual void CenterViewOnPosition() {}
    };

    Comp_OpenGL (GCode_Vertices& store, SettingsStruct& settings, ViewSceneSource* source);
    ~Comp_OpenGL() override;

    void SetHost (Host* h) noexcept { host = h; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;

    //==============================================================================
    // Repaints.
    /** A frame now with "ui3DRefreshFast", else at the next check. */
    void RequestRepaint();
    /** A frame now. */
    void TriggerRepaint();
    /** A frame at the next check. */
    void MarkRepaint() noexcept { repaintPending = true; }

    //==============================================================================
    // The camera (radians, scene units).
    float GetFieldOfView() const;
    void SetFieldOfView (float radians);
    std::array<float, 3> GetPan() const;
    void SetPan (float x, float y);
    std::array<float, 3> GetRotation() const;
    void SetRotation (float x, float y, float z);
    /** The eye; its z is the viewing distance. */
    std::array<float, 3> GetCameraPosition() const;
    std::array<float, 3> GetViewCenter() const;
    void SetViewCenter (float x, float y, float z);
    std::array<float, 3> GetModelRotation() const;
    void SetModelRotation (float x, float y, float z);
    std::array<float, 3> GetModelScale() const;
    void SetModelScale (float x, float y, float z);

    /** The view angles of the fixed directions of the View menu (radians). */
    static constexpr std::array<float, 3> topView { 0.0f, 0.0f, 0.0f };
    static constexpr std::array<float, 3> sideView { -1.5707964f, -1.5707964f, 0.0f };
    static constexpr std::array<float, 3> frontView { -1.5707964f, 0.0f, 0.0f };
    static constexpr std::array<float, 3> perspectiveView { -1.3089969f, -0.39269908f, 0.0f };

    //==============================================================================
    OpenGL_Context& GetRenderer() noexcept { return *renderer; }
    /** Average of the check's stopwatch in µs (0 until its window has filled once). */
    double GetTimerAverageMicros() const { return stopwatch.GetAverage(); }
    /** Brings the renderer's positions up to date (before centring the view on them). */
    void UpdatePositions();
    /** Non-zero when the shown machine objects move with the axis (0 X, 1 Y, 2 Z). */
    double GetAxisLink (int axis) const noexcept { juce::ignoreUnused (axis); return 0.0; }
    void SetSimPosition (bool show, const POSITION& p);
    /** The scene is built again from the settings. */
    void Recreate();
    /** The trail of recent machine positions starts anew. */
    void ResetTrail();
    void ResetToolpathHistory() { ResetTrail(); }
    /** The checks run every period (ms, at least one refresh apart) from now on. */
    void StartTimer (int milliseconds);
    /** No more checks. */
    void StopTimer() noexcept { checkPeriodMs = 0; }
    bool IsRepaintPending() const noexcept { return repaintPending; }

    /** Runs the check once (tests). */
    void RunTimerCheck() { check(); }

private:
    void displayRefreshed();
    void check();
    void repaintRule();
    void storeCamera (const ViewCamera& c);
    template <typename Change>
    void changeCamera (Change&& change);

    std::unique_ptr<OpenGL_Context> renderer;
    SettingsStruct& settings;
    Host noHost;
    Host* host = &noHost;
    Corvantix::Stopwatch stopwatch;
    juce::Point<int> drag, up, move;
    bool repaintPending = false;
    int resizeCount = 0;
    int seenResizeCount = 0;
    POSITION lastMotor = POSITION::Undefined(), lastWork = POSITION::Undefined();
    juce::uint32 lastKeepAlive = juce::Time::getApproximateMillisecondCounter();
    int checkPeriodMs = 0;          ///< 0: no checks
    juce::uint32 nextCheckMs = 0;   ///< the due time of the next check (millisecond counter)
    /** Last, so that it goes first: its callback reaches every member. */
    juce::VBlankAttachment displayRefresh { this, [this] { displayRefreshed(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_OpenGL)
};

/** The place of the 3D view in the main window: a rounded frame in the
    view's background colour with the view inside it. */
class Comp_OpenGComp : public juce::Component
{
public:
    Comp_OpenGComp (Comp_OpenGL* view, const SettingsStruct& settings);
    void AddView();
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Comp_OpenGL* view;
    const SettingsStruct& settings;
};
