#pragma once

#include "core/AxisArray.h"

#include <cstdint>

namespace MotionCmd
{

/** Record types; the value is the record's first field. */
enum Type : int32_t
{
    typeUnknown = 0,
    typeBegin = 1,
    typeEnd = 2,
    typeMoveTraverse = 3,
    typeMoveLine = 4,
    typeMoveArc = 5,
    typeProbe = 6,
    typeJog = 7,
    typeDelay = 8,
    typeSetPosition = 9,
    typePause = 10,
    typeSpindle = 11,
    typeSpindleCmd = 12,
    typeCoolantMist = 13,
    typeCoolantFlood = 14,
    typeMotorsEnable = 15,
    typeLimitsHardEnable = 16,
    typeLimitsSoftEnable = 17,
    typeOutput = 18,
    typeOutputPWM = 19,
    typeExtOut = 20,
    typeSerial = 21,
    typeI2C = 22,
    typeWaitForInput = 23,
    typeMotionMode = 24,
    typeOption = 25,
    typeSynchronize = 26,
    typeProbeTrigger = 27,
    typeTHCTrigger = 28,
    typeComment = 29
};

/** Feed modes of a move record. */
enum FeedMode : int32_t
{
    feedUnitsPerMinute = 0,
    feedInverseTime = 1,
    feedPerRevolution = 2,
    feedSpindleSync = 3,
    feedRigidTap = 4
};

/** Arc plane codes of a move record; see the planner for the axis formulas. */
enum ArcPlane : int32_t { arcPlaneXY = 0, arcPlaneYZ = -1, arcPlaneZX = -2 };

static constexpr int busDataSize = 480;
static constexpr int commentTextSize = 1024;
static constexpr int regionCount = 7;
static constexpr int groupCount = 3;

//==============================================================================
// Payloads, one per record type; they overlay each other right after the head.

struct BeginPayload
{
    AxisArray startPos;     ///< machine position at which the run starts
    AxisArray startAux;     ///< motor delta of each axis; zero without a machine
    int32_t beginFlag;      ///< 1 for an operator command or jog
};

struct ProbePayload { int32_t probeKind; };     ///< 1-5; kinds 1, 2 and 4 must trip
struct DelayPayload { double seconds; };
struct SetPositionPayload
{
    int32_t axisMask;       ///< bit i for axis i (X..W)
    AxisArray setPos;
};
struct PausePayload { uint8_t optional; };
struct SpindlePayload
{
    int32_t direction;      ///< 1 forward, -1 reverse, 0 stop
    double speed;           ///< absolute
    uint8_t immediate;
};
struct SpindleCmdPayload
{
    int32_t command;        ///< 3 = set speed
    double speed;
    uint8_t immediate;
};
/** CoolantMist, CoolantFlood and MotorsEnable. */
struct SwitchPayload
{
    uint8_t on;
    uint8_t immediate;
};
/** LimitsHardEnable and LimitsSoftEnable. */
struct EnablePayload
{
    int32_t enable;
    uint8_t immediate;
};
struct OutputPayload
{
    int32_t output;         ///< 1-32, or 0 for all outputs
    int32_t value;          ///< 0 or 1; for output 0 the 32-bit set
    uint8_t immediate;
};
struct OutputPWMPayload
{
    int32_t output;         ///< 1-32
    double frequency;       ///< Hz
    double duty;            ///< percent of the period, 0-100
    uint8_t immediate;
};
/** ExtOut, Serial and I2C. */
struct BusPayload
{
    int32_t channel;        ///< SPI channel 1-2, serial port 0-1, 0 for I2C
    int32_t arg;            ///< I2C address, or a pin word for ExtOut
    int32_t dataLen;        ///< 1-480
    uint8_t data[busDataSize];
    int32_t replyTag;
    int32_t replyLen;       ///< non-zero makes the record a stop point
};
struct WaitForInputPayload { int32_t input; };  ///< 1-8
struct MotionModePayload
{
    uint8_t blend;          ///< 1 path blending, 0 exact stop
    double tolerance;       ///< mm; 0 when none
};
struct OptionPayload
{
    int32_t option;         ///< 1-9
    int32_t value;
    double rate;            ///< option 5 only: its rate / 60
    uint8_t flag;           ///< option 5 only
};
struct SynchronizePayload { uint8_t resync; };  ///< 1: take the position from the machine afterwards
struct THCTriggerPayload
{
    uint8_t arm;
    int32_t mode;
};
struct CommentPayload
{
    int32_t kind;           ///< 1-26
    char text[commentTextSize]; ///< NUL-terminated, after the command's keyword
};

/** The move layout (types 3, 4 and 5). The interpreter's handlers fill the
    head of it up to moveKind, the axis flags, start and end and the arc fields;
    the record completion the derived geometry (delta, lengths, directions); the
    planner, backlash and blending stages the rest. Speeds are units per second,
    angles radians with a positive sweep counter-clockwise. */
struct MovePayload
{
    int32_t segment;            ///< the interpreter's running move counter
    double feed;                ///< path feed, units per second
    int32_t feedMode;           ///< FeedMode
    double feedF;               ///< programmed feed (units per minute; pitch for modes 3 and 4)
    double spindleForFeed;      ///< spindle speed for the spindle feed modes (negative in reverse)
    int32_t probeKind;          ///< 0, or the probe kind on the probing move
    int32_t moveKind;           ///< soft-limit handling; 3 on the probing move

    double regionEndSpeed[regionCount];
    double regionMaxSpeed[regionCount];
    double regionMaxAccel[regionCount];
    double regionMaxDecel[regionCount];
    double regionEnd[regionCount];      ///< fraction of the move at the end of each region
    /** A turn within one sample at the move's ends, for the region next to
        it: the highest speed the junction may have (0: no turn); what the
        turn leaves of the axes' acceleration and deceleration there and at
        rest; the path's acceleration and deceleration budgets and how fast the
        turn across the path grows with the squared speed. */
    double regionTurnSpeed[regionCount];
    double regionTurnAccel[regionCount];
    double regionTurnDecel[regionCount];
    double regionTurnAccelAtRest[regionCount];
    double regionTurnDecelAtRest[regionCount];
    double regionTurnAcrossAccel[regionCount];
    double regionTurnAcrossDecel[regionCount];
    double regionTurnAcrossRate[regionCount];

    uint8_t axisFlags[9];       ///< 1 when the block names that axis
    AxisArray start;
    AxisArray end;
    AxisArray delta;
    double groupLength[groupCount];     ///< X/Y/Z, A/B/C, U/V/W
    double cornerAngle[groupCount];
    AxisArray direction;
    AxisArray endDirection;
    AxisArray axisRatio;

    int32_t arcPlane;           ///< ArcPlane; 0 for lines
    double arcRadius;
    double arcAxial[3];         ///< helix displacement along the plane normal
    double arcCenter[3];
    double arcNormal[3];
    double arcSweep;            ///< signed, radians
    double arcStartAngle;
    double arcEndAngle;

    double entryEnd[9];
    double entryLength[groupCount];
    double entryRadius[groupCount];
    double entryCenter[9];
    double entryNormal[9];
    double entrySweep[groupCount];
    double entryStartAngle[groupCount];
    double entryEndAngle[groupCount];
    AxisArray entryDirection;

    double exitEnd[9];
    double exitLength[groupCount];
    double exitRadius[groupCount];
    double exitCenter[9];
    double exitNormal[9];
    double exitSweep[groupCount];
    double exitStartAngle[groupCount];
    double exitEndAngle[groupCount];

    AxisArray backlashState;    ///< per-axis backlash offset in effect
};

/** The plain, byte-copyable part of a motion record: the head, the payload
    variants and the nine-axis array that records other than moves use where the
    planner asks for a per-axis vector (for a Jog record, the jog direction). */
struct Fields
{
    int32_t type;               ///< Type; 0 is an empty record
    int32_t line;               ///< program line; -1 outside a program
    int32_t slot;               ///< ring slot of the copy; -1 until stored
    uint8_t noBlend;            ///< 1 on the probing move
    uint8_t stopHere;           ///< motion comes to rest at the end of this record

    union
    {
        BeginPayload begin;
        ProbePayload probe;
        DelayPayload delay;
        SetPositionPayload setPosition;
        PausePayload pause;
        SpindlePayload spindle;
        SpindleCmdPayload spindleCmd;
        SwitchPayload onOff;
        EnablePayload limits;
        OutputPayload output;
        OutputPWMPayload outputPWM;
        BusPayload bus;
        WaitForInputPayload waitForInput;
        MotionModePayload motionMode;
        OptionPayload option;
        SynchronizePayload synchronize;
        THCTriggerPayload thcTrigger;
        CommentPayload comment;
        MovePayload move;
    };

    AxisArray axes;
};

//==============================================================================
/** The one record that carries every command from the interpreter, the
    operator commands and the jog code to the motion engine, the planner and the
    controller: a head saying which kind of command it is, a payload for that
    kind, and for moves the planner's working values.

    Producers construct a record on the stack (every byte zero, line and slot
    -1), fill it and hand it on; each stage that keeps a record makes its own
    copy. Backlash compensation hangs extra take-up segments off a move as
    sub-records, which the record owns: copying a record copies its sub-records
    too, moving it hands them over, and destroying it frees them recursively.
    Records without sub-records (all of them while they travel from the
    interpreter to the ring) copy as one block of bytes. No virtual functions. */
class Data : public Fields
{
public:
    /** A node of the sub-record list. */
    struct SubNode
    {
        Data* record;
        SubNode* next;
    };

    Data() noexcept;
    ~Data();

    /** Copies every field and the whole tree of sub-records. */
    Data (const Data& other);
    Data& operator= (const Data& other);
    /** Takes the fields and the sub-records; other keeps its fields and an empty list. */
    Data (Data&& other) noexcept;
    Data& operator= (Data&& other) noexcept;

    /** Every byte zero, line and slot -1, no sub-records. */
    void Clear() noexcept;

    /** The same record as Clear() gives, for a record that is filled again and
        again as a move by the interpreter. Since the Clear() that last made it
        empty, such a record has had only its head, the move fields up to
        moveKind and those from axisFlags to arcEndAngle written (the planner's
        fields are written only on the motion engine's own copies): then only
        these are zeroed. A record whose fields were copied or moved in since,
        or whose type is not a move, is cleared in full. */
    void ClearForReuse() noexcept;

    bool IsMove() const noexcept { return type == typeMoveTraverse || type == typeMoveLine || type == typeMoveArc; }
    bool IsStraight() const noexcept { return type == typeMoveTraverse || type == typeMoveLine; }
    bool IsArc() const noexcept { return type == typeMoveArc; }

    /** True when motion must stop at the end of the record; an optional pause
        stops when optionalPauseStops (the setting pauseOptionalEnabled) is set. */
    bool IsStopPoint (bool optionalPauseStops) const noexcept;

    /** The immediate byte of types 11 to 19, else 0. */
    uint8_t GetImmediateFlag() const noexcept;
    /** Path feed of a move (units per second), else 0. */
    double GetFeed() const noexcept { return IsMove() ? move.feed : 0.0; }
    /** startPos for Begin, end for moves, the nine-axis array otherwise. */
    const AxisArray& GetEnd() const noexcept;

    //==============================================================================
    // Planner accessors: a move's own value; 0 or the nine-axis array for other types.
    const AxisArray& GetStart() const noexcept { return IsMove() ? move.start : axes; }
    const AxisArray& GetDelta() const noexcept { return IsMove() ? move.delta : axes; }
    const AxisArray& GetDirection() const noexcept { return IsMove() ? move.direction : axes; }
    const AxisArray& GetEndDirection() const noexcept { return IsMove() ? move.endDirection : axes; }
    const AxisArray& GetAxisRatio() const noexcept { return IsMove() ? move.axisRatio : axes; }
    const AxisArray& GetEntryDirection() const noexcept { return IsMove() ? move.entryDirection : axes; }
    const AxisArray& GetBacklashState() const noexcept { return IsMove() ? move.backlashState : axes; }
    double GetGroupLength (int group) const noexcept { return IsMove() ? move.groupLength[group] : 0.0; }
    double GetCornerAngle (int group) const noexcept { return IsMove() ? move.cornerAngle[group] : 0.0; }
    double GetEntryLength (int group) const noexcept { return IsMove() ? move.entryLength[group] : 0.0; }
    double GetExitLength (int group) const noexcept { return IsMove() ? move.exitLength[group] : 0.0; }
    double GetRegionEndSpeed (int region) const noexcept { return IsMove() ? move.regionEndSpeed[region] : 0.0; }
    double GetRegionMaxSpeed (int region) const noexcept { return IsMove() ? move.regionMaxSpeed[region] : 0.0; }
    double GetRegionMaxAccel (int region) const noexcept { return IsMove() ? move.regionMaxAccel[region] : 0.0; }
    double GetRegionMaxDecel (int region) const noexcept { return IsMove() ? move.regionMaxDecel[region] : 0.0; }
    double GetRegionEnd (int region) const noexcept { return IsMove() ? move.regionEnd[region] : 0.0; }
    /** Largest and smallest total group length (groupLength + entryLength +
        exitLength) over the three axis groups of a move; 0 otherwise. */
    double GetMaxExtent() const noexcept;
    double GetMinExtent() const noexcept;

    //==============================================================================
    // Sub-records (backlash take-up segments).

    /** The record of node n, counted from 0; null past the end. */
    Data* GetSubRecord (int n) const noexcept;
    int GetSubRecordCount() const noexcept { return subCount; }
    /** Appends a new empty record (line and slot -1) and returns it for filling. */
    Data* AddSubRecord();
    void RemoveFirstSubRecord() noexcept;
    void RemoveLastSubRecord() noexcept;
    void ClearSubRecords() noexcept
    {
        // Inline: every record that is recycled or cleared passes here, nearly always without any.
        if (subHead != nullptr)
            freeSubRecords();
    }

    /** Display name of a record type ("Unknown" for any value outside the table). */
    static const char* TypeName (int32_t recordType) noexcept;

    /** True unless the record is an arc whose start and end lie at clearly
        different XY distances from its centre (the same limits as the arc
        handler's radius check: 2.83 mm absolute, otherwise a relative 2.83 %
        or an absolute 0.0283 mm); an arc with a non-finite radius fails. */
    static bool CheckArcRadii (const Data& record) noexcept;

private:
    void copySubRecordsFrom (const Data& other);
    void freeSubRecords() noexcept;

    SubNode* subHead = nullptr;
    int32_t subCount = 0;
    /** Set by Clear(), dropped by every copy or move of the fields into this
        record: until then only field-by-field writes have changed it. */
    bool clearedInPlace = false;
};

} // namespace MotionCmd
