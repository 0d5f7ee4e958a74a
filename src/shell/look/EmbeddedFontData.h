#pragma once

#include <cstddef>

/*  The TrueType and OpenType faces carried in the library, taken at build time
    from Debian's font packages (licences in data/fonts): Courier Prime Sans in
    bold and regular for the value panels (SIL Open Font License 1.1), DejaVu
    Sans Mono in four styles for code, DejaVu Serif for the splash title and
    DejaVu Sans in regular and bold as the built-in user-interface face
    (Bitstream Vera licence). Each function returns the file's bytes; its
    "Size" partner their number.
*/
namespace Corvantix
{
const void* FontPanelBoldData() noexcept;
std::size_t FontPanelBoldDataSize() noexcept;
const void* FontPanelRegularData() noexcept;
std::size_t FontPanelRegularDataSize() noexcept;
const void* FontCodeData() noexcept;
std::size_t FontCodeDataSize() noexcept;
const void* FontCodeBoldData() noexcept;
std::size_t FontCodeBoldDataSize() noexcept;
const void* FontCodeItalicData() noexcept;
std::size_t FontCodeItalicDataSize() noexcept;
const void* FontCodeBoldItalicData() noexcept;
std::size_t FontCodeBoldItalicDataSize() noexcept;
const void* FontTitleData() noexcept;
std::size_t FontTitleDataSize() noexcept;
const void* FontUiData() noexcept;
std::size_t FontUiDataSize() noexcept;
const void* FontUiBoldData() noexcept;
std::size_t FontUiBoldDataSize() noexcept;
}
