#pragma once

#include "import/ImportSettings.h"
#include "import/worker/ImportConverter.h"

#include <string>

/** Turns a text file of points, one point per line, into a program of
    straight feed moves: "G01" with the axes that changed, for every point
    that differs from the one before.

    Fields are separated by runs of tabs, ';' and blanks (a comma is not a
    separator); a field that begins with an axis letter (X Y Z A B C U V W,
    either case) sets that axis, any other field the axis of its position in
    the line (X first). Numbers are decimal with '.' whatever the locale; a
    field whose number does not start with a sign, '.' or a digit changes
    nothing. Lines beginning with '#' and empty lines are skipped; axes a line
    leaves out keep their value (0 at the start).

    The program starts with its own preamble (plane, unit, absolute mode), so
    that it never inherits incremental mode or another unit from the machine.
    A line of 512 characters or more, or a value that is not a finite number,
    fails the import with the line's number. */
class CSV2GCode : public ImportConverter
{
public:
    static constexpr int maxLineLength = 511;

    explicit CSV2GCode (const juce::File& file, const ImportSettings& settings = {});

    juce::File GetInputFile() const override { return file; }
    juce::String GetFormatName() const override { return "CSV"; }
    ImportResult Convert (ImportJob& job) override;

private:
    juce::File file;
    ImportSettings settings;
};
