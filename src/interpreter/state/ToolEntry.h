#pragma once

#include "core/Position.h"
#include "core/Vector.h"

#include <cstdint>
#include <limits>
#include <string>

/** Tool kinds, as stored in ToolEntry::type. Groups: mill 1-12, drill 13-24,
    turn 25-30, probe 31; 0 is in no group. */
enum ToolKind : int32_t
{
    toolKindUnknown = 0,
    toolKindEndMill, toolKindSerratedMill, toolKindBullNose, toolKindBallNose, toolKindLollipop,
    toolKindChamfer, toolKindVBit, toolKindDoveTail, toolKindSlotMill, toolKindThreadMill,
    toolKindInsertMill, toolKindFaceMill,
    toolKindTwistDrill, toolKindParabolicDrill, toolKindInsertDrill, toolKindCenterDrill,
    toolKindSpotDrill, toolKindSpadeDrill, toolKindGunDrill, toolKindReamer, toolKindAnnularCutter,
    toolKindTapCut, toolKindTapForm, toolKindBore,
    toolKindTurnExt, toolKindTurnInt, toolKindTurnGrooveExt, toolKindTurnGrooveInt,
    toolKindTurnThreadExt, toolKindTurnThreadInt,
    toolKindProbe,
    toolKindCount
};

/** Cutting materials, as stored in ToolEntry::material. */
enum ToolMaterial : int32_t
{
    toolMaterialUnknown = 0, toolMaterialHSS, toolMaterialCobalt, toolMaterialCarbide, toolMaterialPCD,
    toolMaterialCount
};

/** Coatings, as stored in ToolEntry::coating. */
enum ToolCoating : int32_t
{
    toolCoatingUncoated = 0, toolCoatingTiN, toolCoatingTiCN, toolCoatingZrN, toolCoatingTiAlN, toolCoatingAlTin,
    toolCoatingCount
};

/** The names of the kinds, materials and coatings, indexed by value: the texts
    of the tool table file and of the CSV "ToolUserType" and "Material" columns.
    A value outside the table gives null. */
const char* GetToolKindName (int32_t kind) noexcept;
const char* GetToolMaterialName (int32_t material) noexcept;
const char* GetToolCoatingName (int32_t coating) noexcept;

/** One tool of the tool table: offsets, diameter, tool-change position, sensor
    offset, the descriptive geometry and cutting data of the tool editor, six free
    parameters and a name.

    The tool table owns these records and the tool table editor edits the same
    type. Lengths are millimetres, angles degrees, feeds mm/min, spindle speed
    revolutions per minute. A record converts to and from one line of
    "ToolTable.txt" (ToLine, Parse). */
struct ToolEntry
{
    static constexpr double notSet = std::numeric_limits<double>::quiet_NaN();

    int32_t number = -1;            ///< tool number; negative: none
    std::string comment;            ///< the tool's name, UTF-8
    int32_t type = toolKindUnknown; ///< ToolKind
    double diameter = 0.0;
    POSITION offset;                ///< tool offset per axis
    POSITION toolChangePos;
    VECTOR sensorOffset;            ///< sensor offset for tool measurement
    bool skipMeasure = false;
    bool skipChange = false;
    int32_t material = toolMaterialUnknown; ///< ToolMaterial
    int32_t coating = toolCoatingUncoated;  ///< ToolCoating
    double totalLength = 0.0;
    double length = 0.0;
    double shankDiameter = 0.0;
    double shoulderLength = 0.0;
    double shoulderDiameter = 0.0;
    double fluteLength = 0.0;
    int32_t fluteCount = 0;
    double pitch = 0.0;             ///< thread pitch
    double cornerRadius = 0.0;
    int32_t taperAngle = 0;         ///< whole degrees
    double sizeZ = 0.0;
    double sizeX = 0.0;
    double sizeY = 0.0;
    double offX = 0.0;
    double offY = 0.0;
    double travel = 0.0;
    int32_t coolant = 0;            ///< 0 none; the editor gives the other values their meaning
    double params[6] = { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    double feed = notSet;           ///< X/Y feed; NaN: not set
    double feedZ = notSet;          ///< Z feed; NaN: not set
    double spindleSpeed = notSet;   ///< NaN: not set

    /** Back to the default state. */
    void Reset() { *this = ToolEntry(); }

    /** The record as one line of the file without the line end, cut to fit a
        buffer of the given size (the text always ends with a NUL). Answers the
        length placed in the buffer. */
    int ToLine (char* buffer, int bufferSize) const;

    /** The whole line, without the line end and without a length limit. */
    std::string ToLine() const;

    /** Resets the record and fills it from one line of the file. False when the
        line is not acceptable; fields read before the fault keep their values.
        The line is not changed. */
    bool Parse (const std::string& line);

    /** True when the kind is in the group. */
    bool IsMill() const noexcept { return type >= 1 && type <= 12; }
    bool IsDrill() const noexcept { return type >= 13 && type <= 24; }
    bool IsTurn() const noexcept { return type >= 25 && type <= 30; }
    bool IsProbe() const noexcept { return type == 31; }
};
