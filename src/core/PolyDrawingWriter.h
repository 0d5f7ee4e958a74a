#pragma once

#include <string>

namespace Corvantix
{
class Poly;

/** A drawing file that polylines are written into: Poly::SaveToDxf and
    PolyList::SaveToDxf take one, so that the polyline library does not depend
    on the file format's writer (the DXF writer of the import part implements
    it).

    Calling order: Open, stop unless IsOpen, BeginDrawing, any number of
    WritePoly, EndDrawing, Close. Used by one thread. */
class PolyDrawingWriter
{
public:
    virtual ~PolyDrawingWriter() = default;

    /** Starts a drawing for the path; true when the output could be created. */
    virtual bool Open (const std::wstring& path) = 0;
    virtual bool IsOpen() const noexcept = 0;
    /** Everything before the first polyline. */
    virtual void BeginDrawing() = 0;
    /** One polyline (nothing for an empty polyline or null). */
    virtual void WritePoly (const Poly* poly) = 0;
    /** Everything after the last polyline. */
    virtual void EndDrawing() = 0;
    /** Finishes the file: true when every write succeeded and the drawing
        replaced the target. */
    virtual bool Close() = 0;
};
} // namespace Corvantix
