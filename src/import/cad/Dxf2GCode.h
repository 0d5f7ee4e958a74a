#pragma once

#include "core/SplineCls.h"
#include "import/ImportSettings.h"
#include "import/cad/DxfTransform.h"
#include "import/cad/ImportCADData.h"
#include "import/worker/ImportConverter.h"
#include "import/writer/Shapes.h"

#include <dl_creationadapter.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class DxfGroupReader;

/** Turns a DXF drawing into a G-code program.

    The file is read pair by pair; every pair is checked before dxflib sees
    it (numbers where the group code wants one, counts that dxflib allocates
    for bounded by what the rest of the file can hold, no more elements than
    an entity declares), and dxflib then calls the converter back once per
    entity. Each supported entity (POINT, LINE, ARC, CIRCLE, ELLIPSE,
    POLYLINE, LWPOLYLINE, SPLINE, and INSERT of a block) becomes a polyline of
    straight and arc segments in its DXF layer of the writer, or in the block
    being defined. Entities with an extrusion direction are placed from their
    object coordinate system into the world; blocks are placed by their
    INSERTs with base point, scale (mirroring included), rotation and the
    INSERT's own coordinate system, and blocks may insert other blocks. When
    the whole file is read, the standard import run writes the program.

    A file that is not a complete ASCII DXF drawing (empty, binary, cut
    short, with a malformed value) fails the import with the line where it
    went wrong; so does a drawing that would need more than maxVertices
    vertices. Geometry stays in drawing units until it is written. */
class Dxf2GCode : public ImportConverter, private DL_CreationAdapter
{
public:
    static constexpr int maxVertices = 5000000;
    /** Segments one ellipse or spline may become. */
    static constexpr int maxCurveSegments = 100000;
    static constexpr int maxBlockDepth = 32;
    static constexpr int maxSplineDegree = 10;

    Dxf2GCode (const ImportCADData& options, const ImportSettings& settings);
    ~Dxf2GCode() override;

    juce::File GetInputFile() const override { return options.File; }
    juce::String GetFormatName() const override { return "DXF"; }
    ImportResult Convert (ImportJob& job) override;

    /** The reading alone: the drawing's polylines end up in the writer's layers. */
    ImportResult ReadDrawing (ImportJob& job);
    /** The finish step after ReadDrawing: the program into the job's output.
        A drawing with a coordinate out of range (ImportLimits, in millimetres
        after the drawing's unit and the scale) fails here with the line of
        the first entity that has one, before anything is written. */
    ImportResult WriteProgram (ImportJob& job);

    const Shapes& GetWriter() const noexcept { return writer; }

private:
    struct Block;
    struct InsertRef;
    struct EntityCheck;

    // dxflib's callbacks.
    void addBlock (const DL_BlockData& data) override;
    void endBlock() override;
    void addPoint (const DL_PointData& data) override;
    void addLine (const DL_LineData& data) override;
    void addArc (const DL_ArcData& data) override;
    void addCircle (const DL_CircleData& data) override;
    void addEllipse (const DL_EllipseData& data) override;
    void addPolyline (const DL_PolylineData& data) override;
    void addVertex (const DL_VertexData& data) override;
    void endEntity() override;
    void addSpline (const DL_SplineData& data) override;
    void addControlPoint (const DL_ControlPointData& data) override;
    void addKnot (const DL_KnotData& data) override;
    void addInsert (const DL_InsertData& data) override;

    ImportResult readGroups (DxfGroupReader& reader, ImportJob& job);
    /** Checks one pair; false (with failure set) when the drawing is malformed. */
    bool checkGroup (int code, const std::string& value, const DxfGroupReader& reader);
    bool finishEntityCheck();

    /** A new empty polyline in the current block or the entity's layer. */
    Corvantix::Poly* placePoly();
    ShapeLayer* layerOf (const std::string& name);
    /** The entity's object coordinate system. */
    DxfTransform entityTransform() const;
    /** Puts an entity made in its object coordinate system into the world. */
    void placeFromObject (Corvantix::Poly& poly, const DxfTransform& ocs) const;
    void addArcPoints (Corvantix::Poly& poly, double cx, double cy, double cz, double r, double a1, double a2) const;
    void finishSpline();
    void unclampedToChords (int samples);
    void expand (const Block& block, const DxfTransform& placement, ShapeLayer* layer, int depth);
    /** The vertices an INSERT of the block makes, nested blocks included
        (counted once per block), at most maxVertices + 1; -1 (with failure
        set) for blocks nested too deep. */
    juce::int64 expandedVertices (const Block& block, std::map<const Block*, juce::int64>& known, int depth);
    bool countVertices (int added);
    /** Notes the line of the last polyline placed in the drawing when it
        holds a coordinate out of range; called once that polyline is
        complete (the next one is placed, or the drawing is read). */
    void checkPlaced();
    bool inRange (const Corvantix::Poly& poly) const;
    /** Leaves an entity out of the drawing, with a line in the program saying why. */
    void refuseEntity (const char* kind, const juce::String& why);
    static juce::String textOf (const std::string& utf8OrLatin1);

    ImportCADData options;
    ImportSettings settings;
    Shapes writer;

    juce::String currentBlock;
    std::map<juce::String, std::unique_ptr<Block>> blocks;
    bool polylineOpen = false;
    bool polylineInObject = false;     ///< a 2D POLYLINE or LWPOLYLINE: vertices are object coordinates
    DxfTransform polylineTransform;
    double polylineElevation = 0.0;
    double prevBulge = 0.0;
    int polylineFlags = 0;
    Corvantix::Poly* currentPoly = nullptr;
    bool splineOpen = false;
    double splineZ = 0.0;
    Corvantix::SplineCls spline;
    /** How many vertices, control points and knots the file holds for the
        entity dxflib is handing over (-1: take all it hands over). dxflib
        hands over as many as the entity declares, made up as 0 where the
        file holds fewer. */
    long long vertexLimit = -1, controlLimit = -1, knotLimit = -1;
    long long vertexTaken = 0;
    long long declaredControls = -1, declaredKnots = -1;   ///< of the spline being handed over

    std::unique_ptr<EntityCheck> check;
    /** The counts of the entity that ended at the last group 0: dxflib
        hands it over after that group, when check is the next one's. */
    std::unique_ptr<EntityCheck> handedOver;
    std::string lastLayerName;
    ShapeLayer* lastLayer = nullptr;
    /** dxflib reads numbers through the C++ global locale: where that locale
        reads them differently, each number is handed over without its
        decimal point (DecimalText::WithoutDecimalPoint). */
    bool rewriteNumbers = false;
    juce::int64 vertexCount = 0;
    int entityLine = 0;               ///< where the entity dxflib hands over began
    int nextEntityLine = 0;           ///< where the entity being read began
    juce::StringArray refused;        ///< the entities left out, for the program
    const Corvantix::Poly* lastPlaced = nullptr;   ///< in a layer, not yet checked
    int lastPlacedLine = 0;
    int outOfRangeLine = 0;           ///< the first entity with a coordinate out of range
    juce::String failure;             ///< set by a callback that ends the reading
};
