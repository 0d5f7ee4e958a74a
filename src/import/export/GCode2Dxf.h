#pragma once

#include "import/export/ExportOptions.h"
#include "import/export/ProgramExport.h"
#include "import/other/DxfWriterCls.h"
#include "interpreter/run/InterpreterPosCls.h"

#include <memory>
#include <vector>

/** Writes the feed moves of a program as an R12 DXF drawing: every run of
    connected feed moves becomes one POLYLINE on layer "Feed", and traverses
    (and probe arrows' neighbours, anything that is not a feed) separate the
    runs. Arcs in the XY plane without helical travel become bulges unless
    InterpolateArcs asks for segments; no single bulge spans more than half a
    turn. A polyline with arcs is written flat (at the height of its first
    vertex), so a height change after an arc, or an arc after a height change,
    starts a new polyline; any other polyline is a 3D polyline. With Force2D
    every height is 0.

    Moves before the first traverse only set where the path starts. The run
    starts where the machine stands (at zero when that is not known). The
    drawing goes through a temporary file that replaces the target when
    complete. Run works on the calling thread; one object exports once. */
class GCode2Dxf : public Interpreter::InterpreterPosCls
{
public:
    explicit GCode2Dxf (const ExportDXFData& options);
    ~GCode2Dxf() override;

    /** Runs the program and writes the drawing named by the options. */
    ProgramExportResult Run (const ProgramExportSetup& setup);

    void Reset() override {}
    void Start (int lineCount, const POSITION* startPosition) override;
    void End (int) override {}
    bool Point (int line, const POSITION& position, int kind, int segment, const uint8_t* axisFlags,
                int32_t colour) override;
    bool Arc (int line, const POSITION& start, const POSITION& end, double sweep, double radius, double tolerance,
              const double* centre, const double* axial, const double* normal, int segment, const uint8_t* axisFlags,
              int32_t colour, bool& handled) override;

private:
    enum PendingKind
    {
        oneHeight = 0,
        heightChanges = 1,
        withArcs = 2
    };

    struct Point3
    {
        double x = 0.0, y = 0.0, z = 0.0;
        bool operator== (const Point3& o) const noexcept { return x == o.x && y == o.y && z == o.z; }
        bool operator!= (const Point3& o) const noexcept { return ! (*this == o); }
    };

    Point3 endOf (const POSITION& p) const;
    bool hasCurrent() const noexcept;
    Point3 lastVertex() const;
    void append (const Point3& p);
    void flush();

    ExportDXFData options;
    Corvantix::DxfWriterCls writer;
    int pointCount = 0;
    Point3 current;
    bool currentDefined = false;
    int pendingKind = oneHeight;
    std::vector<std::unique_ptr<Corvantix::DxfVertex>> pending;
};
