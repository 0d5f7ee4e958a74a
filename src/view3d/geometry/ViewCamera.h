#pragma once

#include "view3d/geometry/Matrix4f.h"

struct SettingsStruct;

/** The camera of the 3D view: where it looks from, how the scene is turned,
    shifted, scaled and projected. Plain values; the view component writes it
    on the message thread, the renderer copies it once per frame.

    Zooming changes the field of view (radians): the projection in use is
    orthographic, so the visible height at the eye distance is
    2 * eye z * tan (fov / 2). */
struct ViewCamera
{
    float eye[3] { 0.0f, 0.0f, 10000.0f };
    float target[3] { 0.0f, 0.0f, 0.0f };
    float up[3] { 0.0f, 1.0f, 0.0f };
    /** Shift of the scene after the view rotation (scene units). */
    float pan[3] { 0.0f, 0.0f, 0.0f };
    /** View rotation about X, Y, Z, radians. */
    float angles[3] { 0.0f, 0.0f, 0.0f };
    /** 0 orthographic, 2 perspective, anything else the identity. */
    int projectionMode = 0;
    float fieldOfView = 0.1f;
    /** Viewport in component pixels. */
    int width = 640, height = 480;
    float nearPlane = 0.1f, farPlane = 20000.0f;
    /** The point of the scene moved to the origin first. */
    float centre[3] { 0.0f, 0.0f, 0.0f };
    /** Fixed rotation (radians) and scale of the whole scene. */
    float modelRotation[3] { 0.0f, 0.0f, 0.0f };
    float modelScale[3] { 1.0f, 1.0f, 1.0f };

    /** Pan, angles, field of view, model rotation and scale from the settings record. */
    void ReadSettings (const SettingsStruct& s) noexcept;

    float GetAspect() const noexcept { return height != 0 ? (float) width / (float) height : 1.0f; }
    Matrix4f GetProjectionMatrix() const noexcept;
    /** LookAt * T(-pan) * R(angles) * S(scale) * R(model) * T(-centre). */
    Matrix4f GetViewMatrix() const noexcept;
    /** The field of view that shows size units of height at the eye distance. */
    float FieldOfViewForSize (float size) const noexcept;
    /** The height shown at the eye distance with a field of view. */
    float SizeForFieldOfView (float fov) const noexcept;
    float SizeForFieldOfView() const noexcept { return SizeForFieldOfView (fieldOfView); }

    /** A scene point to window pixels (x right, y down from the top); false
        behind the camera. */
    bool Project (const float point[3], float& x, float& y) const noexcept;
};

/** The mouse gestures of the 3D view as camera changes (component pixels,
    y downwards). Pure, so that the rules are tested without a window. */
namespace CameraGestures
{
/** Radians per pixel of a rotating drag. */
constexpr float rotatePerPixel = 0.005f;
/** Right-button drag by (dx, dy): the X angle follows dy, the Y angle dx. */
void Rotate (ViewCamera& camera, int dx, int dy) noexcept;
/** Left-button drag: the scene follows the pointer. */
void Pan (ViewCamera& camera, int dx, int dy) noexcept;
/** Wheel: up (delta > 0) zooms in by 1.1, down out; never 0 or below, at most pi. */
float Zoom (float fieldOfView, float delta) noexcept;
} // namespace CameraGestures
