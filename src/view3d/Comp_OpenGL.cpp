/*
 * Hosts the OpenGL renderer in a component and decides when it draws. Mouse gestures and setters
 * change a copy of the renderer's camera and hand it back, and the parts that are to persist also
 * go to the settings. Frames come by two ways: TriggerRepaint asks for one at once, while
 * displayRefreshed runs a periodic check that draws for changed positions, pending requests,
 * settled resizes or a long idle time. A second component draws the rounded frame around the view
 * and insets it.
 */
#include "view3d/Comp_OpenGL.h"

#include "view3d/OpenGL_Context.h"

#include "settings/SettingsStruct.h"
#include "shell/look/DrawingHelpers.h"

namespace
{
constexpr juce::uint32 idleRepaintMs = 2500;
}

Comp_OpenGL::Comp_OpenGL (GCode_Vertices& store, SettingsStruct& record, ViewSceneSource* source)
    : renderer (std::make_unique<OpenGL_Context> (store, record)), settings (record)
{
    setName ("Comp_OpenGL");
    setOpaque (true);
    renderer->SetSource (source);
    // Attached last, so that the scene source is already set when the context can begin to render.
    renderer->attachTo (*this);
}

Comp_OpenGL::~Comp_OpenGL()
{
    // Checks stop first, so that none asks the renderer for a frame while it is being detached.
    StopTimer();
    // The GL objects go on the GL thread while the context still exists.
    renderer->detach();
}

void Comp_OpenGL::resized()
{
    changeCamera ([this] (ViewCamera& c) {
        c.width = getWidth();
        c.height = getHeight();
    });
    // No frame is requested here; check sees the count and draws once the size has stopped
    // changing.
    ++resizeCount;
}

//==============================================================================
void Comp_OpenGL::RequestRepaint()
{
    // Without the fast setting the request only leaves a flag, so several requests between two
    // checks end in a single frame.
    if (settings.ui3DRefreshFast != 0)
        TriggerRepaint();
    else
        repaintPending = true;
}

void Comp_OpenGL::TriggerRepaint()
{
    // Positions are fetched before the frame is requested, and a waiting keep-alive is cancelled
    // because this frame must show a change. Clearing the flag and the resize count keeps the next
    // check from drawing again for the same reasons.
    renderer->UpdatePositions();
    renderer->CancelKeepAlive();
    renderer->triggerRepaint();
    repaintPending = false;
    resizeCount = 0;
}

void Comp_OpenGL::repaintRule()
{
    RequestRepaint();
}

//==============================================================================
template <typename Change>
void Comp_OpenGL::changeCamera (Change&& change)
{
    // Works on a copy and writes the whole camera back, so whatever the change leaves alone keeps
    // its value.
    auto c = renderer->GetCamera();
    change (c);
    renderer->SetCamera (c);
}

// Keeps the angles, the x and y pan and the field of view; the view centre and the model's
// rotation and scale are not stored.
void Comp_OpenGL::storeCamera (const ViewCamera& c)
{
    settings.display3DAngleX = c.angles[0];
    settings.display3DAngleY = c.angles[1];
    settings.display3DAngleZ = c.angles[2];
    settings.display3DPanX = c.pan[0];
    settings.display3DPanY = c.pan[1];
    settings.display3DFieldOfView = c.fieldOfView;
}

float Comp_OpenGL::GetFieldOfView() const { return renderer->GetCamera().fieldOfView; }

void Comp_OpenGL::SetFieldOfView (float radians)
{
    // Like the other camera setters, this requests no repaint; the caller does, as mouseWheelMove
    // shows.
    changeCamera ([radians] (ViewCamera& c) { c.fieldOfView = radians; });
    settings.display3DFieldOfView = radians;
}

std::array<float, 3> Comp_OpenGL::GetPan() const
{
    const auto c = renderer->GetCamera();
    return { c.pan[0], c.pan[1], c.pan[2] };
}

void Comp_OpenGL::SetPan (float x, float y)
{
    changeCamera ([x, y] (ViewCamera& c) {
        c.pan[0] = x;
        c.pan[1] = y;
    });
    settings.display3DPanX = x;
    settings.display3DPanY = y;
}

std::array<float, 3> Comp_OpenGL::GetRotation() const
{
    const auto c = renderer->GetCamera();
    return { c.angles[0], c.angles[1], c.angles[2] };
}

void Comp_OpenGL::SetRotation (float x, float y, float z)
{
    changeCamera ([x, y, z] (ViewCamera& c) {
        c.angles[0] = x;
        c.angles[1] = y;
        c.angles[2] = z;
    });
    settings.display3DAngleX = x;
    settings.display3DAngleY = y;
    settings.display3DAngleZ = z;
}

std::array<float, 3> Comp_OpenGL::GetCameraPosition() const
{
    const auto c = renderer->GetCamera();
    return { c.eye[0], c.eye[1], c.eye[2] };
}

std::array<float, 3> Comp_OpenGL::GetViewCenter() const
{
    const auto c = renderer->GetCamera();
    return { c.centre[0], c.centre[1], c.centre[2] };
}

void Comp_OpenGL::SetViewCenter (float x, float y, float z)
{
    // Goes to the renderer only; unlike the pan, the centre is not written to the settings.
    changeCamera ([x, y, z] (ViewCamera& c) {
        c.centre[0] = x;
        c.centre[1] = y;
        c.centre[2] = z;
    });
}

std::array<float, 3> Comp_OpenGL::GetModelRotation() const
{
    const auto c = renderer->GetCamera();
    return { c.modelRotation[0], c.modelRotation[1], c.modelRotation[2] };
}

void Comp_OpenGL::SetModelRotation (float x, float y, float z)
{
    changeCamera ([x, y, z] (ViewCamera& c) {
        c.modelRotation[0] = x;
        c.modelRotation[1] = y;
        c.modelRotation[2] = z;
    });
}

std::array<float, 3> Comp_OpenGL::GetModelScale() const
{
    const auto c = renderer->GetCamera();
    return { c.modelScale[0], c.modelScale[1], c.modelScale[2] };
}

void Comp_OpenGL::SetModelScale (float x, float y, float z)
{
    changeCamera ([x, y, z] (ViewCamera& c) {
        c.modelScale[0] = x;
        c.modelScale[1] = y;
        c.modelScale[2] = z;
    });
}

void Comp_OpenGL::UpdatePositions() { renderer->UpdatePositions(); }
void Comp_OpenGL::Recreate() { renderer->Recreate(); }
void Comp_OpenGL::ResetTrail() { renderer->ResetTrail(); }

void Comp_OpenGL::SetSimPosition (bool show, const POSITION& p)
{
    renderer->SetSimPosition (show, p);
}

//==============================================================================
void Comp_OpenGL::mouseMove (const juce::MouseEvent& e)
{
    move = e.getPosition();
    // Component y grows downwards, while the renderer is given y from the bottom edge: in a view
    // 400 high, y 30 becomes 370.
    renderer->SetMousePos (move.x, getHeight() - move.y);
    repaintRule();
}

void Comp_OpenGL::mouseDown (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
    // The reference point from which the first mouseDrag measures its movement.
    drag = e.getPosition();
    renderer->SetMousePos (drag.x, getHeight() - drag.y);
    repaintRule();
}

void Comp_OpenGL::mouseDrag (const juce::MouseEvent& e)
{
    // A drag reported after every button was let go changes nothing; what a
    // drag does is decided by the buttons and keys of its own event.
    if (! juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;
    const auto p = e.getPosition();
    const int dx = p.x - drag.x, dy = p.y - drag.y;
    // Reduced to keys and buttons so that the comparisons below match one button exactly: right
    // alone rotates, left alone pans, and a button with Shift or with a second button does
    // neither.
    const int flags = e.mods.getRawFlags()
                      & (juce::ModifierKeys::allKeyboardModifiers | juce::ModifierKeys::allMouseButtonModifiers);
    if (flags == juce::ModifierKeys::rightButtonModifier)
    {
        auto c = renderer->GetCamera();
        CameraGestures::Rotate (c, dx, dy);
        renderer->SetCamera (c);
        storeCamera (c);
    }
    else if (flags == juce::ModifierKeys::leftButtonModifier)
    {
        auto c = renderer->GetCamera();
        CameraGestures::Pan (c, dx, dy);
        renderer->SetCamera (c);
        storeCamera (c);
    }
    // Updated even when no gesture matched, so that letting go of a key in mid-drag continues from
    // here instead of jumping by the distance covered meanwhile. Each event thus applies only its
    // own step.
    drag = p;
    repaintRule();
}

void Comp_OpenGL::mouseUp (const juce::MouseEvent& e)
{
    up = e.getPosition();
}

void Comp_OpenGL::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    SetFieldOfView (CameraGestures::Zoom (GetFieldOfView(), wheel.deltaY));
    repaintRule();
}

void Comp_OpenGL::mouseMagnify (const juce::MouseEvent&, float)
{
    repaintRule();
}

void Comp_OpenGL::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
    {
        host->ClearLinePosition();
        // Draws at once, whatever the refresh setting.
        TriggerRepaint();
        return;
    }
    if (settings.displayHover == 0)
        return;
    const int line = renderer->GetHoverLine();
    if (line == -1)
        return;
    host->SelectLine (line);
    // The view is not moved to the position while a simulated one is shown.
    if (settings.displayFollowPosition != 0 && ! renderer->IsSimShown())
        host->CenterViewOnPosition();
    repaintRule();
}

//==============================================================================
void Comp_OpenGL::StartTimer (int milliseconds)
{
    // At least 1, because displayRefreshed takes 0 or less as stopped. The first check is due one
    // full period from now.
    checkPeriodMs = juce::jmax (1, milliseconds);
    nextCheckMs = juce::Time::getMillisecondCounter() + (juce::uint32) checkPeriodMs;
}

void Comp_OpenGL::displayRefreshed()
{
    if (checkPeriodMs <= 0)
        return;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // The signed difference stays right when the 32-bit counter wraps: due at 0xFFFFFFFA with the
    // counter at 5 gives 11, so the check runs.
    if ((juce::int32) (now - nextCheckMs) < 0)
        return;
    // The due times keep to the period's grid, so that the checks keep their
    // rate although each waits for a refresh; after a gap of more than a
    // period (the display stalled, the view was hidden) the grid starts anew.
    nextCheckMs += (juce::uint32) checkPeriodMs;
    // With a period of 100 and a check due at 1000, a refresh at 1016 makes the next one due at
    // 1100, not 1116. A refresh at 1250 finds 1100 already past and sets 1350.
    if ((juce::int32) (now - nextCheckMs) >= 0)
        nextCheckMs = now + (juce::uint32) checkPeriodMs;
    // The due time has moved on already, so a hidden view skips the check without saving it up.
    if (isShowing())
        check();
}

void Comp_OpenGL::check()
{
    stopwatch.Start();
    renderer->UpdatePositions();
    const auto in = renderer->GetInputs();
    const POSITION& motor = in.machine;
    const POSITION& work = in.work;
    // A position that is not defined never counts as a change, though it is still remembered
    // below.
    const bool changed = (motor.IsDefined() && ! motor.IsEqual (lastMotor)) || (work.IsDefined() && ! work.IsEqual (lastWork));
    lastMotor = motor;
    lastWork = work;
    bool keepAlive = false;
    const auto now = juce::Time::getApproximateMillisecondCounter();
    if (! changed && ! repaintPending)
    {
        // A keep-alive that found the picture still right drew no frame: the
        // next is due a keep-alive period after it, not at every tick.
        if (juce::jmin (now - renderer->GetLastFrameTime(), now - lastKeepAlive) <= idleRepaintMs)
        {
            // Reached while the more recent of the last frame and the last keep-alive is at most
            // 2500 ms old: a frame 4000 ms ago and a keep-alive 1000 ms ago still count as recent.
            // With no resize waiting there is nothing to draw.
            if (resizeCount == 0)
            {
                stopwatch.Stop();
                return;
            }
            // The size changed since the previous check, so drawing waits. After three resizes the
            // first check notes 3 and leaves; if the next still finds 3, the size has settled and
            // a frame is drawn.
            if (resizeCount != seenResizeCount)
            {
                seenResizeCount = resizeCount;
                stopwatch.Stop();
                return;
            }
        }
        else
            keepAlive = resizeCount == 0;
    }
    // Only the frame after a time without any keeps the picture fresh; the
    // others show a change.
    if (keepAlive)
    {
        lastKeepAlive = now;
        renderer->TriggerKeepAlive();
    }
    else
    {
        // A keep-alive may end without a frame, so it must not stand in for a frame that shows a
        // change.
        renderer->CancelKeepAlive();
        renderer->triggerRepaint();
    }
    // The requested frame covers the pending request and the resizes so far, so the next check
    // starts from nothing.
    repaintPending = false;
    resizeCount = 0;
    seenResizeCount = 0;
    stopwatch.Stop();
}

//==============================================================================
Comp_OpenGComp::Comp_OpenGComp (Comp_OpenGL* v, const SettingsStruct& record) : view (v), settings (record)
{
    setName ("Comp_OpenGComp");
}

void Comp_OpenGComp::AddView()
{
    if (view != nullptr)
        addAndMakeVisible (view);
    // Places the view now, since an earlier resize of this component may have come before the view
    // was added.
    resized();
}

void Comp_OpenGComp::paint (juce::Graphics& g)
{
    const auto& s = settings;
    Corvantix::DrawRoundedRectFilled (g, getLocalBounds(), juce::Colour (s.uiColorOutline), juce::Colour (s.ui3DColorBack),
                           s.uiOutlineRadius, s.uiOutlineThick);
}

void Comp_OpenGComp::resized()
{
    if (view == nullptr)
        return;
    // The view stays 3 pixels inside the outline: a thickness of 2 gives an inset of 5, so a width
    // of 100 leaves 90. Sizes below twice the inset give 0, not a negative value.
    const int i = (int) settings.uiOutlineThick + 3;
    view->setBounds (i, i, juce::jmax (getWidth() - 2 * i, 0), juce::jmax (getHeight() - 2 * i, 0));
}
