/*
 * Draws the 3D view with fixed-function OpenGL and avoids drawing a picture again that has not
 * changed. Callers leave the camera, inputs and simulated position under separate locks or raise
 * flags, and the render callback copies them when a frame starts. A callback that finds no scene,
 * or a request to recreate it, only builds the scene and asks for another frame; later ones draw.
 * For the keep-alive there are two records: `shown`, without pixels, lets the caller skip the
 * repaint altogether, and `kept`, with pixels, lets the render callback copy the last picture
 * back.
 */
#include "view3d/OpenGL_Context.h"

#include "settings/SettingsStruct.h"
#include "toolpath/GCode_Vertices.h"
#include "toolpath/ToolpathViewSettings.h"
#include "view3d/geometry/SceneLayout.h"

#include <utility>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

using namespace juce::gl;

namespace
{
/** Axis by axis, bit for bit (an undefined axis equals an undefined one). */
bool samePosition (const POSITION& a, const POSITION& b)
{
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        const double x = a[i], y = b[i];
        // With == a NaN axis would differ from itself, and the extents boxes would be built again
        // in every frame. Comparing bits also tells 0.0 from -0.0, which costs no more than a
        // needless rebuild.
        if (std::memcmp (&x, &y, sizeof (double)) != 0)
            return false;
    }
    return true;
}

/** The program's extents boxes of a and b are the same. */
bool sameExtents (const SceneInputs& a, const SceneInputs& b)
{
    return a.programOk == b.programOk && samePosition (a.allMin, b.allMin) && samePosition (a.allMax, b.allMax)
           && samePosition (a.feedMin, b.feedMin) && samePosition (a.feedMax, b.feedMax);
}
} // namespace

/** What a frame showed, as far as the picture depends on it. */
struct OpenGL_Context::KeptPicture
{
    ViewCamera camera;
    SceneInputs inputs;
    POSITION sim;
    // The fields from here to the settings are what Matches compares besides camera, inputs and
    // sim. The size is in physical pixels, hoverLine is -1 when no line is under the mouse,
    // selection is a hash of the selected lines (0 without a selection object), and settings holds
    // the raw bytes of the whole settings record.
    bool simShown = false;
    int hoverLine = -1;
    int vertexCount = 0;
    int width = 0, height = 0;
    uint64_t selection = 0;
    std::vector<unsigned char> settings;
    /** The picture, rows from the bottom, four bytes a pixel (not compared). */
    std::vector<unsigned char> pixels;

    bool Matches (const KeptPicture& o) const
    {
        static_assert (std::is_trivially_copyable<ViewCamera>::value, "compared byte for byte");
        // Axis by axis, bit for bit (an undefined axis equals an undefined one).
        auto same = [] (const POSITION& a, const POSITION& b) {
            for (int i = 0; i < POSITION::numAxes; ++i)
            {
                const double x = a[i], y = b[i];
                if (std::memcmp (&x, &y, sizeof (double)) != 0)
                    return false;
            }
            return true;
        };
        const auto& a = inputs;
        const auto& b = o.inputs;
        // Whatever a frame draws from has to be compared here: an input left out could change
        // while the old picture stays on the display. A false difference, such as 0.0 against -0.0
        // or unequal padding bytes in the camera, merely costs one more frame.
        return std::memcmp (&camera, &o.camera, sizeof (ViewCamera)) == 0 && same (a.machine, b.machine)
               && same (a.work, b.work) && same (a.workOrigin, b.workOrigin) && a.workAngleXY == b.workAngleXY
               && a.workAngleUV == b.workAngleUV && same (a.g28, b.g28) && same (a.g30, b.g30) && a.tool == b.tool
               && a.toolDiameter == b.toolDiameter && a.toolLength == b.toolLength && same (a.toolOffset, b.toolOffset)
               && a.programOk == b.programOk && same (a.allMin, b.allMin) && same (a.allMax, b.allMax)
               && same (a.feedMin, b.feedMin) && same (a.feedMax, b.feedMax) && a.executingLine == b.executingLine
               && same (sim, o.sim) && simShown == o.simShown && hoverLine == o.hoverLine
               && vertexCount == o.vertexCount && width == o.width && height == o.height && selection == o.selection
               && settings == o.settings;
    }
};

OpenGL_Context::OpenGL_Context (GCode_Vertices& s, SettingsStruct& record) : store (s), settings (record)
{
    // The view starts with the stored camera. The rest of the constructor has to run before the
    // context is attached, because JUCE accepts the pixel format, the renderer and the component
    // painting switch only until then.
    camera.ReadSettings (settings);
    juce::OpenGLPixelFormat format;
    format.redBits = format.greenBits = format.blueBits = 8;
    format.alphaBits = 8;
    format.depthBufferBits = 16;
    format.stencilBufferBits = 0;
    format.multisamplingLevel = 2;
    setPixelFormat (format);
    setRenderer (this);
    // The view paints nothing of its own: the frame is all GL.
    setComponentPaintingEnabled (false);
    // Frames come on request only, so code that changes what is seen must also see to it that a
    // repaint is triggered.
    setContinuousRepainting (false);
    lastFrameTime = juce::Time::getApproximateMillisecondCounter();
}

OpenGL_Context::~OpenGL_Context()
{
    // Cleared before anything is torn down, so that a Recreate still waiting in the message queue
    // finds false and does not touch this object.
    liveness->store (false);
    // The component detaches the context first, which releases the scene on
    // the GL thread; whatever is left was never given a GL name.
    detach();
}

//==============================================================================
void OpenGL_Context::Recreate()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Posted with the flag that tells whether the renderer still exists.
        auto alive = liveness;
        // The lambda holds its own copy of the pointer to the flag, so the flag can still be read
        // after the renderer is gone; `this` is used only once it has been found true.
        juce::MessageManager::callAsync ([this, alive] {
            if (alive->load())
                Recreate();
        });
        return;
    }
    {
        const juce::SpinLock::ScopedLockType l (cameraLock);
        camera.ReadSettings (settings);
    }
    // The camera is replaced at once, but the scene waits for the next frame, since its GL objects
    // can be made only where the context is current. No repaint is triggered here; a keep-alive
    // will not be skipped while the flag is set.
    recreateRequested = true;
}

namespace
{
bool anyEnabled (const SettingsStruct& s, int g)
{
    // Group g is 0 for XYZ, 1 for ABC and 2 for UVW, and its axes sit at 3 * g onwards: g = 2
    // reads the flags 6, 7 and 8. One enabled axis is enough to show the group.
    return s.ui3DAxisEnabled[3 * g] != 0 || s.ui3DAxisEnabled[3 * g + 1] != 0 || s.ui3DAxisEnabled[3 * g + 2] != 0;
}

/** The view centre: the work origin, or the followed position. */
void centreFor (const SettingsStruct& s, const SceneInputs& in, bool simShown, const POSITION& sim, float out[3])
{
    const auto view = GCode_Vertices::RotateForView (in.machine, ToolpathViewSettings::FromRecord (s));
    // Without following, the centre is the work origin. With it, a shown simulation wins over the
    // machine: a simulated X of 12 with an axis origin of 3 centres on 15. Otherwise the rotated
    // machine position is used.
    for (int i = 0; i < 3; ++i)
        out[i] = (float) (s.displayFollowPosition == 0 ? in.workOrigin[i]
                          : simShown ? sim[i] + s.ui3DAxisOrigin[i]
                                     : view[i]);
}
} // namespace

void OpenGL_Context::UpdatePositions()
{
    // Read into a local record before any lock is taken, so the spin locks below are held just for
    // short copies. They are taken one after the other and never nested, which leaves no lock
    // order to keep. Without a source the record keeps its default values.
    SceneInputs in;
    if (source != nullptr)
        source->ReadInputs (in);
    POSITION sim;
    {
        const juce::SpinLock::ScopedLockType l (simLock);
        sim = simPosition;
    }
    {
        const juce::SpinLock::ScopedLockType l (inputsLock);
        inputs = in;
    }
    const juce::SpinLock::ScopedLockType l (cameraLock);
    centreFor (settings, in, simShown.load(), sim, camera.centre);
}

void OpenGL_Context::SetSimPosition (bool show, const POSITION& p)
{
    const juce::SpinLock::ScopedLockType l (simLock);
    simPosition = p;
    // A position given before the scene is built is stored but not shown, and closing the context
    // clears the flag too. The caller has to set the position again afterwards to make the marker
    // appear.
    simShown = show && sceneBuilt;
}

void OpenGL_Context::ResetTrail()
{
    // The trail is used by the render callback, so it is not touched here. The flag goes up before
    // the repaint is triggered, so that the frame it causes finds it.
    trailResetRequested = true;
    triggerRepaint();
}

void OpenGL_Context::SetMousePos (int x, int y) noexcept
{
    mouseX = x;
    mouseY = y;
    // Raised after both coordinates are stored. drawFrame takes the flag first and reads the
    // coordinates second, so it sees at least the position that came with the flag, and a later
    // one raises the flag again for the next frame.
    mousePending = true;
}

bool OpenGL_Context::TriggerKeepAlive()
{
    // A match means that the display already holds the right picture: nothing is triggered, and
    // false tells the caller that no frame will come. The skipped frame still counts as a reused
    // one.
    if (pictureStillShown())
    {
        ++reusedFrames;
        return false;
    }
    keepAliveRequested = true;
    triggerRepaint();
    return true;
}

bool OpenGL_Context::pictureStillShown()
{
    // Anything a frame would take up itself needs that frame.
    if (mousePending.load() || store.IsReady() || store.IsCleared() || trailResetRequested.load()
        || recreateRequested.load())
        return false;
    {
        // A waiting capture needs the pixels of a real frame, even when nothing in the picture has
        // changed. The lock is released before the inputs are read, which takes further locks.
        const juce::SpinLock::ScopedLockType l (captureLock);
        if (capture != nullptr)
            return false;
    }
    auto now = readPictureInputs (false);
    // Locked only after the inputs have been gathered, so this lock is never held while
    // readPictureInputs takes its own. A null record means that the display's content is not known
    // to be current, and a frame is needed.
    const juce::ScopedLock l (shownLock);
    if (shown == nullptr)
        return false;
    // The size in pixels is the GL thread's; a new size or scale comes with
    // the framework's own repaint of the view.
    now.width = shown->width;
    now.height = shown->height;
    return now.Matches (*shown);
}

void OpenGL_Context::noteShown (KeptPicture* picture)
{
    std::unique_ptr<KeptPicture> record;
    if (picture != nullptr)
    {
        // Copied without its pixels, which the comparison never reads.
        std::vector<unsigned char> pixels;
        // Swapping the buffer out and back moves pointers only; a picture of 1920 x 1080 at four
        // bytes a pixel would otherwise cost a copy of about 8 MB. The second swap must stay,
        // because the caller's picture still needs its pixels.
        pixels.swap (picture->pixels);
        record = std::make_unique<KeptPicture> (*picture);
        pixels.swap (picture->pixels);
    }
    // The record is complete before the lock is taken, so a keep-alive check on the other thread
    // waits only for the exchange. Passing null forgets the picture and makes the next keep-alive
    // draw.
    const juce::ScopedLock l (shownLock);
    shown = std::move (record);
}

ViewCamera OpenGL_Context::GetCamera() const
{
    const juce::SpinLock::ScopedLockType l (cameraLock);
    return camera;
}

void OpenGL_Context::SetCamera (const ViewCamera& c)
{
    const juce::SpinLock::ScopedLockType l (cameraLock);
    // The whole camera is replaced. A caller that wants to change one value starts from the copy
    // that GetCamera returns.
    camera = c;
}

SceneInputs OpenGL_Context::GetInputs() const
{
    const juce::SpinLock::ScopedLockType l (inputsLock);
    return inputs;
}

juce::String OpenGL_Context::GetGLVendor() const
{
    // The four GL strings are written by buildScene when the context is current, and stay empty
    // until the first build. The lock lets other threads copy them meanwhile.
    const juce::ScopedLock l (textLock);
    return glVendor;
}

juce::String OpenGL_Context::GetGLRenderer() const
{
    const juce::ScopedLock l (textLock);
    return glRenderer;
}

juce::String OpenGL_Context::GetGLVersion() const
{
    const juce::ScopedLock l (textLock);
    return glVersion;
}

juce::String OpenGL_Context::GetGLExtensions() const
{
    const juce::ScopedLock l (textLock);
    return glExtensions;
}

bool OpenGL_Context::WaitForFrameAfter (int count, int timeoutMs)
{
    // Waits until the frame counter exceeds count: with count 5 it returns true once frame 6 is
    // finished. The caller reads the counter before it triggers the repaint, or a frame that ends
    // in between goes unnoticed.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (frames.load() <= count)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        // The message thread must keep dispatching, since the awaited frame may depend on messages
        // it has yet to handle. Other threads sleep on the event, in slices of 10 ms so that the
        // deadline is checked even if no signal comes.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        else
            frameDone.wait (10);
    }
    return true;
}

void OpenGL_Context::CaptureNextFrame (std::function<void (const juce::Image&)> done)
{
    const juce::SpinLock::ScopedLockType l (captureLock);
    // One request can wait at a time, and a second one replaces the first. No repaint is triggered
    // here, and the callback later runs inside the render callback, not on the caller's thread.
    capture = std::move (done);
}

//==============================================================================
void OpenGL_Context::newOpenGLContextCreated()
{
    // GL names and light state belong to one context, so whatever is left from an earlier one is
    // dropped and both setup flags are cleared before the new context is used.
    openGLContextClosing();
    // The function pointers are null where the driver has no buffer objects. The meshes learn the
    // result through gl.buffers, which must therefore be set before the scene is built.
    bindBuffer = glBindBuffer != nullptr && glGenBuffers != nullptr;
    gl.buffers = bindBuffer.load();
    triggerRepaint();
}

void OpenGL_Context::releaseScene()
{
    if (toolpath != nullptr)
    {
        // The store's flags were reset when the path was uploaded, so they would not ask for it
        // again. This flag makes uploadToolpath fill a new context from the store even though no
        // new program has been loaded.
        if (toolpath->GetBlockCount() > 0)
            toolpathReupload = true;
        toolpath.reset();
    }
    for (auto& a : axisLines)
        a.reset();
    for (int g = 0; g < 3; ++g)
    {
        gizmos[g].reset();
        limits[g].reset();
        grids[g].reset();
        extentsAll[g].clear();
        extentsFeed[g].clear();
        tools[g].reset();
        simTools[g].reset();
    }
    g28Marker.reset();
    g30Marker.reset();
    toolSensor.reset();
    trail.reset();
    trailPoints = 0;
    model.Clear();
    uploadedBlocks = 0;
    // Both records describe a picture of the scene that has just been released, so neither may
    // answer a later keep-alive.
    kept.reset();
    noteShown (nullptr);
}

void OpenGL_Context::openGLContextClosing()
{
    releaseScene();
    lightsSet = false;
    sceneBuilt = false;
    simShown = false;
}

bool OpenGL_Context::sceneComplete() const noexcept
{
    // Covers the objects that drawFrame uses without a null test. The toolpath and the trail are
    // left out, because they may be missing and are tested where they are drawn.
    for (const auto& a : axisLines)
        if (a == nullptr)
            return false;
    for (int g = 0; g < 3; ++g)
        if (gizmos[g] == nullptr || limits[g] == nullptr || grids[g] == nullptr || tools[g] == nullptr
            || simTools[g] == nullptr)
            return false;
    return g28Marker != nullptr && g30Marker != nullptr && toolSensor != nullptr;
}

bool OpenGL_Context::groupShown (int g) const noexcept
{
    return anyEnabled (settings, g);
}

VECTOR OpenGL_Context::groupOrigin (int g) const noexcept
{
    return { settings.ui3DAxisOrigin[3 * g], settings.ui3DAxisOrigin[3 * g + 1], settings.ui3DAxisOrigin[3 * g + 2] };
}

void OpenGL_Context::renderOpenGL()
{
    frameStopwatch.Start();
    lastFrameTime = juce::Time::getApproximateMillisecondCounter();
    // The flag is taken before the build, so a request that arrives during it is kept for another
    // round. This callback draws nothing; buildScene triggers the frame that does.
    if (recreateRequested.exchange (false))
    {
        sceneBuilt = false;
        // The tool markers are about to be replaced, and updateToolMarkers would skip the new ones
        // as long as the tool number stays the same.
        toolForgotten = true;
        buildScene (! lightsSet);
        return;
    }
    if (sceneBuilt)
    {
        // Drawing would dereference a null pointer here. Clearing sceneBuilt instead makes the
        // next callback build the scene again.
        if (! sceneComplete())
        {
            sceneBuilt = false;
            noteShown (nullptr);
            return;
        }
        const bool keepAlive = keepAliveRequested.exchange (false);
        if (keepAlive && showKeptPicture())
            noteShown (kept.get());
        else
        {
            // What the frame shows, read before it: a change while it draws
            // differs from this at the next keep-alive. The line under the
            // mouse is this thread's own, picked while the frame draws.
            auto picture = readPictureInputs (true);
            drawFrame();
            picture.hoverLine = hoverLine.load();
            // A frame that left work for the next (the extents of a new
            // upload, a pick put off) is not the picture the display keeps.
            const bool settled = ! extentsRebuild && ! toolpathReupload && ! mousePending.load();
            noteShown (settled ? &picture : nullptr);
            // Only a keep-alive frame reads its pixels back. While the view is changing, that copy
            // would cost time in every frame and be out of date at the next one.
            if (keepAlive)
                keepPicture (std::move (picture));
            else
                kept.reset();
        }
        // The frame is finished here, on this thread alone: a software
        // renderer would otherwise draw it inside the buffer swap, which holds
        // the display connection that the message thread reads its input from.
        glFinish();
        // The stopwatch counts microseconds and the member holds milliseconds: 16600 becomes 16.6.
        lastFrameMs = frameStopwatch.Stop() / 1000.0;
        // Raised before the signal, so that a thread woken in WaitForFrameAfter already finds the
        // new count.
        ++frames;
        frameDone.signal();
        return;
    }
    buildScene (! lightsSet);
}

//==============================================================================
void OpenGL_Context::buildScene (bool withLights)
{
    kept.reset();
    noteShown (nullptr);
    const auto& s = settings;
    const MeshGL* g = &gl;
    for (int k = 0; k < 2; ++k)
    {
        // Axis lines exist for XYZ and UVW only, so k = 1 starts at axis 6 and skips ABC.
        const int a = k == 0 ? 0 : 6;
        axisLines[k] = std::make_unique<AxisLines>();
        axisLines[k]->Build (g, s.ui3DAxisEnabled[a] != 0, s.ui3DAxisEnabled[a + 1] != 0, s.ui3DAxisEnabled[a + 2] != 0,
                             (float) s.ui3DAxisThickness,
                             { (float) s.ui3DAxisOrigin[a], (float) s.ui3DAxisOrigin[a + 1], (float) s.ui3DAxisOrigin[a + 2] },
                             s.ui3DColorAxes);
    }
    const char* letters[3][3] = { { "X", "Y", "Z" }, { "A", "B", "C" }, { "U", "V", "W" } };
    for (int k = 0; k < 3; ++k)
    {
        const int a = 3 * k;
        const Point3f origin { (float) s.ui3DAxisOrigin[a], (float) s.ui3DAxisOrigin[a + 1], (float) s.ui3DAxisOrigin[a + 2] };
        gizmos[k] = std::make_unique<AxesGizmo>();
        gizmos[k]->Build (g, letters[k][0], letters[k][1], letters[k][2], origin, s.ui3DAxisEnabled[a] != 0,
                          s.ui3DAxisEnabled[a + 1] != 0, s.ui3DAxisEnabled[a + 2] != 0);
        limits[k] = std::make_unique<LimitsBox>();
        limits[k]->Build (g, s, k, (float) s.ui3DAxisThickness);
        grids[k] = std::make_unique<GridDots>();
        grids[k]->Build (g, s, k);
        extentsAll[k].clear();
        extentsFeed[k].clear();
        const VECTOR orientation (s.ui3DAxisOrientation[a], s.ui3DAxisOrientation[a + 1], s.ui3DAxisOrientation[a + 2]);
        tools[k] = std::make_unique<ToolMarker> (g, juce::Colour (s.ui3DColorPositionPos), orientation, true,
                                                 s.ui3DToolHolderLen, s.ui3DToolHolderDia,
                                                 juce::Colour (s.ui3DColorToolpathCompleted));
        // The simulated tool is built like the real one and differs only in the colour of its
        // position.
        simTools[k] = std::make_unique<ToolMarker> (g, juce::Colour (s.ui3DColorPositionSim), orientation, true,
                                                    s.ui3DToolHolderLen, s.ui3DToolHolderDia,
                                                    juce::Colour (s.ui3DColorToolpathCompleted));
    }
    // The box lists were emptied above. The extents themselves may be unchanged, so without this
    // flag drawFrame would see no reason to fill them again.
    extentsRebuild = true;
    g28Marker = std::make_unique<PointMarker> (g, juce::Colour (s.ui3DColorPositionG28));
    g30Marker = std::make_unique<PointMarker> (g, juce::Colour (s.ui3DColorPositionG30));
    toolSensor = std::make_unique<ToolSensorShape>();
    toolSensor->Build (g, juce::Colour (s.ui3DColorPositionToolSen),
                       { s.ui3DAxisOrientation[0], s.ui3DAxisOrientation[1], s.ui3DAxisOrientation[2] });
    toolSensor->position.Set (s.tooloffSensorPos[0] + s.ui3DAxisOrigin[0], s.tooloffSensorPos[1] + s.ui3DAxisOrigin[1],
                              s.tooloffSensorPos[2] + s.ui3DAxisOrigin[2]);
    {
        std::array<double, 9> origin {};
        for (int i = 0; i < 9; ++i)
            origin[(size_t) i] = s.ui3DAxisOrigin[i];
        // The size is limited to 128 to 131072 points: a setting of 50 gives 128, and one of
        // 200000 gives 131072. The new trail is empty, which also fulfils a pending reset.
        trail = std::make_unique<PositionTrail> (juce::Colour (s.ui3DColorToolpathHistory),
                                                 juce::jlimit (128, 131072, s.ui3DToolpathHistorySize), origin);
        trailPoints = 0;
        trailResetRequested = false;
    }
    setSwapInterval (1);

    // The machine model, read again at every build.
    model.Clear();
    juce::StringArray problems;
    const auto profile = source != nullptr ? source->GetProfileFolder() : juce::File();
    if (profile != juce::File())
    {
        const auto file = profile.getChildFile ("3dObj.txt");
        // A profile without this file is no problem, while a file that fails to load is reported
        // with its reason. Build runs in each of these cases and can add problems of its own.
        if (juce::String why; file.existsAsFile() && ! model.Load (file, &why) && why.isNotEmpty())
            problems.add (file.getFileName() + ": " + why);
        model.Build ({ &gl, profile.getChildFile ("3dObj"), &problems });
    }
    for (int i = 0; i < 9; ++i)
        worldMarkers[i] = model.worldMarkers[i];
    {
        // Published in one step once loading and building are done, so a reader gets the complete
        // list of this build or the one before.
        const juce::ScopedLock l (problemsLock);
        modelProblems = problems;
    }

    // The state that a new context lacks. Several of these switches are changed again during a
    // frame, so drawFrame sets the ones it depends on itself.
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glClearDepth (1.0);
    glDepthMask (GL_TRUE);
    glEnable (GL_CULL_FACE);
    glFrontFace (GL_CCW);
    glCullFace (GL_BACK);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With this on, the current colour drives the ambient and diffuse material, so lit geometry
    // needs no material call for each colour.
    glEnable (GL_COLOR_MATERIAL);
    glColorMaterial (GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth (1.0f);
    glEnable (GL_PROGRAM_POINT_SIZE);
    glPointSize (1.0f);
    glShadeModel (GL_SMOOTH);
    for (auto hint : { GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT })
        glHint (hint, GL_NICEST);
    glDisable (GL_POINT_SMOOTH);
    glDisable (GL_LINE_SMOOTH);
    glDisable (GL_POLYGON_SMOOTH);
    glEnable (GL_MULTISAMPLE);
    // Once per context. GL transforms a light's position by the modelview matrix in force at the
    // call, so repeating this on a rebuild would place the lights by whatever matrix the last
    // frame left behind.
    if (withLights)
        setUpLights();
    {
        // glGetString needs a current context and returns null on failure, which becomes an empty
        // string.
        auto text = [] (GLenum name) {
            const auto* t = glGetString (name);
            return t != nullptr ? juce::String (reinterpret_cast<const char*> (t)) : juce::String();
        };
        const juce::ScopedLock l (textLock);
        glVendor = text (GL_VENDOR);
        glRenderer = text (GL_RENDERER);
        glVersion = text (GL_VERSION);
        glExtensions = text (GL_EXTENSIONS);
    }
    // Set before the repaint is triggered; otherwise the next callback would build the scene a
    // second time instead of drawing it.
    sceneBuilt = true;
    triggerRepaint();
}

void OpenGL_Context::setUpLights()
{
    // A background with a luminance above 128 raises the ambient parts from 0 to 0.3 for the first
    // light and from 0.1 to 0.4 for the second.
    const bool bright = SceneLayout::Luminance (settings.ui3DColorBack) > 128.0;
    const float a = bright ? 0.3f : 0.0f, b = bright ? 0.4f : 0.1f;
    // The fourth component of position0 is 0, which makes the first light directional: the numbers
    // are a direction, not a place.
    const GLfloat ambient0[] = { a, a, a, 1 }, white[] = { 1, 1, 1, 1 }, position0[] = { 1, 1.1f, 0.5f, 0 };
    glLightfv (GL_LIGHT0, GL_AMBIENT, ambient0);
    glLightfv (GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv (GL_LIGHT0, GL_SPECULAR, white);
    glLightfv (GL_LIGHT0, GL_POSITION, position0);
    glLightf (GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2.0f);
    glLightf (GL_LIGHT0, GL_LINEAR_ATTENUATION, 1.0f);
    glLightf (GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.5f);
    glEnable (GL_LIGHT0);
    const GLfloat ambient1[] = { b, b, b, 1 }, position1[] = { -2, -1.8f, -2.8f, 1 }, direction1[] = { 2, 1.8f, 2.8f };
    glLightfv (GL_LIGHT1, GL_AMBIENT, ambient1);
    glLightfv (GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv (GL_LIGHT1, GL_SPECULAR, white);
    // A fourth component of 1 makes this light a place in space, and direction1 is the same vector
    // negated, so the spot points at the origin of its coordinates.
    glLightfv (GL_LIGHT1, GL_POSITION, position1);
    // The light falls off as 1 / (1.5 + 0.5 d + 0.2 d²). At the origin, about 3.88 away, that is 1
    // / (1.5 + 1.94 + 3.02), or roughly 0.15.
    glLightf (GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.5f);
    glLightf (GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.5f);
    glLightf (GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.2f);
    glLightf (GL_LIGHT1, GL_SPOT_CUTOFF, 30.0f);
    glLightfv (GL_LIGHT1, GL_SPOT_DIRECTION, direction1);
    glLightf (GL_LIGHT1, GL_SPOT_EXPONENT, 2.0f);
    glEnable (GL_LIGHT1);
    glLightModeli (GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    // Back faces are lit with the reversed normal. Without this, surfaces drawn with culling off
    // would be lit wrongly when seen from behind.
    glLightModeli (GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat specular[] = { 0.8f, 0.8f, 0.8f, 0.3f };
    glMaterialfv (GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv (GL_FRONT_AND_BACK, GL_AMBIENT, ambient0);
    glMaterialfv (GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf (GL_FRONT_AND_BACK, GL_SHININESS, 100.0f);
    lightsSet = true;
}

//==============================================================================
void OpenGL_Context::uploadToolpath()
{
    if (! toolpathReupload && ! store.IsReady() && ! store.IsCleared())
        return;
    // A write lock, because the store's flags are reset at the end and its blocks must not change
    // while they are copied. A cleared store is handled before a filled one, so the old path goes
    // even if blocks are still counted.
    const Corvantix::SpinWriteLock lock (store.GetLock());
    if (store.IsCleared())
    {
        if (toolpath != nullptr)
            toolpath->Clear();
    }
    else if (store.GetBlockCount() > 0)
    {
        if (toolpath == nullptr)
            toolpath = std::make_unique<ToolpathMeshList>();
        else
            toolpath->Clear();
        toolpath->SetLineWidth ((float) settings.ui3DThickness);
        toolpath->SetSelectedColour (juce::Colour (settings.ui3DColorToolpathSelected));
        toolpath->SetCompletedColour (juce::Colour (settings.ui3DColorToolpathCompleted));
        toolpath->SetHoverColour (juce::Colour (settings.ui3DColorToolpathHover));
        for (int b = 0; b < store.GetBlockCount(); ++b)
        {
            int used = 0;
            // A block may come back null and is then passed over, so uploadedBlocks is taken from
            // the mesh list and not from the store.
            if (const auto* v = store.GetBlock (b, used))
                toolpath->AddBlock (&gl, v, used);
        }
    }
    uploadedBlocks = toolpath != nullptr ? toolpath->GetBlockCount() : 0;
    toolpathReupload = false;
    // Reset under the same lock that covered the copy. A load that finishes later raises the flags
    // again and is not lost.
    store.ResetFlags();
}

juce::StringArray OpenGL_Context::GetModelProblems() const
{
    const juce::ScopedLock l (problemsLock);
    return modelProblems;
}

void OpenGL_Context::computeViewOffsets (const SceneInputs& in)
{
    // An axis of the machine model that moves the work (a world marker)
    // keeps the tool still and moves the rest of the scene the other way.
    for (auto& o : viewOffset)
        o.Set (0, 0, 0);
    if (settings.displayObjects == 0)
        return;
    // Axis 7 (V) goes to group 2, component 1: with the machine at 25 its offset is -25.
    // placeMarkers applies the same condition through its own test, so the two must change
    // together.
    for (int axis = 0; axis < 9; ++axis)
        if (model.worldMarkers[axis] != 0.0)
            viewOffset[axis / 3][axis % 3] = -(float) in.machine[axis];
}

void OpenGL_Context::updateToolMarkers (const SceneInputs& in)
{
    // Compared by number alone. Anything else that has to reshape the markers must set
    // toolForgotten, as the frame that recreates the scene does.
    if (! toolForgotten && in.tool == drawnTool)
        return;
    toolForgotten = false;
    drawnTool = in.tool;
    // A switched-off setting counts as a zero diameter, length or offset. Only the real XYZ marker
    // receives length and offset; the others get the diameter alone.
    const double d = settings.ui3DToolDia != 0 ? in.toolDiameter : 0.0;
    const double l = settings.ui3DToolLen != 0 ? in.toolLength : 0.0;
    const POSITION offset = settings.ui3DToolOff != 0 ? in.toolOffset : POSITION();
    tools[0]->Update (&gl, in.tool, offset, d, l);
    tools[1]->Update (&gl, in.tool, POSITION(), d, 0.0);
    tools[2]->Update (&gl, in.tool, POSITION(), d, 0.0);
    for (auto& t : simTools)
        t->Update (&gl, in.tool, POSITION(), d, 0.0);
    // The trail goes on from the new tool's tip, not joined to the old one's.
    if (trail != nullptr)
    {
        trail->AddBreak();
        trail->toolOffset = POSITION();
        // The trail takes the offset with its sign reversed: a Z offset of 50 is stored as -50. It
        // has to be set after the break and before the first point of the new tool.
        for (int i = 0; i < 3; ++i)
            trail->toolOffset[i] = -offset[i];
        trail->currentPosition = machineView;
        trail->AddPosition();
    }
}

void OpenGL_Context::recordTrail()
{
    if (trail == nullptr)
        return;
    if (trailResetRequested.exchange (false))
        trail->Reset();
    // At most one point per refresh interval (the timer's pace while the machine moves).
    const juce::uint32 now = lastFrameTime.load();
    // The unsigned difference stays right when the millisecond counter wraps. With a refresh of
    // 50, a frame 50 ms after the last point adds none and one at 51 ms does. A negative setting
    // counts as 0.
    if (now - lastTrailTime > (juce::uint32) juce::jmax (0, settings.ui3DRefresh))
    {
        lastTrailTime = now;
        trail->currentPosition = machineView;
        trail->AddPosition();
    }
    trailPoints = trail->GetPointCount();
}

void OpenGL_Context::placeMarkers (const SceneInputs&)
{
    const bool objects = settings.displayObjects != 0;
    auto still = [&] (int axis) { return objects && model.worldMarkers[axis] != 0.0; };
    for (int g = 0; g < 3; ++g)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int axis = 3 * g + k;
            // An axis that the machine model moves adds nothing but its origin. With X at 40 and
            // an origin of 5 the marker goes to 45, or to 5 when X has a world marker.
            tools[g]->position[k] = (still (axis) ? 0.0 : machineView[axis]) + settings.ui3DAxisOrigin[axis];
        }
        tools[g]->rotation.Set (0, 0, 0);
    }
    // A, B and C (axes 3 to 5) turn the XYZ marker about X, Y and Z, each only if its rotation is
    // enabled and the model does not already turn the work instead.
    for (int r = 0; r < 3; ++r)
        if (settings.ui3DAxisRotation[r] != 0 && ! still (3 + r))
            tools[0]->rotation[r] = machineView[3 + r];
    POSITION sim;
    {
        const juce::SpinLock::ScopedLockType l (simLock);
        sim = simPosition;
    }
    for (int g = 0; g < 3; ++g)
    {
        simTools[g]->position.Set ((float) sim[3 * g] + settings.ui3DAxisOrigin[3 * g],
                                   (float) sim[3 * g + 1] + settings.ui3DAxisOrigin[3 * g + 1],
                                   (float) sim[3 * g + 2] + settings.ui3DAxisOrigin[3 * g + 2]);
        simTools[g]->rotation.Set (0, 0, 0);
    }
    for (int r = 0; r < 3; ++r)
        if (settings.ui3DAxisRotation[r] != 0)
            simTools[0]->rotation[r] = (float) sim[3 + r];
}

void OpenGL_Context::drawTools (const SceneInputs&, bool tips)
{
    // Read once, so that a change during the loop cannot show the simulated tool in some groups
    // and not in others.
    const bool sim = simShown.load();
    for (int g = 0; g < 3; ++g)
    {
        if (! groupShown (g))
            continue;
        if (tips)
            tools[g]->DrawTip (viewOffset[g]);
        else
            tools[g]->DrawTool (viewOffset[g]);
        if (sim)
        {
            if (tips)
                simTools[g]->DrawTip (viewOffset[g]);
            else
                simTools[g]->DrawTool (viewOffset[g]);
        }
    }
}

void OpenGL_Context::drawFrame()
{
    const auto& s = settings;
    {
        // A capture asked for while a frame was already being drawn waits for
        // the next one, which sees everything changed before the request.
        const juce::SpinLock::ScopedLockType l (captureLock);
        if (capture != nullptr)
            frameCapture = std::exchange (capture, nullptr);
    }
    // The mouse is taken before the camera: a position set after a camera
    // change is picked with that camera, in this frame or the next, never
    // with the one before it by a frame that was already under way.
    const bool pickPending = mousePending.exchange (false);
    // The pending flag has been taken whether or not hovering is on. Left standing, it would make
    // every keep-alive draw a full frame.
    const int pickX = mouseX.load(), pickY = mouseY.load();
    {
        const juce::SpinLock::ScopedLockType l (cameraLock);
        frameCamera = camera;
    }
    {
        const juce::SpinLock::ScopedLockType l (inputsLock);
        frame = inputs;
    }
    POSITION sim;
    {
        const juce::SpinLock::ScopedLockType l (simLock);
        sim = simPosition;
    }
    const MeshGL* g = &gl;

    // 1. The program's extents, when the scene is new or the program's
    // extents are not those the boxes were built from. They come with the
    // inputs, not with the vertex store, so the frame that uploads a new
    // program shows them too.
    if (extentsRebuild || ! sameExtents (extentsBuiltFrom, frame))
    {
        extentsRebuild = false;
        extentsBuiltFrom = frame;
        for (int k = 0; k < 3; ++k)
        {
            extentsAll[k].clear();
            extentsFeed[k].clear();
            // The lists have just been emptied, so without a ready program no box remains.
            if (! frame.programOk)
                continue;
            const VECTOR o = groupOrigin (k);
            auto box = [&] (MeshBufferList& list, const POSITION& lo, const POSITION& hi, uint32_t colour) {
                if (! lo.IsDefined() || ! hi.IsDefined())
                    return;
                BuildDottedBox (list, g, juce::Colour (colour), 2.0f, (float) (lo[3 * k] + o.x), (float) (hi[3 * k] + o.x),
                                (float) (lo[3 * k + 1] + o.y), (float) (hi[3 * k + 1] + o.y),
                                (float) (lo[3 * k + 2] + o.z), (float) (hi[3 * k + 2] + o.z));
            };
            // Each group takes its own three axes from the corners, k = 2 the axes 6 to 8. A
            // corner that is not defined yields no box at all.
            box (extentsFeed[k], frame.feedMin, frame.feedMax, s.ui3DColorExtentsFeed);
            box (extentsAll[k], frame.allMin, frame.allMax, s.ui3DColorExtents);
        }
    }
    // 2. The toolpath, when the store has news.
    uploadToolpath();
    // 3. Positions.
    machineView = GCode_Vertices::RotateForView (frame.machine, ToolpathViewSettings::FromRecord (s));
    computeViewOffsets (frame);
    // The centre is worked out again from this frame's own inputs, in its copy of the camera, so
    // that view and scene belong to the same moment. It must come before the matrices are taken.
    centreFor (s, frame, simShown.load(), sim, frameCamera.centre);
    // 4. The tool.
    updateToolMarkers (frame);

    // 5. Viewport and matrices.
    const float scale = (float) getRenderingScale();
    // The same rounding as in readPictureInputs, so that the pixels read back later match the
    // viewport: a width of 801 at scale 1.25 is 1001.25 and gives 1001.
    const int w = juce::roundToInt ((float) frameCamera.width * scale), h = juce::roundToInt ((float) frameCamera.height * scale);
    glViewport (0, 0, w, h);
    glMatrixMode (GL_PROJECTION);
    glLoadMatrixf (frameCamera.GetProjectionMatrix().m);
    glMatrixMode (GL_MODELVIEW);
    glLoadMatrixf (frameCamera.GetViewMatrix().m);

    // A null entry stands for a hidden group. The path's picking and drawing calls take this
    // array, and the draw-call count skips its null entries.
    const VECTOR* groups[3] = { groupShown (0) ? &viewOffset[0] : nullptr, groupShown (1) ? &viewOffset[1] : nullptr,
                                groupShown (2) ? &viewOffset[2] : nullptr };
    // 6. The line under the mouse.
    if (pickPending && s.displayHover != 0)
    {
        if (toolpath != nullptr)
        {
            // The mouse position is in logical units and the pick needs pixels: (100, 40) at a
            // scale of 1.5 is (150, 60).
            toolpath->PickHoverLine ((int) std::lround (pickX * scale), (int) std::lround (pickY * scale),
                                     groups);
            hoverLine = toolpath->GetHoverLine();
        }
        else if (store.IsReady())
        {
            // No path uploaded yet (a load that ended while this frame was
            // under way): the next frame picks.
            mousePending = true;
        }
        else
        {
            // No path at all: nothing lies under the mouse.
            hoverLine = -1;
        }
    }
    // 7. - 8.
    juce::OpenGLHelpers::clear (juce::Colour (s.ui3DColorBack));
    // Set anew in each frame, because the last one ended with other state, such as a disabled
    // depth test after the gauges.
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_DEPTH_TEST);
    glEnable (GL_CULL_FACE);
    // 9. The machine model.
    if (s.displayObjects != 0)
    {
        model.machinePosition = frame.machine;
        // The model is drawn relative to the XYZ origin. The pushed matrix keeps that shift from
        // everything drawn after it.
        glPushMatrix();
        const VECTOR o = groupOrigin (0);
        glTranslated (o.x, o.y, o.z);
        model.Draw();
        glPopMatrix();
    }
    // 10.
    glDisable (GL_MULTISAMPLE);
    glEnable (GL_CULL_FACE);
    for (int k = 0; k < 3; ++k)
    {
        if (! groupShown (k))
            continue;
        if (s.displayGrid != 0)
            grids[k]->Draw (viewOffset[k]);
    }
    for (int k = 0; k < 3; ++k)
        if (groupShown (k) && s.displayLimits != 0)
            limits[k]->Draw (viewOffset[k]);
    if (s.displayAxesLines != 0)
    {
        if (groupShown (0))
            axisLines[0]->Draw (frame.workOrigin.GetXYZ(), viewOffset[0], (float) frame.workAngleXY);
        if (groupShown (2))
            axisLines[1]->Draw (frame.workOrigin.GetUVW(), viewOffset[2], (float) frame.workAngleUV);
    }
    if (s.displayExtents != 0)
    {
        for (int k = 0; k < 3; ++k)
            if (groupShown (k))
                DrawDottedBox (extentsAll[k], viewOffset[k]);
        for (int k = 0; k < 3; ++k)
            if (groupShown (k))
                DrawDottedBox (extentsFeed[k], viewOffset[k]);
    }
    glEnable (GL_MULTISAMPLE);
    if (s.displayAxesCenter != 0)
    {
        const VECTOR at[3] = { frame.workOrigin.GetXYZ(), frame.workOrigin.GetABC(), frame.workOrigin.GetUVW() };
        for (int k = 0; k < 3; ++k)
            if (groupShown (k))
                gizmos[k]->Draw (at[k], viewOffset[k], k == 0 ? (float) frame.workAngleXY : 0.0f);
    }
    // 17. - 18. The trail of the machine position, over everything drawn so far.
    recordTrail();
    // Points are recorded above even while the trail is hidden, so switching it on also shows the
    // movements made before.
    if (s.displayToolpathHistory != 0 && trail != nullptr)
    {
        glDisable (GL_DEPTH_TEST);
        trail->Draw (viewOffset);
    }
    placeMarkers (frame);
    if (s.displayToolSen != 0)
        toolSensor->Draw (viewOffset[0]);
    const VECTOR xyzOrigin = groupOrigin (0);
    if (s.displayG28 != 0)
    {
        g28Marker->position = frame.g28.GetXYZ() + xyzOrigin;
        g28Marker->Draw (viewOffset[0]);
    }
    if (s.displayG30 != 0)
    {
        g30Marker->position = frame.g30.GetXYZ() + xyzOrigin;
        g30Marker->Draw (viewOffset[0]);
    }
    if (s.ui3DAxisLink != 0)
    {
        if (toolpath != nullptr)
        {
            glEnable (GL_DEPTH_TEST);
            glEnable (GL_MULTISAMPLE);
            // With culling on, a skin would disappear when it is seen from its back.
            glDisable (GL_CULL_FACE);
            const juce::Colour skin (s.ui3DColorWireSkin);
            const float c[4] = { skin.getFloatRed(), skin.getFloatGreen(), skin.getFloatBlue(), skin.getFloatAlpha() };
            toolpath->DrawSkins (c);
        }
        glDisable (GL_DEPTH_TEST);
        // The wire runs from the XYZ marker to the UVW marker, so placeMarkers must have run in
        // this frame; otherwise it would join the positions of the last one.
        DrawWireLine (juce::Colour (s.ui3DColorWire), tools[0]->position + viewOffset[0], tools[2]->position + viewOffset[2]);
        if (simShown.load())
            DrawWireLine (juce::Colour (s.ui3DColorWire), simTools[0]->position + viewOffset[0],
                          simTools[2]->position + viewOffset[2]);
    }
    // Without the depth test, later drawing covers earlier drawing, so the tools go before the
    // path and the path stays visible over them. With it, they follow the path and depth decides.
    const bool showTools = s.displayPosition != 0, depth = s.displayDepthTest != 0;
    if (showTools && ! depth)
        drawTools (frame, false);
    int calls = 0;
    if (toolpath != nullptr)
    {
        glDisable (GL_DEPTH_TEST);
        int splitFirst = -1;
        {
            // Hover, selection and line range are looked up in the store, which a load may be
            // changing. DrawPath works on the uploaded meshes and runs after the lock is released.
            const Corvantix::SpinReadLock lock (store.GetLock());
            if (s.displayHover != 0)
                toolpath->DrawHover (groups, store);
            toolpath->DrawSelected (groups, source != nullptr ? source->GetSelection() : nullptr, store);
            if (s.displayCompleted != 0 && frame.executingLine > 0)
            {
                int first = 0, count = 0;
                // The path is split at the first vertex of the executing line, so that its
                // completed part can be told apart. A line of 0 or less, or one without vertices,
                // leaves splitFirst at -1.
                if (store.GetLineRange (frame.executingLine, 0, first, count) > 0)
                    splitFirst = first;
            }
        }
        if (depth)
            glEnable (GL_DEPTH_TEST);
        else
            glDisable (GL_DEPTH_TEST);
        if (s.displayMultisample != 0)
            glEnable (GL_MULTISAMPLE);
        else
            glDisable (GL_MULTISAMPLE);
        toolpath->DrawPath (groups, splitFirst);
        // Counts one draw for each block and shown group, and two when the path is split: 4 blocks
        // in 2 groups with a split give 16.
        for (const VECTOR* o : groups)
            if (o != nullptr)
                calls += toolpath->GetBlockCount() * (splitFirst > 0 ? 2 : 1);
    }
    toolpathDrawCalls = calls;
    if (showTools && depth)
        drawTools (frame, false);
    // The tips have a pass of their own after the path, whatever the depth setting.
    drawTools (frame, true);
    if (s.displayGauges > 0)
        drawGauges (frame, scale);
    // Last, so that a captured picture includes the gauges.
    captureFrame (w, h);
}

//==============================================================================
void OpenGL_Context::drawGauges (const SceneInputs& in, float scale)
{
    // The bars of the axis positions within their limits, drawn in software
    // and copied onto the frame as pixels (which needs no shader).
    const int H = frameCamera.height;
    if (H <= 0)
        return;
    const int W = 122;
    if (! gauges.isValid() || gauges.getHeight() != H)
        gauges = juce::Image (juce::Image::ARGB, W, H, true);
    else
        gauges.clear (gauges.getBounds());
    {
        juce::Graphics gr (gauges);
        const juce::Colour c (settings.ui3DColorGauges);
        const auto frameColour = c.darker (0.5f), fill = c.darker (0.8f).withAlpha (0.5f);
        gr.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
        const char* const names = "XYZABCUVW";
        // Nine columns of 10 pixels with gaps of 3 take 9 * 13 = 117, which with the margin of 5
        // fills the image width of 122.
        int x = 5, left = 117;
        for (int i = 0; i < 9 && left > 0; ++i)
        {
            // The display bit belongs to the slot and not to the axis: if slot 0 holds axis 2, bit
            // 0 shows Z in the first column. A skipped slot takes up no room.
            const int o = settings.uiPositionAxisOrder[i];
            if ((settings.displayGauges & (1 << i)) == 0 || o < 0 || o > 8)
                continue;
            const int w = juce::jmin (10, left);
            gr.setColour (frameColour);
            gr.drawText (juce::String::charToString ((juce::juce_wchar) names[o]), x, 0, w, 12,
                         juce::Justification::centredTop, false);
            const juce::Rectangle<int> bar = H - 6 > 9 ? juce::Rectangle<int> (x, 13, w, H - 16)
                                                       : juce::Rectangle<int> (x, H - 3, w, 0);
            gr.drawRect (bar, 1);
            gr.setColour (fill);
            gr.fillRect (x + 1, 14, juce::jmax (0, w - 2), juce::jmax (0, bar.getHeight() - 2));
            float lo = (float) settings.motorLimitNeg[o], hi = (float) settings.motorLimitPos[o];
            // Limits that span no range would divide by zero or turn the bar round, so -100 to 100
            // stands in for them.
            if (lo >= hi)
            {
                lo = -100.0f;
                hi = 100.0f;
            }
            // With H = 400 the bar is 384 high and ends at 397. For limits 0 to 200 and a position
            // of 50, e is 96 and y is 301, so the mark covers rows 300 and 301. A position that is
            // not finite puts the mark at the top of the image.
            const float e = ((float) in.machine[o] - lo) / (hi - lo) * (float) bar.getHeight();
            const float y = std::isfinite (e) ? (float) bar.getBottom() - e : 0.0f;
            gr.setColour (c);
            gr.fillRect (x, (int) (y - 1.0f), w, 2);
            left -= w;
            x += w;
            const int gap = juce::jmin (3, left);
            x += gap;
            left -= gap;
        }
    }
    const juce::Image::BitmapData data (gauges, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> rows ((size_t) W * (size_t) H * 4);
    // GL expects the bottom row first and the image starts at the top. Copying line by line also
    // drops any padding between the image's rows.
    for (int y = 0; y < H; ++y)
        std::memcpy (&rows[(size_t) (H - 1 - y) * (size_t) W * 4], data.getLinePointer (y), (size_t) W * 4);
    glMatrixMode (GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode (GL_MODELVIEW);
    glLoadIdentity();
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_LIGHTING);
    glDisable (GL_TEXTURE_2D);
    glEnable (GL_BLEND);
    // JUCE stores ARGB images with premultiplied alpha, so the source factor is one; the usual
    // factor would apply alpha twice and darken the half-transparent fill.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The image has logical size, and the zoom stretches it to physical pixels. It is put back to
    // 1 below because it affects every later glDrawPixels.
    glPixelZoom (scale, scale);
    glWindowPos2i (0, 0);
    glDrawPixels (W, H, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glPixelZoom (1.0f, 1.0f);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void OpenGL_Context::captureFrame (int width, int height)
{
    std::function<void (const juce::Image&)> done = std::move (frameCapture);
    frameCapture = nullptr;
    // A frame without a size drops the request, and its callback is never called.
    if (done == nullptr || width <= 0 || height <= 0)
        return;
    std::vector<juce::uint8> pixels ((size_t) width * (size_t) height * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // GL returns the bottom row first, so the rows are turned over. Alpha is not copied, as
        // the image is plain RGB.
        const auto* src = &pixels[(size_t) (height - 1 - y) * (size_t) width * 4];
        for (int x = 0; x < width; ++x)
            out.setPixelColour (x, y, juce::Colour (src[x * 4], src[x * 4 + 1], src[x * 4 + 2]));
    }
    done (image);
}

//==============================================================================
OpenGL_Context::KeptPicture OpenGL_Context::readPictureInputs (bool scaled)
{
    KeptPicture p;
    {
        // Each lock is held for one copy, so the parts may come from slightly different moments. A
        // change in between shows up as a difference at a later keep-alive.
        const juce::SpinLock::ScopedLockType l (cameraLock);
        p.camera = camera;
    }
    {
        const juce::SpinLock::ScopedLockType l (inputsLock);
        p.inputs = inputs;
    }
    {
        const juce::SpinLock::ScopedLockType l (simLock);
        p.sim = simPosition;
    }
    p.simShown = simShown.load();
    p.hoverLine = hoverLine.load();
    p.vertexCount = store.GetVertexCount();
    // The rendering scale is the GL thread's to read.
    if (scaled)
    {
        const float scale = (float) getRenderingScale();
        p.width = juce::roundToInt ((float) p.camera.width * scale);
        p.height = juce::roundToInt ((float) p.camera.height * scale);
    }
    if (auto* selection = source != nullptr ? source->GetSelection() : nullptr)
    {
        uint64_t h = 14695981039346656037ull;
        // Folds the selected lines into one number, up to the limit passed in. An empty selection
        // keeps the starting value, which differs from the 0 of a missing selection object. The
        // cast through 32 bits stops a negative line from filling the upper half.
        selection->ForEachSelectedLine (ToolpathMeshList::maxSelectedLines, [&h] (int line) {
            h = (h ^ (uint64_t) (uint32_t) line) * 1099511628211ull;
        });
        p.selection = h;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*> (&settings);
    // The whole record is taken, so any changed setting causes a redraw, even one that this view
    // does not use.
    p.settings.assign (bytes, bytes + sizeof (SettingsStruct));
    return p;
}

bool OpenGL_Context::showKeptPicture()
{
    // Anything a frame would take up itself is a change.
    if (kept == nullptr || mousePending.load() || toolpathReupload || store.IsReady()
        || store.IsCleared() || trailResetRequested.load() || extentsRebuild)
        return false;
    // Read with the scale, so a moved or resized view fails the comparison when its pixel size
    // differs from that of the kept picture.
    const auto now = readPictureInputs (true);
    if (! now.Matches (*kept))
        return false;
    {
        // A waiting capture can be served from the kept pixels, since they equal what a full frame
        // would show.
        const juce::SpinLock::ScopedLockType l (captureLock);
        if (capture != nullptr)
            frameCapture = std::exchange (capture, nullptr);
    }
    const int w = kept->width, h = kept->height;
    glViewport (0, 0, w, h);
    glDisable (GL_DEPTH_TEST);
    // The stored pixels must replace the buffer as they are; blending would mix them with its old
    // content by their alpha.
    glDisable (GL_BLEND);
    glDisable (GL_LIGHTING);
    glDisable (GL_TEXTURE_2D);
    glPixelZoom (1.0f, 1.0f);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i (0, 0);
    glDrawPixels (w, h, GL_RGBA, GL_UNSIGNED_BYTE, kept->pixels.data());
    glEnable (GL_BLEND);
    glEnable (GL_DEPTH_TEST);
    // Counted before a capture hands the picture on, so that whoever waits
    // for the picture also finds it counted.
    ++reusedFrames;
    captureFrame (w, h);
    return true;
}

void OpenGL_Context::keepPicture (KeptPicture shown)
{
    // The old picture is freed before the new one is allocated, so the two large buffers do not
    // exist together. The parameter `shown` hides the member of that name.
    kept.reset();
    auto picture = std::make_unique<KeptPicture> (std::move (shown));
    // Without a size nothing is kept, and the next keep-alive draws a full frame.
    if (picture->width <= 0 || picture->height <= 0)
        return;
    picture->pixels.resize ((size_t) picture->width * (size_t) picture->height * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    // Must run after drawFrame and before the callback returns, because the back buffer's content
    // is undefined once it has been swapped.
    glReadPixels (0, 0, picture->width, picture->height, GL_RGBA, GL_UNSIGNED_BYTE, picture->pixels.data());
    kept = std::move (picture);
}
