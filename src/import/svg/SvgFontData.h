#pragma once

#include <cstddef>

/*  The TrueType files of SVG text, embedded at build time from Debian's DejaVu
    packages (see Generate.cmake beside this file): each function gives the
    file's bytes, its Size twin their number. */
namespace Corvantix
{
#define CORVANTIX_SVG_FACE(name) const void* name() noexcept; std::size_t name##Size() noexcept;
CORVANTIX_SVG_FACE (SvgFontSansData)
CORVANTIX_SVG_FACE (SvgFontSansBoldData)
CORVANTIX_SVG_FACE (SvgFontSansObliqueData)
CORVANTIX_SVG_FACE (SvgFontSansBoldObliqueData)
CORVANTIX_SVG_FACE (SvgFontSerifData)
CORVANTIX_SVG_FACE (SvgFontSerifBoldData)
CORVANTIX_SVG_FACE (SvgFontSerifItalicData)
CORVANTIX_SVG_FACE (SvgFontSerifBoldItalicData)
CORVANTIX_SVG_FACE (SvgFontMonoData)
CORVANTIX_SVG_FACE (SvgFontMonoBoldData)
CORVANTIX_SVG_FACE (SvgFontMonoObliqueData)
CORVANTIX_SVG_FACE (SvgFontMonoBoldObliqueData)
#undef CORVANTIX_SVG_FACE
}
