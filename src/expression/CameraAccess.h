#pragma once

#include <cstdint>

namespace Corvantix::ExpressionUtils
{
/** The camera operations that the cam_ built-ins call: grab a frame, read
    the colour of one pixel of the last frame, mark a rectangle. The camera
    panel answers it; with no camera panel the built-ins answer as if the grab
    failed (cam_grab 0, cam_color 0) and cam_rect still reports 1. Called on
    the evaluating thread. Not deleted through this interface. */
class CameraAccess
{
public:
    /** The answer of a frame grab; 0 when no frame was grabbed. */
    virtual int CamGrab() = 0;
    /** The 32-bit ARGB colour of pixel (x, y); 0 (transparent black) when there is none. */
    virtual uint32_t CamColor (int x, int y) = 0;
    /** Marks the rectangle in the camera view. */
    virtual void CamRect (int x, int y, int width, int height) = 0;

protected:
    ~CameraAccess() = default;
};
}
