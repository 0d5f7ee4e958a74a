#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The bounds every import keeps, checked in one place so that each
    importer refuses the same things with the same words.

    Options within their ranges can still ask for programs no machine runs:
    a step-down of 0.001 mm to a cut height of -1,000,000 mm is 10^9 passes,
    and a drawing coordinate of 1e300 becomes an X word of 301 digits. An
    import that would go beyond a bound fails with the reason before it
    writes its program, instead of running for minutes and filling the memory.

    The coordinate bound is in millimetres of the program, after the file's
    unit and the import's scale: a thousand kilometres, beyond any machine
    and beyond what the file formats themselves can hold (an HPGL plotter's
    2^30 units of 0.025 mm, a Gerber file's six integer digits), and small
    enough that every written number keeps its decimals. */
class ImportLimits
{
public:
    /** The most layer passes (depth passes times loops) an import writes. */
    static constexpr int maxPasses = 100000;
    /** The most lines of an imported program. */
    static constexpr int maxLines = 10000000;
    /** The largest coordinate an import takes, in millimetres. */
    static constexpr double maxCoordinate = 1.0e9;
    /** The largest file an importer reads into memory. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 512 * 1024 * 1024;

    /** Reads the whole file into data; the reason it cannot ("the file
        cannot be read", "the file is larger than 512 MB"), empty when read. */
    static juce::String ReadInputFile (const juce::File& file, juce::MemoryBlock& data);
    /** The reason a file, or what it unpacks to, is refused for its size. */
    static juce::String FileTooLarge();

    /** Why a program of passes (depth passes times loops) of linesPerPass
        lines each cannot be written; empty when it can. */
    static juce::String CheckProgramSize (double passes, double linesPerPass);

    /** The reason an import fails whose program outgrew its text
        (GCodeText::IsOverflowed). */
    static juce::String ProgramTooLarge();

    /** v (millimetres) is finite and within maxCoordinate. */
    static bool CoordinateInRange (double v) noexcept { return std::abs (v) <= maxCoordinate; }
    /** The reason an import refuses a coordinate found in a line of its file. */
    static juce::String CoordinateOutOfRange (int line);
    /** The same for a coordinate found elsewhere (where: "layer \"0\""). */
    static juce::String CoordinateOutOfRange (const juce::String& where);
};
