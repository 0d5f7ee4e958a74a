#pragma once

#include "ImportFuzzTargets.h"

/*  The fuzz targets of the files the program reads besides the imports:

        stl      a machine model's part (binary STL), read as the 3D view reads it
        profile  a profile archive (zip): checked, and when it passes,
                 unpacked into an empty profile folder and rolled back

    As for the importers: any result is fine; a crash, a hang or a sanitizer
    report is the finding. */
namespace CorvantixFuzz
{
/** The targets; count receives their number. */
const Target* GetFileTargets (int& count) noexcept;
/** The target of that name among them, or null. */
const Target* FindFileTarget (const char* name) noexcept;
}
