#pragma once

#include "core/Vector.h"
#include "import/ImportSettings.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportConverter.h"
#include "import/writer/Shapes.h"

#include <string>
#include <vector>

/** Turns a pen-plotter file (HP-GL and the drawing commands of HP-GL/2) into
    a G-code program: every pen stroke becomes a polyline in the layer of its
    pen ("Pen: 1", ...), and the standard import run of the drawing imports
    writes the program with the CAD import options.

    The file is one stream of commands: line ends separate like blanks, so a
    file written as one long line (as most producers do) and a parameter list
    continued on the next line read alike. The reading starts in the state
    that IN sets (most files do not begin with IN); every two capital letters
    are a command, and one this reader does not know fails the import with
    its line (lowercase letters, digits, punctuation and device control
    sequences between commands are skipped). Labels (LB) are skipped up to
    their terminator (ETX, or the one DT sets) or ';', the other commands
    with a text parameter (CO, ZZ, TC, SF, SM, DT) up to ';'; nothing is drawn
    for text.

    Coordinates are plotter units (40 per millimetre) or, after SC, user
    units mapped through the scaling points P1 and P2; RO and PS rotate by
    quarter turns. Nothing is translated: placement is the Origin option.
    Circles (CI) become two counter-clockwise half circles, arcs (AA, AR) one
    counter-clockwise arc (a clockwise one is written from its end to its
    start), rectangles (EA, ER, RA, RR) closed outlines; in polygon mode
    (PM) the points collect in a buffer that EP or FP draws as one polyline.

    A coordinate out of range (ImportLimits: one beyond the bound after the
    scale, a number too long for a double, or a scaling that overflows)
    fails the import: no program holds a move without its number or one
    of hundreds of digits. A scaling window of zero width or height (SC with
    Xmin = Xmax) is ignored and the scaling stays as it was. */
class HPGL2GCode : public ImportConverter
{
public:
    /** Millimetres per plotter unit, and plotter units per inch. */
    static constexpr double plotterUnit = 0.025;
    static constexpr int unitsPerInch = 1016;
    /** The chord step of circles and arcs in polygon mode: 5 degrees. */
    static constexpr double chordStep = 0.08726646259971647;

    HPGL2GCode (const ImportCADData& options, const ImportSettings& settings);

    juce::File GetInputFile() const override { return options.File; }
    juce::String GetFormatName() const override { return "HPGL"; }
    ImportResult Convert (ImportJob& job) override;

    //==============================================================================
    // The stages on their own, for tests and tools.

    /** Reads the file into the pen layers. */
    ImportResult ReadFile (ImportJob& job);
    /** Reads HPGL text into the pen layers. */
    ImportResult ReadText (const char* text, size_t length, ImportJob& job);

    /** A point in user units, rotated and scaled to millimetres. */
    VECTOR TransformPoint (const VECTOR& p) const noexcept;

    const Shapes& GetWriter() const noexcept { return writer; }
    Shapes& GetWriter() noexcept { return writer; }

private:
    /** The numeric fields of a command's parameter text. */
    struct Fields
    {
        std::vector<double> values;
        int Count() const noexcept { return (int) values.size(); }
        double operator[] (int i) const noexcept { return values[(size_t) i]; }
    };

    void reset();
    void defaults();
    bool command (char a, char b);
    void readFields();
    void skipLabel (char end);
    void label();
    void labelTerminator();
    void comment();

    bool coordinates (bool penIsDown);
    bool penUp();
    bool penDown();
    void inputP1P2 (bool relativeToOld);
    void scale();
    bool circle();
    bool arc (bool relativeCentre);
    bool rectangle (bool relativeCorner);
    void rotate();
    void paperSize();
    void polygonMode();
    bool flushPolygon();

    /** Stores a transformed point; false (and the import fails) when it is out of range. */
    bool keep (std::vector<VECTOR>& into, const VECTOR& userPoint);
    /** p (millimetres of the drawing: a point, or lengths) is within the
        import's coordinate bound once scaled; false (and the import fails) otherwise. */
    bool inRange (const VECTOR& p);
    void addPolyline (const std::vector<VECTOR>& points);
    void addArc (const VECTOR& centre, double radius, double fromAngle, double toAngle);
    ShapeLayer* penLayer();

    ImportCADData options;
    ImportSettings settings;
    Shapes writer;

    // The text being read.
    const char* text = nullptr;
    size_t length = 0;
    size_t at = 0;
    int line = 1;
    juce::String failure;
    Fields fields;
    char terminator = '\x03';     ///< of LB texts, set by DT

    // Reader state.
    VECTOR hardClip;
    int rotation = 0;
    bool relative = false;
    VECTOR p1, p2;
    VECTOR windowMin, windowMax;
    VECTOR factor { plotterUnit, plotterUnit, 1.0 };
    int pen = 0;
    bool down = false;
    bool dotPending = false;
    VECTOR current, previous;
    bool polygon = false;
    std::vector<VECTOR> polygonBuffer;
    std::vector<VECTOR> pending;
    ShapeLayer* layer = nullptr;
    int layerPen = -1;
};
