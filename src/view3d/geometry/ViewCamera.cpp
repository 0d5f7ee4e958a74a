/*
 * Builds the projection and view matrices from the camera's plain values and converts between
 * scene sizes, field of view and pixels. Project chains both matrices to place a scene point in
 * the window. The gestures change the same angles, pan and field of view that the matrices read,
 * so a change shows in the next matrix built.
 */
#include "view3d/geometry/ViewCamera.h"

#include "settings/SettingsStruct.h"

#include <cmath>

void ViewCamera::ReadSettings (const SettingsStruct& s) noexcept
{
    pan[0] = (float) s.display3DPanX;
    pan[1] = (float) s.display3DPanY;
    // The settings supply X and Y only, so any earlier Z shift is dropped here.
    pan[2] = 0.0f;
    angles[0] = (float) s.display3DAngleX;
    angles[1] = (float) s.display3DAngleY;
    angles[2] = (float) s.display3DAngleZ;
    fieldOfView = (float) s.display3DFieldOfView;
    modelRotation[0] = (float) s.ui3DRotationX;
    modelRotation[1] = (float) s.ui3DRotationY;
    modelRotation[2] = (float) s.ui3DRotationZ;
    modelScale[0] = (float) s.ui3DScaleX;
    modelScale[1] = (float) s.ui3DScaleY;
    modelScale[2] = (float) s.ui3DScaleZ;
}

Matrix4f ViewCamera::GetProjectionMatrix() const noexcept
{
    const float a = GetAspect();
    if (projectionMode == 0)
    {
        // Half the visible height: eye z 10000 and a field of view of 0.1 give about 500, so about
        // 1000 units are visible.
        const float h = eye[2] * std::tan (fieldOfView / 2.0f);
        return Matrix4f::Ortho (-h * a, h * a, -h, h, nearPlane, farPlane);
    }
    // A perspective matrix divides by the near distance and the depth range, so unusable planes
    // fall through to the identity.
    if (projectionMode == 2 && nearPlane > 0.0f && farPlane > nearPlane)
    {
        const float h = nearPlane * std::tan (fieldOfView / 2.0f);
        return Matrix4f::Frustum (-h * a, h * a, -h, h, nearPlane, farPlane);
    }
    return Matrix4f::Identity();
}

Matrix4f ViewCamera::GetViewMatrix() const noexcept
{
    // Each step multiplies from the left and so acts after the earlier ones. Reordering them
    // would, for example, make the pan turn with the scene.
    auto m = Matrix4f::Translation (-centre[0], -centre[1], -centre[2]);
    m = Matrix4f::Multiply (Matrix4f::RotationXYZ (modelRotation[0], modelRotation[1], modelRotation[2]), m);
    m = Matrix4f::Multiply (Matrix4f::Scale (modelScale[0], modelScale[1], modelScale[2]), m);
    m = Matrix4f::Multiply (Matrix4f::RotationXYZ (angles[0], angles[1], angles[2]), m);
    m = Matrix4f::Multiply (Matrix4f::Translation (-pan[0], -pan[1], -pan[2]), m);
    return Matrix4f::Multiply (Matrix4f::LookAt (eye, target, up), m);
}

float ViewCamera::FieldOfViewForSize (float size) const noexcept
{
    return 2.0f * std::atan (size / 2.0f / eye[2]);
}

float ViewCamera::SizeForFieldOfView (float fov) const noexcept
{
    return 2.0f * eye[2] * std::tan (fov / 2.0f);
}

bool ViewCamera::Project (const float point[3], float& x, float& y) const noexcept
{
    const auto mvp = Matrix4f::Multiply (GetProjectionMatrix(), GetViewMatrix());
    float clip[4];
    mvp.Transform (point, clip);
    // At w = 0 the division fails, and a negative w would mirror the point into the window; x and
    // y are then left untouched.
    if (clip[3] <= 0.0f)
        return false;
    x = (clip[0] / clip[3] + 1.0f) * 0.5f * (float) width;
    y = (1.0f - clip[1] / clip[3]) * 0.5f * (float) height;
    return true;
}

namespace CameraGestures
{
void Rotate (ViewCamera& camera, int dx, int dy) noexcept
{
    camera.angles[0] += (float) dy * rotatePerPixel;
    camera.angles[1] += (float) dx * rotatePerPixel;
}

void Pan (ViewCamera& camera, int dx, int dy) noexcept
{
    if (camera.width <= 0 || camera.height <= 0)
        return;
    const float visible = camera.SizeForFieldOfView();
    // The view matrix applies -pan, so a drag to the right lowers pan X. Pixel Y runs downwards,
    // hence the opposite sign below.
    camera.pan[0] -= camera.GetAspect() * (visible / (float) camera.width) * (float) dx;
    camera.pan[1] += (visible / (float) camera.height) * (float) dy;
}

float Zoom (float fieldOfView, float delta) noexcept
{
    constexpr float pi = 3.1415927f;
    float f = fieldOfView;
    // Just the sign of delta counts: any upward step turns 0.11 into 0.1.
    if (delta > 0.0f)
        f = fieldOfView / 1.1f;
    else if (delta < 0.0f)
        f = fieldOfView * 1.1f;
    if (! (f > 0.0f))
        f = fieldOfView;
    return f > pi ? pi : f;
}
} // namespace CameraGestures
