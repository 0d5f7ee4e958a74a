#pragma once

#include "core/NameValueCls.h"
#include "core/PolyList.h"
#include "core/Position.h"
#include "core/Vector.h"
#include "expression/SymbolProvider.h"
#include "interpreter/run/GMCodeNumbers.h"
#include "interpreter/state/CoordSystemTableCls.h"
#include "interpreter/state/MetaCls.h"
#include "interpreter/state/PointListCls.h"
#include "interpreter/state/ProgramDefaults.h"
#include "interpreter/state/ToolTableCls.h"
#include "interpreter/state/TransformationCls.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

namespace Interpreter
{

class HostInfoCls;
class MachineStateProviderCls;
}

struct SettingsStruct;

namespace Interpreter
{

/** Codes of the modal groups as the modal state stores them. */
enum UnitsCode : int32_t { unitsMillimetres = 0, unitsInches = 1 };
enum PlaneCode : int32_t { planeXY = 0, planeYZ = 1, planeZX = 2 };
enum DistanceModeCode : int32_t { distanceAbsolute = 0, distanceIncremental = 1 };
enum LatheModeCode : int32_t { latheRadius = 0, latheDiameter = 1 };
enum CycleReturnCode : int32_t { cycleReturnToR = 0, cycleReturnToInitial = 1 };
enum BlendModeCode : int32_t { blendContinuous = 0, blendExactPath = 1 };
enum FeedModeCode : int32_t { feedPerMinuteMode = 0, feedInverseTimeMode = 1, feedPerRevMode = 2 };
enum SpindleModeCode : int32_t { spindleRpmMode = 0, spindleSurfaceSpeedMode = 1 };
enum SpindleStateCode : int32_t { spindleStopped = 0, spindleClockwise = 1, spindleCounterClockwise = 2 };
enum ToolCompCode : int32_t { toolCompOff = 0, toolCompLeft = 1, toolCompRight = 2 };
enum AxisMapCode : int32_t { axisMapNone = 0, axisMapCopyXYZToUVW = 1, axisMapCopyUVWToXYZ = 2, axisMapSwap = 3 };

/** The plain values of a modal state, in the order of the state they
    describe: positions and measurement, the modal groups, tool and offsets,
    scaling and rotation, the coordinate system, homes, path, feed and spindle
    modes, the outputs and enables last commanded, the axis mapping, the motion
    code and the program's name. A modal state copies them as a whole
    (ModalStateCls::CopyFrom); what it does not copy that way (tables, the
    transformation, the parameter store, the shapes) is its own. */
struct ModalStateValues
{
    static constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

    POSITION programPos;                ///< current position, program coordinates (_x ..)
    POSITION machinePos;                ///< current position, machine coordinates (_machine_x ..)

    bool measureValid = false;          ///< a measurement result is present
    VECTOR measurePos = VECTOR::Undefined();
    VECTOR measureSize = VECTOR::Undefined();
    double measureRot = notANumber;     ///< degrees

    int32_t units = unitsMillimetres;       ///< G21 / G20
    int32_t plane = planeXY;                ///< G17 / G19 / G18
    int32_t distanceMode = distanceAbsolute;    ///< X Y Z U V W: G90 / G91
    int32_t distanceModeIJK = distanceIncremental; ///< arc centres: G90.1 / G91.1
    int32_t distanceModeABC = distanceAbsolute; ///< A B C: G90.2 M82 / G91.2 M83
    int32_t latheMode = latheRadius;        ///< G8 / G7
    int32_t cycleReturnMode = cycleReturnToR;   ///< G99 / G98
    int32_t polarMode = 0;                  ///< G15 / G16

    int32_t selectedTool = 0;           ///< selected by T, 0 to 999
    int32_t currentTool = 0;            ///< in the spindle, 0 to 999
    std::string toolChangeName;
    bool toolOffsetActive = false;      ///< tool length offset on
    POSITION toolOffset;                ///< all nine axes
    int32_t toolCompMode = toolCompOff; ///< G40 / G41 / G42
    double toolCompDiameter = 0.0;

    POSITION workOffset;                ///< G92
    POSITION localOffset;               ///< G52

    VECTOR scaleCentre;                 ///< program coordinates; an undefined component acts as 0
    VECTOR scaleFactor = VECTOR::One(); ///< I J K; an undefined component acts as 1
    VECTOR scaleCentreUVW;
    VECTOR scaleFactorUVW = VECTOR::One();
    VECTOR rotationCentre;              ///< program coordinates; an undefined component acts as 0
    double rotationAngle = 0.0;         ///< in the active plane
    VECTOR rotationCentreUVW;
    double rotationAngleUVW = 0.0;

    int32_t coordSystem = 1;            ///< 1 to 999
    POSITION coordSystemOffset;
    double coordSystemRotation = 0.0;   ///< about Z

    POSITION home1;                     ///< G28
    POSITION home2;                     ///< G30

    int32_t blendMode = blendExactPath; ///< G64 / G61
    double blendTolerance = 0.0;        ///< mm

    int32_t feedMode = feedPerMinuteMode;   ///< G94 / G93 / G95
    double feedPerMinute = 0.0;         ///< mm/min
    double feedInverseTime = notANumber;
    double feedPerRev = 0.0;            ///< mm per revolution
    int32_t spindleMode = spindleRpmMode;   ///< G97 / G96
    double spindleRpm = 0.0;
    double spindleSurfaceSpeed = 0.0;   ///< mm/min of surface speed
    double spindleMaxRpm = 0.0;         ///< the D limit of G96
    int32_t spindleState = spindleStopped;  ///< M5 / M3 / M4

    bool mist = false;                  ///< M7
    bool flood = false;                 ///< M8
    bool motorsEnabled = true;          ///< M10
    bool limitsHardEnabled = true;      ///< M11 P below 10
    bool limitsSoftEnabled = true;      ///< M11 P 10 or more
    uint32_t outputs = 0;               ///< bit n-1 for output n (M62)
    static constexpr int pwmChannels = 32;
    double outputPwmDuty[pwmChannels] = {};      ///< M63
    double outputPwmFrequency[pwmChannels] = {}; ///< M63, Hz

    bool feedOverrideEnabled = true;    ///< M50 (M48 and M49 set both)
    bool spindleOverrideEnabled = true; ///< M51
    bool pauseEnabled = true;           ///< M53
    bool thcEnabled = false;            ///< M54 P
    double thcSpeed = 0.0;              ///< M54 Q, units per minute
    bool thcOption = false;             ///< M54 R

    bool transformationEnabled = true;  ///< M55
    bool transformationApplied = false; ///< the last move went through the transformation

    bool metaEnabled = false;           ///< M58
    bool metaApplied = false;

    bool warpEnabled = true;            ///< M56
    bool warpValid = false;             ///< warpZ holds a correction in force
    double warpZ = 0.0;                 ///< mm, at the current XY

    bool axisMapEnabled = true;         ///< M57
    int32_t axisMapMode = axisMapNone;  ///< AxisMapCode

    int32_t motionMode = GCode::G80;     ///< active motion G code times ten
    int32_t motionBlockCount = 0;       ///< blocks executed with a motion code other than G80
    bool inBlockGroup = false;          ///< between "block_begin" and "block_end"

    POSITION operatorOffset;            ///< added to the machine position for the operator display

    std::string name;                   ///< program name ("name," and "$<name>")
    std::string desc;                   ///< program description
};

/** The whole state a running G-code program carries from block to block.

    It holds the program and machine positions, every modal group, the offsets
    between machine and program coordinates (tool offset, G92 work offset, G52
    local offset, coordinate system with its rotation), scaling and rotation about
    centres, the program transformation and the warp points, the tool and
    coordinate-system tables, the outputs and enables last commanded, the
    named-parameter store, stored values and texts, and the program's name.

    A plain value object without a lock: one interpreter works on it at a time.
    The program object owns two; the first is the main modal state, the only one
    linked to the machine through a borrowed MachineStateProviderCls. Call frames,
    macro calls and private interpreters keep copies (CopyFrom).

    Lengths are millimetres, angles degrees, counter-clockwise positive; modal
    groups are stored as the small codes above, never as G-code numbers. The
    members are public: block execution reads and writes them directly, and the
    conversions keep programPos in step with machinePos (ToWork after every
    change of an offset).

    The named parameters reach the system values through ReadValue and
    WriteValue by id; the expression evaluator reaches them through HasSymbol,
    GetSymbol and SetSymbol. */
class ModalStateCls : public ModalStateValues,
                      public Corvantix::NameValueCls::LookupCls,
                      public Corvantix::ExpressionUtils::SymbolProvider
{
public:
    ModalStateCls();
    /** Empties the store, the texts and values and the shape list; saves nothing. */
    ~ModalStateCls();

    ModalStateCls (const ModalStateCls&) = delete;
    ModalStateCls& operator= (const ModalStateCls&) = delete;

    //==============================================================================
    // Members besides the values (ModalStateValues): what is not copied as a
    // plain value, in the order of the state they describe.

    bool valid = true;                  ///< usable; M71 clears it on a call frame's saved copy

    ToolTableCls toolTable;
    bool toolTableDirty = false;        ///< save the tool table at the end of the run
    CoordSystemTableCls coordSystemTable;
    bool coordSystemTableDirty = false;

    TransformationCls transformation;   ///< in force while transformationEnabled
    MetaCls meta;                       ///< in force while metaEnabled
    PointListCls warpPoints;            ///< in force while warpEnabled

    Corvantix::NameValueCls parameters; ///< the named-parameter store
    std::unordered_map<std::string, std::string> namedTexts; ///< by exact name ("txt,")
    std::unordered_map<std::string, double> storedValues;    ///< by exact key (script dialogs)

    /** The shapes captured by G6.2 and followed by G6. The 3D view reads them
        from its own thread, so every access holds the list's lock. */
    Corvantix::PolyList shapeList;
    POSITION captureStartOffset;        ///< G6.2 H1 origin of a shape capture, mm
    POSITION captureOffset;             ///< G52 or G9 inside a shape capture, mm
    int32_t captureUnits = unitsMillimetres;
    int32_t capturePlane = planeXY;
    int32_t captureDistanceMode = distanceAbsolute;
    int32_t captureDistanceModeIJK = distanceIncremental;
    int32_t captureDistanceModeABC = distanceAbsolute;

    std::wstring parametersPath;        ///< the parameter file; empty when none

    //==============================================================================
    // Construction, reset and copy

    /** Copies another modal state (null changes nothing). With withParameters the
        store, namedTexts and storedValues are copied and the copied store reads
        and writes its bound values through this state; otherwise they are
        emptied. Not copied: valid, the capture members, parametersPath and the
        provider (the host information and the settings record are). The shape list is emptied and both dirty flags cleared. */
    void CopyFrom (const ModalStateCls* source, bool withParameters);

    /** Back to the program defaults of the settings record (the built-in
        defaults of ProgramDefaults without one). offsets: also the work
        offset, coordinate system and home positions; parameters: also the store,
        texts, stored values and operator offset; shapes: also the shape list
        (emptied) and the shape capture.
        The tables, the transformation matrix, the warp points, parametersPath and
        the provider are never touched. */
    void Reset (bool offsets, bool parameters, bool shapes);
    /** The same with explicit defaults. */
    void Reset (bool offsets, bool parameters, bool shapes, const ProgramDefaults& defaults);

    void ResetPositions();
    /** Empties the shape list under its write lock. */
    void ClearShapes();
    /** Local offset, scaling and rotation back to none; done when a run begins. */
    void ResetScaleRotation();
    /** True when both positions are defined on all nine axes; otherwise repairs
        every undefined axis of both to 0 and answers false. */
    bool ValidatePositions();
    /** Starts a shape capture: capture offsets 0, the modal groups copied. */
    void SaveModalSnapshot();
    POSITION AddOperatorOffset (const POSITION& p) const;

    //==============================================================================
    /** The value stored under exactly that key (case-sensitive); NaN when none. */
    double GetStoredValue (const std::string& key) const;
    void SetStoredValue (const std::string& key, double value);

    //==============================================================================
    // Machine link

    void SetMachineStateProvider (MachineStateProviderCls* provider) noexcept { machineStateProvider = provider; }
    MachineStateProviderCls* GetMachineStateProvider() const noexcept { return machineStateProvider; }
    /** Refreshes positions and outputs from the machine; false without a provider
        or when the machine did not move. */
    bool UpdatePositionFromMachine();

    //==============================================================================
    // Named parameters

    /** Reads a system value by id and axis index, in stored units (the named
        system parameters). An unknown id reads NaN. */
    double ReadValue (int32_t id, int32_t index) override;
    /** Writes a system value by id; 1 when the id was handled, 0 when unknown. */
    int WriteValue (int32_t id, int32_t index, uint8_t permission, double value) override;

    /** Expression symbols: names of two or more characters beginning with "_"
        are this state's named parameters, read and written in the operator's
        units; every other name belongs to the expression scope. GetSymbol
        answers whether the value is finite. */
    bool HasSymbol (const std::string& symbolName) override;
    bool GetSymbol (const std::string& symbolName, double& value) override;
    void SetSymbol (const std::string& symbolName, double value) override;
    /** SetSymbol with the store's answer: 1 written, 0 refused (also for a name
        that is not this state's). */
    int WriteSymbol (const std::string& symbolName, double value);

    /** Binds the store to this state and registers the named system parameters;
        names already present stay as they are. Resets the plain start values
        "_start_firstline", "_start_lastline", "_start_loops" (0) and "_return" (NaN). */
    void RegisterSystemParameters();

    bool HasParametersFile() const noexcept { return ! parametersPath.empty(); }
    /** Remembers the path (also when the file does not exist, so that a later save
        creates it) and applies the file's lines to the store, marking every name
        it gives for saving. 0 when the file was read, -1 when it cannot be opened
        or is larger than any table (TableFileCls::maxFileBytes; logged, and the
        path is forgotten so that no save replaces the file). */
    int LoadParameters (const std::wstring& path);
    /** Writes the parameter file to the remembered path (nothing without one),
        through a temporary file. False, with a log line, when it cannot be written. */
    bool SaveParameters();

    /** The application around the interpreter (machine state, loaded program,
        engine, user interface); the defaults while none is set. Borrowed, and
        taken over by copies. */
    void SetHostInfo (const HostInfoCls* info) noexcept { hostInfo = info; }
    const HostInfoCls& GetHostInfo() const noexcept;

    /** The settings record this state starts from and whose values the
        settings-bound named parameters read and write (the operator's units
        among them); null, as after construction: the built-in program defaults,
        millimetres, and those parameters read NaN and ignore writes. Borrowed,
        and taken over by copies. */
    void SetSettingsRecord (SettingsStruct* record) noexcept { settingsRecord = record; }
    SettingsStruct* GetSettingsRecord() const noexcept { return settingsRecord; }
    /** True while the operator's units are inches: expressions then read and
        write the named parameters in inches. */
    bool OperatorUnitsAreInches() const noexcept;

    //==============================================================================
    // Coordinate conversions (all positions nine axes, mm and degrees)

    /** Machine to program coordinates: warp, metamorphosis and transformation
        undone (each when its flag and its enable are set), then the coordinate
        system, its rotation, the plane rotations, the scaling and the offsets. */
    POSITION MachineToWork (const POSITION& machine, bool useTransformation, double warpValue,
                            bool useMeta, bool useWarp) const noexcept;
    /** MachineToWork with every step and the member warpZ. */
    POSITION ToWork (const POSITION& machine) const noexcept;

    /** Program to machine coordinates, the exact inverse of MachineToWork. */
    POSITION WorkToMachine (const POSITION& program, bool useTransformation, double warpValue,
                            bool useMeta, bool useWarp) const noexcept;
    /** WorkToMachine with every step and the member warpZ. */
    POSITION ToMachine (const POSITION& program) const noexcept;
    /** The X Y Z of WorkToMachine without transformation, metamorphosis and
        warp, the steps that keep an arc an arc (an arc's centre). */
    VECTOR FrameToMachineXYZ (const POSITION& program) const noexcept;

    /** The machine position of the program origin (work and local offset,
        without the tool offset, through scaling, rotations and the coordinate
        system); the angles are the coordinate-system rotation plus the XYZ and
        the UVW rotation. */
    POSITION OriginToMachine (double& angleXYZ, double& angleUVW) const noexcept;

    POSITION GetCoordSystemOffset (double& rotation) const noexcept { rotation = coordSystemRotation; return coordSystemOffset; }

    /** The position with its X Y Z and U V W groups mapped by axisMapMode (a copy
        while axisMapEnabled is clear). */
    POSITION MapAxes (const POSITION& p) const noexcept;

    /** The offset sum: tool offset (while toolOffsetActive), work offset and
        local offset, on all nine axes. */
    POSITION OffsetSum() const noexcept;

    /** The middle steps of the conversions, shared with the end-position code:
        from machine coordinates (transformation, metamorphosis and warp already
        undone) take off the coordinate system, its rotation, the plane rotations
        and the scaling, leaving program coordinates plus the offsets. The centres
        are built with the given offset sum. */
    void RemoveCoordinateFrame (POSITION& p, const POSITION& offsets) const noexcept;
    /** The exact inverse of RemoveCoordinateFrame. */
    void ApplyCoordinateFrame (POSITION& p, const POSITION& offsets) const noexcept;
    /** True when neither a rotation nor a scaling is in force: RemoveCoordinateFrame
        then only subtracts coordSystemOffset, ApplyCoordinateFrame only adds it,
        and the offset sum plays no part. */
    bool FrameIsShiftOnly() const noexcept;

    //==============================================================================
    // Units. The member forms use this state's units; the static forms take the
    // units code first. Millimetre mode returns the input.

    double ToMM (double length) const noexcept { return ToMM (units, length); }
    static double ToMM (int32_t unitsCode, double length) noexcept;
    double FromMM (double length) const noexcept { return FromMM (units, length); }
    static double FromMM (int32_t unitsCode, double length) noexcept;
    /** X Y Z U V W converted; A B C unchanged. */
    POSITION PositionToMM (const POSITION& p) const noexcept { return PositionToMM (units, p); }
    static POSITION PositionToMM (int32_t unitsCode, const POSITION& p) noexcept;
    POSITION PositionFromMM (const POSITION& p) const noexcept;
    VECTOR VectorToMM (const VECTOR& v) const noexcept { return VectorToMM (units, v); }
    static VECTOR VectorToMM (int32_t unitsCode, const VECTOR& v) noexcept;
    /** The axis words and the polar distance converted, the polar angle unchanged. */
    POSITION WordsToMM (const POSITION& words, double polarAngle, double polarDistance,
                        double& outAngle, double& outDistance) const noexcept
    {
        return WordsToMM (units, words, polarAngle, polarDistance, outAngle, outDistance);
    }
    static POSITION WordsToMM (int32_t unitsCode, const POSITION& words, double polarAngle, double polarDistance,
                               double& outAngle, double& outDistance) noexcept;

    /** Reads the polar words of a block. Copies words, angle ("^") and distance
        ("@") to the outputs; under G16 without polar words the plane's first and
        second axis words become distance and angle. Answers true when a polar
        word and an axis word of the active plane clash. */
    bool GetPolarWords (const POSITION& words, double polarAngle, double polarDistance,
                        POSITION& outWords, double& outAngle, double& outDistance) const noexcept
    {
        return GetPolarWords (polarMode, plane, words, polarAngle, polarDistance, outWords, outAngle, outDistance);
    }
    static bool GetPolarWords (int32_t polarModeCode, int32_t planeCode,
                               const POSITION& words, double polarAngle, double polarDistance,
                               POSITION& outWords, double& outAngle, double& outDistance) noexcept;

    //==============================================================================
    /** Replaces the "$<" key ">" placeholders of a text for people, in place:
        tool-change and tool names, program name and description, axis letters,
        strings in numbered parameters and kept texts. Answers the number of fixed
        placeholders replaced, or -1 when a bound on the repeated steps stopped a
        text that keeps producing placeholders. */
    int ExpandPlaceholders (std::string& text) const;

    /** Rounds a repeated placeholder step takes at most. */
    static constexpr int maxPlaceholderRounds = 32;

private:
    MachineStateProviderCls* machineStateProvider = nullptr;
    const HostInfoCls* hostInfo = nullptr;
    SettingsStruct* settingsRecord = nullptr;
};

} // namespace Interpreter
