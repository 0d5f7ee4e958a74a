#pragma once

#include <cstddef>
#include <cstdint>

/*  The fuzz targets of the importers and of the import writer's shape steps.
    One input is one file of the target's kind; each reader target writes it
    to a temporary file with the format's extension and converts it as
    File/Import does, with the import options of a fresh profile:

        dxf  svg  hpgl  gerber  excellon  csv  image  midi

    The "shapes" target drives the writer's shape steps from the input: its
    first byte chooses the options (see ImportFuzzTargets.cpp), the rest is
    polylines of 16-bit coordinates.

    Any result is fine; a crash, a hang or a sanitizer report is the finding.
    The libFuzzer executables (built with CORVANTIX_FUZZ, one per target) and
    the corpus test call the same functions. */
namespace CorvantixFuzz
{
struct Target
{
    const char* name;       ///< also the corpus folder under tests/data/fuzz
    int (*run) (const uint8_t* data, size_t size);    ///< always 0
};

/** The importers' targets and the shape steps' target; count receives their number. */
const Target* GetImportTargets (int& count) noexcept;
/** The target of that name among them, or null. */
const Target* FindImportTarget (const char* name) noexcept;
}
