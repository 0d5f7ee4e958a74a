#pragma once

#include <cstddef>

namespace Corvantix
{

/** One reviewed G-code file of data/scripts, compiled in: its file name
    ("M6.gcode", "o110.gcode") and its text. */
struct EmbeddedText
{
    const char* name;
    const char* text;
    std::size_t size;
};

/** The rows of every embedded script file, sorted by file name; count
    receives their number. Generated from data/scripts by embed_texts.py. */
const EmbeddedText* EmbeddedScripts (std::size_t& count) noexcept;

} // namespace Corvantix
