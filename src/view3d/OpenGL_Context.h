#pragma once

#include "core/Stopwatch.h"
#include "view3d/SceneInputs.h"
#include "view3d/geometry/ViewCamera.h"
#include "view3d/gl/MeshBuffer.h"
#include "view3d/gl/PositionTrail.h"
#include "view3d/gl/SceneShapes.h"
#include "view3d/gl/ToolpathMeshList.h"
#include "view3d/model/Obj3d.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>

class GCode_Vertices;
struct SettingsStruct;

/** The renderer of the 3D view: the OpenGL context of the view component,
    its camera, the positions the scene shows and every GL object of the
    scene (fixed-function pipeline: matrix stacks, lights, buffer objects).

    The scene (axes, symbols, grids, limits, markers, sensor) is built once
    per context and after every settings change (Recreate); a frame uploads
    the toolpath when the vertex store has new or cleared vertices, places
    the markers and draws. Frames are drawn only when triggered (no
    continuous repainting).

    Threads: the camera, the mouse position, the simulation position and
    the scene inputs are written on the message thread and copied by the GL
    thread once per frame, each under a short lock; the vertex store is read
    under its own lock (written for the upload, read for the highlights), so
    a reload while a frame draws never reads freed vertices. Every GL object
    is created, drawn and released on the GL thread; so is the position
    trail, which records the machine position the frame copied (a reset
    from another thread is a request the next frame carries out). */
class OpenGL_Context : public juce::OpenGLContext,
                       private juce::OpenGLRenderer
{
public:
    OpenGL_Context (GCode_Vertices& store, SettingsStruct& settings);
    ~OpenGL_Context() override;

    //==============================================================================
    // Message thread.

    /** Rebuilds the scene at the next frame (any thread: posted to the message thread). */
    void Recreate();
    /** Reads the positions of a frame from the source (work origin, machine
        position, tool) and the view centre they give. */
    void UpdatePositions();
    void SetSource (ViewSceneSource* s) noexcept { source = s; }
    /** Shows the simulation markers at a position, or hides them. */
    void SetSimPosition (bool show, const POSITION& position);
    bool IsSimShown() const noexcept { return simShown.load(); }
    /** The program line under the mouse as the last frame picked it; -1 none. */
    int GetHoverLine() const noexcept { return hoverLine.load(); }
    /** The trail of recent machine positions starts anew at the next frame (any thread). */
    void ResetTrail();
    /** Keeps the picture fresh (the view's timer after a time without
        frames): whatever changed without asking for a repaint shows. When
        nothing the picture shows has changed since the last frame (camera,
        inputs, simulation, settings, selection, toolpath, hover) and no
        capture waits for a frame, the picture on the display is already
        right: no frame is drawn at all, and false is the answer. Otherwise a
        frame is asked for (true), which puts back the picture a keep-alive
        kept when that still matches, and else draws the scene and keeps its
        picture. So an idle view costs a comparison, not a scene. A frame the
        display itself needs (exposed, resized) comes from the framework. */
    bool TriggerKeepAlive();
    /** A repaint asked for by a change: the frame draws the scene whatever a
        keep-alive asked before it (message thread, as TriggerKeepAlive). */
    void CancelKeepAlive() noexcept { keepAliveRequested = false; }
    /** Keep-alives that did not draw the scene (no frame needed, or the kept
        picture put back), for tests and the benchmarks. */
    int GetReusedFrameCount() const noexcept { return reusedFrames.load(); }
    /** The mouse in GL window coordinates (y from the bottom), for the next frame's pick. */
    void SetMousePos (int x, int y) noexcept;
    juce::uint32 GetLastFrameTime() const noexcept { return lastFrameTime.load(); }
    /** Buffer objects are available (known once a context exists). */
    bool HasBindBuffer() const noexcept { return bindBuffer.load(); }

    /** The camera (copied; the view component changes it and puts it back). */
    ViewCamera GetCamera() const;
    void SetCamera (const ViewCamera& c);

    /** The inputs of the frames as last read. */
    SceneInputs GetInputs() const;

    /** GL texts of the context, for the system report. */
    juce::String GetGLVendor() const;
    juce::String GetGLRenderer() const;
    juce::String GetGLVersion() const;
    juce::String GetGLExtensions() const;
    /** Average of the frame's stopwatch in µs (0 until its window has filled once). */
    double GetFrameAverageMicros() const { return frameStopwatch.GetAverage(); }

    //==============================================================================
    /** Frames drawn since construction (a frame that builds the scene draws nothing). */
    int GetFrameCount() const noexcept { return frames.load(); }
    /** Waits up to timeoutMs for a frame after the given count; message loop keeps running. */
    bool WaitForFrameAfter (int count, int timeoutMs);
    /** The next drawn frame is read back into an image (RGB, opaque) for
        tests and the benchmarks; done receives it on the GL thread. */
    void CaptureNextFrame (std::function<void (const juce::Image&)> done);
    /** Milliseconds of the last drawn frame, for the benchmarks. */
    double GetLastFrameMs() const noexcept { return lastFrameMs.load(); }
    /** Messages of model parts the last scene build could not make (GL thread's copy). */
    juce::StringArray GetModelProblems() const;
    /** World marker of an axis of the machine model (0 when there is none). */
    double GetWorldMarker (int axis) const noexcept { return axis >= 0 && axis < 9 ? worldMarkers[axis].load() : 0.0; }

    /** Toolpath batches uploaded (GL thread's count, read anywhere). */
    int GetUploadedBlockCount() const noexcept { return uploadedBlocks.load(); }
    /** Draw calls of the toolpath in the last frame. */
    int GetToolpathDrawCalls() const noexcept { return toolpathDrawCalls.load(); }
    /** Points the position trail held after the last frame (0 without a scene). */
    int GetTrailPointCount() const noexcept { return trailPoints.load(); }

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void releaseScene();
    void buildScene (bool withLights);
    void setUpLights();
    void drawFrame();
    void uploadToolpath();
    void updateToolMarkers (const SceneInputs& in);
    void placeMarkers (const SceneInputs& in);
    void drawTools (const SceneInputs& in, bool tips);
    void drawGauges (const SceneInputs& in, float scale);
    void captureFrame (int width, int height);
    bool sceneComplete() const noexcept;
    bool groupShown (int g) const noexcept;
    VECTOR groupOrigin (int g) const noexcept;
    void computeViewOffsets (const SceneInputs& in);
    void recordTrail();
    struct KeptPicture;
    KeptPicture readPictureInputs (bool scaled);
    bool showKeptPicture();
    void keepPicture (KeptPicture shown);
    bool pictureStillShown();
    void noteShown (KeptPicture* picture);

    GCode_Vertices& store;
    SettingsStruct& settings;
    /** False once the renderer is gone (posted calls test it on the message thread). */
    std::shared_ptr<std::atomic<bool>> liveness = std::make_shared<std::atomic<bool>> (true);
    ViewSceneSource* source = nullptr;

    mutable juce::SpinLock cameraLock;
    ViewCamera camera;
    mutable juce::SpinLock inputsLock;
    SceneInputs inputs;
    juce::SpinLock simLock;
    POSITION simPosition;
    std::atomic<bool> simShown { false };
    std::atomic<int> mouseX { 0 }, mouseY { 0 };
    std::atomic<bool> mousePending { false };
    std::atomic<int> hoverLine { -1 };
    std::atomic<bool> recreateRequested { false };
    std::atomic<juce::uint32> lastFrameTime { 0 };
    std::atomic<bool> bindBuffer { false };
    std::atomic<int> frames { 0 };
    std::atomic<double> lastFrameMs { 0.0 };
    std::atomic<int> uploadedBlocks { 0 };
    std::atomic<int> toolpathDrawCalls { 0 };
    std::atomic<bool> trailResetRequested { false };
    std::atomic<int> trailPoints { 0 };
    std::atomic<bool> keepAliveRequested { false };
    std::atomic<int> reusedFrames { 0 };
    juce::WaitableEvent frameDone;
    juce::SpinLock captureLock;
    std::function<void (const juce::Image&)> capture;
    std::function<void (const juce::Image&)> frameCapture;   // the GL thread's own, taken when a frame starts

    mutable juce::CriticalSection textLock;
    juce::String glVendor, glRenderer, glVersion, glExtensions;

    // GL thread only.
    Corvantix::Stopwatch frameStopwatch;
    MeshGL gl;
    bool lightsSet = false;
    std::atomic<bool> sceneBuilt { false };
    bool toolpathReupload = false;
    bool extentsRebuild = false;
    /** The inputs whose program extents the boxes show. */
    SceneInputs extentsBuiltFrom;
    int drawnTool = -1;
    bool toolForgotten = true;
    juce::uint32 lastTrailTime = 0;
    VECTOR viewOffset[3];
    ViewCamera frameCamera;
    SceneInputs frame;
    POSITION machineView;
    std::unique_ptr<AxisLines> axisLines[2];
    std::unique_ptr<AxesGizmo> gizmos[3];
    std::unique_ptr<LimitsBox> limits[3];
    std::unique_ptr<GridDots> grids[3];
    MeshBufferList extentsAll[3], extentsFeed[3];
    std::unique_ptr<ToolMarker> tools[3], simTools[3];
    std::unique_ptr<PointMarker> g28Marker, g30Marker;
    std::unique_ptr<ToolSensorShape> toolSensor;
    std::unique_ptr<ToolpathMeshList> toolpath;
    std::unique_ptr<PositionTrail> trail;
    juce::Image gauges;
    /** The picture of the last keep-alive frame drawn in full, and what it showed. */
    std::unique_ptr<KeptPicture> kept;
    /** What the last frame showed, without its pixels (null when unknown or
        when that frame left work for the next); written by the GL thread,
        compared by the keep-alive on the message thread. */
    juce::CriticalSection shownLock;
    std::unique_ptr<KeptPicture> shown;
    Obj3d::RootCls model;
    std::atomic<double> worldMarkers[9] {};
    mutable juce::CriticalSection problemsLock;
    juce::StringArray modelProblems;

    JUCE_DECLARE_NON_COPYABLE (OpenGL_Context)
};
