#pragma once

#include "core/PolyDrawingWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvantix
{
class Poly;
class ReplacingFileWriter;

/** A vertex of a polyline handed to DxfWriterCls::WritePolyline: position,
    the bulge of the segment that leaves it, and the DXF vertex flags (set by
    the writer). */
struct DxfVertex
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double bulge = 0.0;
    int flags = 0;
};

/** Writes DXF drawings of polylines in the R12 dialect ("AC1009") over
    dxflib: the G-code to DXF exporter and the DXF saving of polylines use it.
    Every drawing has the same header, tables (line types, the layers "0",
    "Feed" and "Traverse", the text style "Standard", the application ids) and
    blocks; all entities are POLYLINE entities on layer "Feed". Arcs are stored
    as bulges on the vertex where they start.

    The file is written to a temporary file beside the target and renamed over
    it by Close only when every write succeeded, so a failed export never
    leaves half a drawing in place of a good one. Numbers are written with '.'
    whatever the process locale.

    Calling order: Open, stop unless IsOpen, BeginDrawing, any number of
    WritePolyline or WritePoly, EndDrawing, Close. Used by one thread. */
class DxfWriterCls : public PolyDrawingWriter
{
public:
    DxfWriterCls();
    /** Does not commit an open drawing: without Close the target is left unchanged. */
    ~DxfWriterCls() override;

    DxfWriterCls (const DxfWriterCls&) = delete;
    DxfWriterCls& operator= (const DxfWriterCls&) = delete;

    /** Starts a drawing for the path (wide string, converted to UTF-8).
        True when the output could be created. */
    bool Open (const std::wstring& path) override;
    bool IsOpen() const noexcept override;

    /** Everything up to and including the start of the ENTITIES section. */
    void BeginDrawing() override;
    /** One POLYLINE entity from the list (nothing for an empty list): a 3D
        polyline unless flat, which gives a 2D one at the first vertex's z. The
        flags of the vertices are set. */
    void WritePolyline (std::vector<std::unique_ptr<DxfVertex>>& vertices, bool flat);
    /** One POLYLINE entity from the polyline's vertices, arcs as bulges; 2D
        when any vertex is an arc, else 3D. Undefined coordinates are written as
        0 (the polyline itself is not changed). Nothing for an empty polyline
        or null. */
    void WritePoly (const Poly* poly) override;
    /** ENDSEC and EOF. */
    void EndDrawing() override;
    /** Finishes the file: true when every write succeeded and the drawing
        replaced the target. Nothing (false) when none is open. */
    bool Close() override;
    /** Drops the open drawing: its temporary file is deleted and the target
        is left as it was. Nothing when none is open. */
    void Discard();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace Corvantix
