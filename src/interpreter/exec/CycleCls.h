#pragma once

#include "core/Position.h"

#include <cstdint>
#include <limits>

namespace Interpreter
{

/** The state of the canned cycle in progress: what a cycle block stores for
    the cycle program generators and what the next block of the same cycle
    takes over when it does not give a value itself (sticky values).

    Block execution fills it for each cycle block; the generators only read it.
    It is reset by G80, by a block with another motion code at the cycle's call
    depth or deeper (another cycle code keeps the initial level), and at the
    start and end of every run. Lengths are
    millimetres and absolute: program coordinates, or machine coordinates when
    g53 is set. NaN means undefined. */
class CycleCls
{
public:
    /** Spindle actions around the plunge. */
    enum SpindleAction : int32_t { spindleNone = 0, spindleStop = 1, spindleCW = 2, spindleCCW = 3 };
    /** How the tool goes down into the hole. */
    enum PlungeKind : int32_t { plungeStraight = 0, plungePeckFullRetract = 1, plungeChipBreak = 2, plungeRigidTap = 3 };
    /** Cycle kinds: drilling family, circular pocket, facing. */
    enum Kind : int32_t { kindNone = 0, kindDrill = 1, kindPocket = 2, kindFace = 3 };

    CycleCls() { Reset(); }
    virtual ~CycleCls() = default;

    CycleCls (const CycleCls&) = default;
    CycleCls& operator= (const CycleCls&) = default;

    /** Every field back to its reset value. */
    virtual void Reset();

    /** A block of another cycle code follows: every field back to its reset
        value but the initial level, which stays where the tool stood before
        the first cycle block, so that G98 still returns there. */
    void ResetForAnotherCode();

    static constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

    int32_t kind;               ///< Kind
    int32_t count;              ///< cycle blocks since the last reset
    int32_t callDepth;          ///< call frames when the cycle block ran, -1 none
    int32_t code;               ///< motion code of the cycle block (G number times ten), -1 none
    double feed;                ///< F, mm/min
    double speed;               ///< S
    int32_t plane;              ///< 0 XY, 1 YZ, 2 ZX
    bool g53;                   ///< machine coordinates; every move carries "G53 "
    int32_t axis;               ///< depth axis: 0 X, 1 Y, 2 Z
    double rValue;              ///< R word (mm)
    double depthValue;          ///< depth word (mm)
    double initialLevel;        ///< depth-axis coordinate before the first cycle block since the cycles began
    int32_t initialAxis;        ///< depth axis the initial level belongs to, -1 none
    bool initialG53;            ///< the initial level is a machine coordinate
    double rLevel;
    double bottomLevel;
    double returnLevel;         ///< initial level for G98, R level for G99
    double clearLevel;          ///< level the move to the first hole rises to; undefined: it stays level
    double riseLevel;           ///< level a tool below R rises to along the depth axis before the first hole; undefined: none
    POSITION hole;              ///< the depth axis undefined
    POSITION increment;         ///< added after each repeat
    int32_t repeat;             ///< L
    int32_t spindleBefore;      ///< SpindleAction
    int32_t plunge;             ///< PlungeKind
    double peck;                ///< Q, or the tapping pitch K; undefined until a block gives it
    double clearance;           ///< D of the pecking cycles
    double fullRetractDepth;    ///< E of the chip-breaking peck
    double startOffset;         ///< H of the pecking cycles
    double dwell;               ///< P, seconds
    int32_t spindleBottom;      ///< SpindleAction
    int32_t retract;            ///< 0 rapid, 1 feed
    int32_t spindleAfter;       ///< SpindleAction
    bool clockwise;             ///< G12 (G02 arcs) rather than G13
    double width;               ///< W: pocket diameter, or face width along X
    double height;              ///< H: face height along Y
    double levelStep;           ///< K: depth per level
    double plungeFeed;          ///< E: feed of the pocket's plunge and ramp
    double toolRadius;          ///< D / 2
    double stepover;            ///< P
    double allowance;           ///< Q: finishing allowance
    double rampAngle;           ///< A, degrees

    /** Modal groups the generated program must cancel for its own moves (and
        M73 brings back when it ends): its coordinates are radius values and
        Cartesian, whatever the lathe diameter mode or the polar mode of the
        program that called the cycle. */
    bool cancelDiameterMode;
    bool cancelPolarMode;
};

} // namespace Interpreter
