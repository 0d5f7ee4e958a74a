#pragma once

#include <cstddef>

/*  The program's built-in typeface: one regular TrueType font (Noto Mono,
    SIL Open Font License 1.1, see data/fonts/OFL.txt) carried in the library,
    used for text outlines when no font name is given.
*/
namespace Corvantix
{
/** The TrueType file's bytes. */
const void* BuiltinFontData() noexcept;
/** Their number. */
std::size_t BuiltinFontDataSize() noexcept;
}
