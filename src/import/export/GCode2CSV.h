#pragma once

#include "import/export/ExportOptions.h"
#include "import/export/ProgramExport.h"
#include "interpreter/run/InterpreterPosCls.h"

#include <array>
#include <memory>
#include <string>

namespace Corvantix
{
class ReplacingFileWriter;
}

/** Writes the path of a program as a text file of values, one line per
    position the program reaches (arcs as the points along them), written
    through a temporary file that replaces the target when complete.

    The columns are the axes of axisOrder in its order (index 0 to 8 of X to
    W; negative entries are left out): the export command takes the axes of
    the position display's rows. A value is left out when it is not finite;
    with axis names each value is preceded by its letter, and then the skip
    options leave out axes the line does not use and values that did not
    change from the previous position (by 1e-13 or less; the first position
    is never skipped). An axis counts as used when its block names it or the
    position moves it: the points along an arc move axes their block need not
    name, and a return to a home position may name none. A position with
    nothing to write gives no line.
    Numbers are written with six decimals, '.' whatever the locale, trailing
    zeros cut to one fraction digit.

    Run works on the calling thread: the export command runs it on its
    export worker. One object exports once. */
class GCode2CSV : public Interpreter::InterpreterPosCls
{
public:
    using AxisOrder = std::array<int, 9>;

    GCode2CSV (const ExportCSVData& options, const AxisOrder& axisOrder);
    ~GCode2CSV() override;

    /** The axis order of the position rows of a settings record: the first
        "uiPositionNoOfRows" entries of "uiPositionAxisOrder", the rest unused. */
    static AxisOrder AxisOrderOf (const SettingsStruct& s);

    /** Runs the program and writes the file named by the options. */
    ProgramExportResult Run (const ProgramExportSetup& setup);

    void Reset() override {}
    void Start (int, const POSITION* startPosition) override;
    void End (int) override {}
    bool Point (int line, const POSITION& position, int kind, int segment, const uint8_t* axisFlags,
                int32_t colour) override;

private:
    ExportCSVData options;
    AxisOrder axisOrder;
    std::unique_ptr<Corvantix::ReplacingFileWriter> out;
    POSITION lastPoint = POSITION::Undefined();
    /** Where the next position moves from: the run's start, then the last position. */
    POSITION movedFrom = POSITION::Undefined();
    std::string line;
};
