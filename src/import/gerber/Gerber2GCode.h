#pragma once

#include "import/ImportSettings.h"
#include "import/gerber/GerberAperture.h"
#include "import/gerber/GerberObject.h"
#include "import/gerber/ImportGerberData.h"
#include "import/worker/ImportConverter.h"
#include "import/writer/Shapes.h"

#include <polyclipping/clipper.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/** Turns a Gerber (RS-274X) photoplot of a circuit board layer into a milling
    program: spot marks and drill points at pads, track centre lines or
    outlines, isolation contours around the copper and the clearing of the
    copper between them.

    Reading: the file is taken as a stream of blocks ended by '*', extended
    commands between '%' (every command of one %...% block acts, so
    %FSLAX24Y24*MOMM*% reads millimetres). It builds the aperture list (C, R,
    O, P and aperture macros), the macro definitions and the objects: flashes
    (D03), tracks (D01 outside a region, arcs divided into chords) and regions
    (G36 to G37), each with its aperture and polarity. A data block may hold
    several G codes before its coordinates, each acting in order, and a
    coordinate block may begin with any coordinate, I and J too. Step and
    repeat (SR) copies its block (up to the next SR or the end of the file)
    X times along X, I apart, and Y times along Y, J apart. Deprecated image
    commands only leave a comment in the program; they never change the
    geometry. A malformed command (an unknown G code, a bad MO, LP, IP or SR,
    an aperture definition that fails, an arc without a centre) and a
    negative image (IPNEG, which isolation milling cannot cut as drawn) fail
    the import with its line.

    The copper: every object becomes a filled area in the clipping library's
    integer coordinates (GerberObject), grown by the pass's offset; dark
    objects are united and clear ones cut out, in file order. Objects of one
    polarity in a row are united in one operation, so the time grows with the
    number of objects about as n log n, not n².

    Passes (layers of the writer): "MarkPads", "DrillPads", "Centerline",
    "Outline", "Isolation" (one contour set per pass, each 0.8 tool radius
    further out), "ClearCopper" (the contour at the clearing distance) and
    "ClearCopperClean" (scan lines across the box of that contour, between
    its crossings, joined into zig-zags). Mirroring maps x to PCBSizeX − x,
    or to −x when no board width is set, the same for every layer of a board
    so that copper and drill files line up. */
class Gerber2GCode : public ImportConverter
{
public:
    static constexpr double inchCoordinate = 25.399999618530273;
    static constexpr double inchSize = 25.4;
    /** Chords one arc may become. */
    static constexpr int maxArcPoints = 100000;
    /** Copies one step and repeat may ask for, and points all copies of a
        file may add: a panel beyond them fails rather than fill the memory. */
    static constexpr long long maxRepeatCopies = 10000;
    static constexpr size_t maxRepeatedPoints = 4000000;

    Gerber2GCode (const ImportGerberData& options, const ImportSettings& settings);
    ~Gerber2GCode() override;

    juce::File GetInputFile() const override { return options.File; }
    juce::String GetFormatName() const override { return "Gerber"; }
    ImportResult Convert (ImportJob& job) override;

    //==============================================================================
    // The stages on their own, for tests and tools.

    /** Reads the file into the lists; messages go to the writer (bound to
        job's output). Fails for an unreadable file or a malformed command. */
    ImportResult ReadFile (ImportJob& job);
    /** Reads Gerber text (the lines of the file joined). */
    ImportResult ReadText (const std::string& text, ImportJob& job);

    /** The copper of the selected objects, each grown by offset (mm): dark
        objects united, clear ones cut out, in file order. progress gets the
        fraction of the objects done and stops the work when it answers false. */
    bool CopperPaths (ClipperLib::Paths& solution, bool usePolygons, bool useTracks, bool usePads, bool useHoles,
                      double offset, const std::function<bool (double)>& progress = {}) const;

    const std::vector<std::unique_ptr<GerberObject>>& GetObjects() const noexcept { return objects; }
    const std::vector<std::unique_ptr<GerberAperture>>& GetApertures() const noexcept { return apertures; }
    const Shapes& GetWriter() const noexcept { return writer; }
    Shapes& GetWriter() noexcept { return writer; }
    /** The coordinate units read so far: true for millimetres. */
    bool IsMetric() const noexcept { return metric; }

private:
    struct Block;

    bool handleBlock (const juce::String& block, int line);
    bool parseGCode (const juce::String& block, int line, juce::String& rest);
    void parseCoordinates (const juce::String& block, int line);
    void parseFormat (const juce::String& block);
    bool parseApertureDefinition (const juce::String& block, int line);
    void parseApertureMacro (const juce::String& block);
    /** SR: the objects from here on are the block that endRepeat copies. */
    bool beginRepeat (const juce::String& block, int line);
    /** The block of the current step and repeat is complete: its copies are
        added. False when they would be more than the reader builds. */
    bool endRepeat();
    void draw (int line);
    void closeObject() noexcept { openObject = nullptr; }

    double readCoordinate (const juce::String& block, int at, bool xAxis) const;
    static int readInteger (const juce::String& block, int at);
    static double readDecimal (const juce::String& block, int at);

    void message (const juce::String& text);
    bool stop (const juce::String& text);

    /** False when the job is to stop, or (with failure set) when the passes
        go beyond the import's limits. */
    bool runPasses (ImportJob& job);
    bool addOffsetContours (ImportJob& job, bool usePolygons, bool useTracks, bool usePads, double offset, bool useHoles,
                            int passCount, const juce::String& layer);
    bool clearCopper (ImportJob& job);
    void addClosedPaths (const ClipperLib::Paths& paths, ShapeLayer& layer);
    void writeProgram();

    ImportGerberData options;
    ImportSettings settings;
    Shapes writer;

    // Reader state.
    int lastG = -1;
    int interpolation = 0;          ///< 0 linear, 1 clockwise, 2 counter-clockwise
    bool regionMode = false;
    bool metric = false;
    bool multiQuadrant = false;
    bool incremental = false;
    bool trailingZeros = false;     ///< trailing zeros omitted
    int xInteger = 2, xDecimals = 3, yInteger = 2, yDecimals = 3;
    bool clearPolarity = false;
    int dCode = 0, previousD = 0;
    double currentX = 0.0, currentY = 0.0, newX = 0.0, newY = 0.0, arcI = 0.0, arcJ = 0.0;
    double scaleA = 1.0, scaleB = 1.0;
    size_t repeatStart = 0;         ///< the first object of the step and repeat block
    int repeatX = 1, repeatY = 1, repeatLine = 0;
    double repeatI = 0.0, repeatJ = 0.0;   ///< mm between copies
    size_t repeatedPoints = 0;      ///< the points all copies added
    juce::String failure;           ///< why the reading stopped

    std::vector<std::unique_ptr<GerberAperture>> apertures;
    std::unordered_map<int, GerberAperture*> apertureByCode;
    std::vector<std::unique_ptr<GerberApertureMacro>> macros;
    std::vector<std::unique_ptr<GerberObject>> objects;
    GerberAperture* currentAperture = nullptr;
    GerberObject* openObject = nullptr;

    double steps = 1.0;             ///< S: the stages of the progress
    double progressOffset = 0.0;    ///< P
};
