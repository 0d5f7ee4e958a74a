#pragma once

#include "import/ImportSettings.h"
#include "import/drill/ImportNCDrillData.h"
#include "import/worker/ImportConverter.h"
#include "import/writer/Shapes.h"

#include <string>

/** Turns an Excellon NC drill file into a program that drills every hole
    with the tool of its layer ("Tool: 3" holds the holes of T3 with its
    diameter in millimetres): a rapid to the hole, the plunge to CutHeight at
    PlungeSpeed and the retract, per hole, the holes of a tool in a
    nearest-neighbour order.

    The same class, with detection on, reads a file only to find how it is
    written: its units (INCH, METRIC, M71, M72; else from the tool diameters
    and the lengths of the coordinates), its zero suppression (LZ, TZ; else
    from the zeros the coordinates begin and end with) and its digits
    (;FILE_FORMAT=i:d, else the usual digits of its units and zeros unless
    the holes then make no board, in which case the nearest format, in the
    file's units or, when it does not give them, in the other ones, whose
    holes do: drills from 0.05 to 15 mm, a board at most a metre either way,
    and fewer than a quarter of the holes cutting into another). Detection
    touches no program: the dialog runs it while the operator's program stays
    loaded, and what the operator then sets in the dialog is what the import
    reads.

    Coordinates without a '.' are read with the record's digits and zeros; a
    coordinate written with a '.' (as most programs now write them) is a
    decimal number whatever the format says, and makes the other coordinate
    of its line decimal too. A hole that is not finite (a coordinate too long
    for a double) fails the import. */
class NCDrill2GCode : public ImportConverter
{
public:
    /** detectFirst: the worker runs the detection before the import (the
        command-line tool, which has no dialog to run it). */
    NCDrill2GCode (const ImportNCDrillData& options, const ImportSettings& settings, bool detectFirst = false);

    juce::File GetInputFile() const override { return options.File; }
    juce::String GetFormatName() const override { return "NCDrill"; }
    ImportResult Convert (ImportJob& job) override;

    /** Runs the detection on record's file and copies what it found into the
        record's reading options; false (the record unchanged) when the file
        cannot be read. */
    static bool DetectFormat (ImportNCDrillData& record);

    void SetDetectOnly (bool detect) noexcept { detectOnly = detect; }
    bool IsDetectOnly() const noexcept { return detectOnly; }
    /** Reads the file: in detection mode the reading options, otherwise the
        holes and the program into job's output. */
    ImportResult Read (ImportJob& job);

    bool IsMetric() const noexcept { return options.Millimeters; }
    bool GetKeepLeadingZeros() const noexcept { return options.KeepLeadingZeros; }
    bool GetKeepTrailingZeros() const noexcept { return options.KeepTrailingZeros; }
    int GetIntegerDigits() const noexcept { return options.FormatInteger; }
    int GetDecimalDigits() const noexcept { return options.FormatDecimal; }

    /** The holes read by the last import, by layer (before the program's
        mirroring and ordering when read with writeProgram false). */
    const Shapes& GetWriter() const noexcept { return writer; }
    Shapes& GetWriter() noexcept { return writer; }
    /** The import's reading alone, without the program (for tests). */
    ImportResult ReadHoles (ImportJob& job) { return readFile (job, false); }

private:
    struct Detection;

    ImportResult readFile (ImportJob& job, bool writeProgram);
    void detectLine (const std::string& line, Detection& d);
    void decide (const Detection& d);
    static void usualDigits (ImportNCDrillData& format, size_t longest);
    void chooseFittingFormat (const Detection& d);
    static bool makesABoard (const ImportNCDrillData& format, const Detection& d);
    bool holeLine (const std::string& line, int lineNumber);
    void toolLine (const std::string& line, Detection* d);
    double coordinate (const std::string& text, bool decimal) const;
    void writeProgram (GCodeText& out);

    ImportNCDrillData options;
    ImportSettings settings;
    bool detectFirst = false;
    bool detectOnly = false;
    Shapes writer;

    // Reading state of one import.
    int tool = 0;
    double lastX = 0.0, lastY = 0.0;
    juce::String failure;
};
