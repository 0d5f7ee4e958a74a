#pragma once

#include "core/Position.h"
#include "import/writer/ShapeLayer.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

class GCodeText;

namespace Corvantix
{
class Vertex;
}

/** The G-code writer of the vector imports (DXF, HPGL, SVG, Gerber, Excellon).

    An importer collects its geometry as polylines in named layers
    (GetLayer, ShapeLayer::AddPoly), copies its options into GetOptions(),
    lets the writer prepare the geometry (PrepareShapes: sorting, joining,
    shape processing, origin, tabs) and drives the emission: WriteProgramStart,
    WriteLayer for every layer of every pass, WriteOutputsOff (the standard
    run of StandardImportRun.h does all of that). One writer serves one import
    and dies with its importer.

    Geometry stays in the drawing's units (Units) until it is written: every
    vertex written is converted to the program's unit (OutputUnits) and then
    multiplied by Scale. Heights and feeds are options in millimetres and
    mm/min and are divided by 25.4 in an inch program. The modal output state
    (last position, feed, spindle speed, knife angle, spindle and coolant
    states, tool and length offset) carries across layers, loops and passes,
    so a word already in force is not written again.

    Lines are assembled in a 512-byte buffer: a line never grows past 511
    characters (the rest is cut) and every operation ends its lines; numbers
    are written in the program's number format ("%.6f" with '.', trailing
    zeros cut, one decimal kept) whatever the locale, and a number that is not
    finite is left out. Without an output bound, nothing is written and every
    operation still completes. One thread uses a writer. */
class Shapes
{
public:
    /** One of the four groups that act at every plunge and retract. */
    struct OutputGroup
    {
        bool Spindle = false;
        bool Flood = false;
        bool Mist = false;
        double Delay = 0.0;     ///< s; a dwell "G04 P" when above 0
        bool Pause = false;     ///< "M0"
    };

    /** The writer's options, named after the import options that feed them. */
    struct Options
    {
        juce::String FileName;          ///< the imported file; not written
        int OutputUnits = 0;            ///< 0 mm ("G21"), 1 inches ("G20")
        int Units = 0;                  ///< drawing coordinates: 0 mm, 1 inches
        bool SortShapes = true;
        bool SortReverseShapes = false;
        bool ProcessShapes = false;
        bool ShapePath = true;
        bool ShapeStroke = false;
        bool ShapeFill = false;
        bool ShapeUnion = false;
        double ShapeOffset = 0.0;       ///< drawing units
        bool ShapeOffsetRound = false;
        int Mode = 0;                   ///< 0 2D, 1 3D
        int Plane = 0;                  ///< 0 "XYZ" (G17), 1 "ZXY" (G18), 2 "YZX" (G19)
        bool AxesXYZ = true;
        bool AxesABC = false;
        bool AxesUVW = false;
        double Scale = 1.0;
        int Origin = 0;                 ///< 0 keep; 1 to 5 a corner or the centre to the origin
        bool TabEnabled = false;
        double TabDistance = 0.0;
        double TabSize = 0.0;
        bool TangKnifeEnabled = false;
        double FeedSpeed = 1000.0;      ///< mm/min
        double PlungeSpeed = 100.0;     ///< mm/min
        bool SafeHeightEnabled = true;
        double SafeHeight = 20.0;       ///< mm
        double StartHeight = 0.0;       ///< mm
        double CutHeight = -3.0;        ///< mm, the current pass's depth
        bool UseToolChange = false;
        bool UseToolChangeOffset = false;
        bool UseToolChangePause = false;
        bool UseSpindle = true;
        double SpindleSpeed = -1.0;     ///< rpm; an S word only above 0
        bool UseFlood = false;
        bool UseMist = false;
        OutputGroup BottomOff;          ///< at the bottom, before the climb
        OutputGroup TopOff;             ///< at the top, after the climb
        OutputGroup TopOn;              ///< at the top, before the descent
        OutputGroup BottomOn;           ///< at the bottom, after the plunge
    };

    /** outputUnits: the program's unit (the "units" setting). */
    explicit Shapes (int outputUnits = 0);
    virtual ~Shapes();

    Shapes (const Shapes&) = delete;
    Shapes& operator= (const Shapes&) = delete;

    Options& GetOptions() noexcept { return options; }
    const Options& GetOptions() const noexcept { return options; }

    //==============================================================================
    // Line assembly and binding.

    /** Target of all output; null suppresses it. */
    void SetLineList (GCodeText* target) noexcept { output = target; }
    GCodeText* GetLineList() const noexcept { return output; }
    /** check is asked after every stopCheckLines lines (written or, without
        an output, suppressed) and every few thousand polylines the sort
        orders; true stops the writer. A stopped writer, and one whose output
        has overflowed, hands over no more lines and leaves its layer and
        polyline loops at once, and its sort leaves the rest unsorted, so
        that a cancel or a program beyond its bound ends the work promptly. */
    void SetStopCheck (std::function<bool()> check);
    bool IsStopped() const noexcept { return stopped; }
    static constexpr int stopCheckLines = 4096;
    /** printf-style text appended to the current line (messages and integers:
        numbers of the program go through PrintNumber). */
    void Print (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;
    /** A number in the program's number format; nothing when not finite. */
    void PrintNumber (double value);
    /** A number with a fixed count of decimals ('.' whatever the locale). */
    void PrintFixed (double value, int decimals);
    /** The letter the coordinate has in the current plane ('X' 'Y' 'Z' 'I' 'J'
        'K'; A, B, C, U, V, W keep theirs; anything else gives '?'). */
    void PrintAxisLetter (char axis);
    /** Hands the current line to the output and starts an empty one. */
    void EndLine();
    /** Factor from Units to OutputUnits: 1, 25.4 or 1/25.4. */
    double GetUnitFactor() const noexcept;

    //==============================================================================
    // Layers.

    /** The layer of that name, created (tool 0, diameter 0) when there is none. */
    ShapeLayer* GetLayer (const juce::String& name);
    bool HasLayer (const juce::String& name) const { return layers.contains (name); }
    void AddLayer (const juce::String& name) { GetLayer (name); }
    int GetLayerCount() const noexcept { return layers.size(); }
    const juce::HashMap<juce::String, ShapeLayer*>& GetLayerMap() const noexcept { return layers; }
    void ResetLayerIterator();
    /** The next layer in map order, null at the end. */
    ShapeLayer* NextLayer();
    int GetPolyCount() const;
    int GetVertexCount() const;

    //==============================================================================
    // Geometry over all layers, in drawing coordinates.

    /** min and max over every vertex; an axis no vertex touched is undefined. */
    void GetBounds (POSITION& min, POSITION& max) const;
    void Translate (const POSITION& offset);
    void MirrorX (double k);
    void CopyXYZToUVW();
    void SortShapes (bool mayReverse);
    void JoinShapes (double tolerance);
    /** Processes every layer's shapes; the reason the first layer could not
        be processed, or an empty string. */
    juce::String ProcessShapes (bool path, bool stroke, bool fill, double offset, bool unite, bool round);
    void AddTabs (double distance, double size, double first);
    void Smooth (double tolerance);
    void SegmentArcs (double tolerance);
    /** Sorting, joining, shape processing, origin and tabs as the options ask.
        Returns why the shapes could not be processed (and then stops), or an
        empty string. */
    juce::String PrepareShapes();
    /** The translation the last PrepareShapes applied for the origin. */
    const POSITION& GetOriginOffset() const noexcept { return originOffset; }

    //==============================================================================
    // Conversions of the emitters.

    POSITION ConvertPosition (const POSITION& p) const noexcept;
    VECTOR ConvertVector (const VECTOR& v) const noexcept;
    double ConvertLength (double length) const noexcept { return length * GetUnitFactor(); }
    /** A length in millimetres in the program's unit. */
    double ToOutputLength (double mm) const noexcept { return options.OutputUnits == 1 ? mm / 25.4 : mm; }
    /** A vertex's end in the program's unit, times Scale. */
    POSITION OutputPosition (const POSITION& drawing) const noexcept;

    //==============================================================================
    // Emission (the G-code text).

    void WriteProgramStart();
    void WriteLayerStart (ShapeLayer* layer, int loop);
    void WriteLayerHeader (ShapeLayer* layer, int loop);
    /** The layer's polylines in order; with release each one's vertices are
        freed once written (the layer's last use: the program text then holds
        what they were). */
    void WriteLayer (const juce::String& name, int loop, bool release = false);
    void WriteDrillLayer (const juce::String& name);
    void WriteRapid (const POSITION& p) { WriteMove (true, p); }
    void WriteFeed (const POSITION& p) { WriteMove (false, p); }
    void WriteMove (bool rapid, const POSITION& p);
    /** i, j: the centre minus the start, in the program's unit. */
    void WriteArc (bool counterClockwise, const POSITION& end, double i, double j, double knifeEndAngle);
    void WritePlunge (const POSITION& point);
    void WriteRetract();
    void WriteOutputsOn();
    void WriteOutputsOff();
    void WriteSpindleCoolantOff();
    void WriteOffsetOff();
    /** Knife re-orientation to angle (radians) with lift. */
    void WriteKnifeTurn (double angle) { WriteKnifeTurnAt (nullptr, nullptr, false, angle); }
    void WriteKnifeTurnAt (const Corvantix::Vertex* from, const Corvantix::Vertex* to, bool noLift, double angle);

    /** The modal output state, for tests and the importers' own runs. */
    const POSITION& GetLastPosition() const noexcept { return lastPosition; }
    int GetCurrentTool() const noexcept { return currentTool; }

private:
    /** Asks the stop check; true from the first true answer on. */
    bool askStop();
    void writeOffGroup (const OutputGroup& g);
    void writeOnGroup (const OutputGroup& g);
    void writeSpindleLine();
    void writeDwell (double seconds);
    void writeZMove (bool rapid, double z);
    double currentZ() const noexcept { return lastPosition[2]; }
    void writePolyline (const Corvantix::Poly& poly, POSITION& start);
    double knifeWordAngle (double endTangent, bool counterClockwise);
    void append (const char* text, int length);
    /** A fixed text appended without formatting (the move writers' words). */
    void text (const char* words) { append (words, (int) std::strlen (words)); }

    Options options;
    POSITION originOffset;

    // Modal output state.
    POSITION lastPosition = POSITION::Undefined();
    double lastC = std::numeric_limits<double>::quiet_NaN();
    double lastFeed = 0.0;
    bool spindleOn = false;
    double lastSpeed = 0.0;
    bool floodOn = false;
    bool mistOn = false;
    int currentTool = -1;
    int currentOffset = -1;
    bool firstLayer = true;
    bool forceXY = true;

    GCodeText* output = nullptr;
    std::function<bool()> stopCheck;
    bool stopped = false;
    int linesSinceCheck = 0;
    char line[512];
    int lineLength = 0;

    juce::HashMap<juce::String, ShapeLayer*> layers { 101 };
    juce::OwnedArray<ShapeLayer> ownedLayers;
    std::unique_ptr<juce::HashMap<juce::String, ShapeLayer*>::Iterator> iterator;
};
