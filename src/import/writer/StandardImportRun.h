#pragma once

#include "import/worker/ImportJob.h"

struct ImportCADData;
struct ImportSettings;
class Shapes;

/** The run that ends the DXF, HPGL, SVG and image imports once their file has
    been read into the writer's layers: it copies the options into the writer,
    transforms and prepares the geometry and writes the whole program into the
    job's output, pass by pass (the depth steps of a 2D import), loop by loop
    and layer by layer, the layers ordered by tool number and then by name. The
    program is "%", the preamble, the passes, the outputs-off lines and "%"; a
    drawing without polylines gives "%", "(no elements)", "%".

    The DXF importer (dxfRules) also replaces arcs by segments for the planes
    ZXY and YZX and smooths only in 2D; the others smooth whenever asked.

    Before the first line, the program is held to the import's limits
    (ImportLimits): a coordinate beyond the bound, more passes than the limit,
    or more lines than the limit at the fewest a pass can write, fail the
    import with the reason and leave the output empty. While it writes, the
    run reports its progress through the job every few thousand lines and
    ends as cancelled when the job is to stop.

    Shapes that cannot be processed fail the import with the reason. With
    releaseWritten the last pass frees each polyline's vertices once it is
    written, so that the geometry and the program text are not both held
    whole; the layers are left with empty polylines. */
ImportResult WriteStandardImport (Shapes& shapes, ImportJob& job, const ImportCADData& options,
                                  const ImportSettings& settings, bool dxfRules, bool releaseWritten = false);

/** The writer's options from an import record and the program settings
    (everything WriteStandardImport copies before it transforms). */
void CopyImportOptions (Shapes& shapes, const ImportCADData& options, const ImportSettings& settings);
