#pragma once

#include <string>

namespace Corvantix
{
class NameValueCls;
}

namespace Interpreter
{

/** The text of "Parameters.txt", which keeps the coordinate-system number, the
    work offset, the two home positions and every named parameter that the file
    itself supplied from one start of the program to the next.

    One name and one value per line, values in millimetres and degrees with '.'
    as the decimal point whatever the locale. Reading hands every line to the
    named-value store as a write marked for saving; writing puts the fixed
    values first and then every entry so marked. The modal state owns the file's
    path and does the file handling (ModalStateCls::LoadParameters and
    SaveParameters). */
class ParametersFileCls
{
public:
    /** Longest piece of a line taken at a time; the rest of a longer line is a
        line of its own. */
    static constexpr int maxPieceLength = 511;

    /** Applies the lines of a file's text to the store. Skipped: empty lines,
        lines whose first character is ';', a carriage return or a line feed,
        and lines whose first field (fields are separated by spaces and tabs)
        does not begin with "_". A missing or unreadable value writes NaN.
        Answers the number of names written. */
    static int Apply (const std::string& text, Corvantix::NameValueCls& store);

    /** The file's text for the store's current values. */
    static std::string Format (const Corvantix::NameValueCls& store);
};

} // namespace Interpreter
