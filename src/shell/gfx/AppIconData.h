#pragma once

#include <cstddef>

/*  The program icon as the framework's binary path data, made at build time
    from data/icons/AppIcon.txt (tools/codegen/path_data.py). It is stored with
    y upwards inside a box from -0.75 h to 0.25 h, which is what
    CreateImageFromPathData expects.
*/
namespace Corvantix
{
const void* AppIconPathData() noexcept;
std::size_t AppIconPathDataSize() noexcept;
}
