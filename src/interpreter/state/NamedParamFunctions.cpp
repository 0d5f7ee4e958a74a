/*
 * Computes the parts of reading and writing named parameters that take more than one field of the
 * modal state. The mode, scale, rotation and warp helpers derive their answers from the state
 * passed in, while the warp and camera offsets also need the motor position from the machine
 * state. The probe helpers turn an axis index into a parameter id and go back through the state's
 * own ReadValue and WriteValue. Selecting a coordinate system copies its offset and rotation from
 * the table into the state, then derives the program position again if anything changed.
 */
#include "interpreter/state/NamedParamFunctions.h"

#include "core/Point3.h"
#include "interpreter/state/HostInfoCls.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/NamedParamIds.h"

#include <limits>

namespace Interpreter
{
namespace NamedParamFunctions
{

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool IsOne (double factor) noexcept
{
    // NaN needs its own test: the comparison with 1e-9 is false for it, so an undefined factor
    // would otherwise count as active scaling.
    return std::isnan (factor) || std::fabs (factor - 1.0) <= 1e-9;
}

bool IsTurned (double angle) noexcept
{
    return std::fabs (angle) >= 1e-13; // NaN compares false: no rotation
}

/** The named parameters of the components of the two probe families. */
constexpr NamedParamId probeSizeIds[] = { NamedParamId::probe_sizex, NamedParamId::probe_sizey, NamedParamId::probe_sizez };
constexpr NamedParamId probeOffIds[] = { NamedParamId::probe_offx, NamedParamId::probe_offy };

const NamedParamId* ProbeComponents (int count) noexcept
{
    // Any count but 3 gets the two-element list, so callers must pass 2 or 3 and keep the index
    // below that count.
    return count == 3 ? probeSizeIds : probeOffIds;
}
}

bool IsFinite2 (double a, double b) noexcept
{
    return std::isfinite (a) && std::isfinite (b);
}

double FeedSpeed (const ModalStateCls& state) noexcept
{
    switch (state.feedMode)
    {
        case feedInverseTimeMode: return state.feedInverseTime;
        case feedPerRevMode:      return state.feedPerRev;
        default:                  return state.feedPerMinute;
    }
}

double SpindleSpeed (const ModalStateCls& state) noexcept
{
    return state.spindleMode == spindleSurfaceSpeedMode ? state.spindleSurfaceSpeed : state.spindleRpm;
}

int Utf8Length (const std::string& text) noexcept
{
    int count = 0;
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        // The top two bits 10 mark a continuation byte. For the bytes C3 A9, C3 is counted and A9
        // is not, so the pair is one character.
        const auto byte = static_cast<unsigned char> (text[k]);
        // Continuation bytes belong to the character before them, unless the text starts with one.
        if ((byte & 0xC0) != 0x80 || k == 0)
            ++count;
    }
    return count;
}

bool IsScaleActive (const ModalStateCls& state) noexcept
{
    for (int k = 0; k < 3; ++k)
        if (! IsOne (state.scaleFactor.Get (k)) || ! IsOne (state.scaleFactorUVW.Get (k)))
            return true;
    return false;
}

bool IsRotationActive (const ModalStateCls& state) noexcept
{
    return IsTurned (state.rotationAngle) || IsTurned (state.rotationAngleUVW);
}

bool IsTransformationActive (const ModalStateCls& state) noexcept
{
    return state.transformationEnabled && state.transformation.IsActive();
}

bool IsWarpActive (const ModalStateCls& state) noexcept
{
    return state.warpEnabled && state.warpPoints.HasEnoughPoints();
}

const ModalStateCls& MainModalState (const ModalStateCls& state, const HostInfoCls& host) noexcept
{
    const ModalStateCls* main = host.GetMainModalState();
    return main != nullptr ? *main : state;
}

double WarpOffset (const ModalStateCls& state, const ModalStateCls& main, const HostInfoCls& host)
{
    // The state passed in decides whether warp applies, but the points interpolated below are
    // those of the main state.
    if (! IsWarpActive (state))
        return 0.0;

    MachineStateProviderCls* machine = host.GetMachineState();
    if (machine == nullptr)
        return 0.0;

    const POSITION motor = machine->GetMotorPosition();
    double z = 0.0;
    // The height counts only when the interpolation succeeds; a failure falls through to 0.
    if (main.warpPoints.InterpolateZ (VECTOR (motor.Get (0), motor.Get (1), motor.Get (2)), z))
        return z;
    return 0.0;
}

double CameraOffset (double x1, double y1, double z1, double x2, double y2, double z2,
                     MachineStateProviderCls& machine, int component)
{
    const Point3 first { x1, y1, z1 };
    const Point3 second { x2, y2, z2 };
    Point3 at;
    first.IntersectAtZ (second, at, machine.GetMotorPositionAxis (2));
    return component == 0 ? at.x : at.y;
}

double Bit (uint32_t bits, int32_t n) noexcept
{
    // n must stay within 1 to 32, as a shift by a negative count or by 32 and more is undefined.
    // For bits 5 (binary 101), n = 3 shifts by 2 and gives 1, and n = 2 gives 0.
    return ((bits >> (n - 1)) & 1u) != 0 ? 1.0 : 0.0;
}

ToolEntry* ProbeTool (const ModalStateCls& state) noexcept
{
    ToolEntry* tool = state.toolTable.Find (state.currentTool);
    return tool != nullptr && tool->IsProbe() ? tool : nullptr;
}

double ReadProbeAxis (ModalStateCls& state, int32_t index, int count)
{
    if (index >= 0 && index < count)
        return state.ReadValue (static_cast<int32_t> (ProbeComponents (count)[index]), -1);
    // With count 2, index 2 (Z) is a valid axis without a component and reads 0, while index 9 is
    // no axis and reads NaN.
    return index >= 0 && index <= 8 ? 0.0 : nan;
}

int WriteProbeAxis (ModalStateCls& state, int32_t index, uint8_t permission, double value, int count)
{
    if (index >= 0 && index < count)
        return state.WriteValue (static_cast<int32_t> (ProbeComponents (count)[index]), -1, permission, value);
    return 1;
}

int SelectCoordSystem (ModalStateCls& state, double value)
{
    // Rounding comes before the range test, so 0.5 selects system 1 and 999.5 becomes 1000 and is
    // refused. The negated test also turns NaN away, and the cast below then sees only numbers
    // that fit.
    const double number = std::round (value);
    if (! (number >= 1.0 && number <= 999.0))
        return 0;

    const auto n = static_cast<int32_t> (number);
    POSITION offset;
    double rotation = 0.0;
    if (const CoordSystemTableCls::Data* entry = state.coordSystemTable.Find (n))
    {
        offset = entry->offset;
        rotation = entry->rotation;
    }

    // The comparison has to come before the assignments below, which overwrite the old values it
    // needs.
    const bool changed = state.coordSystem != n
                      || ! (state.coordSystemOffset == offset)
                      || state.coordSystemRotation != rotation;
    state.coordSystem = n;
    state.coordSystemOffset = offset;
    state.coordSystemRotation = rotation;
    // The position is derived after the new offset and rotation are stored, since it is taken from
    // the state's own fields.
    if (changed)
        RecomputeProgramPosition (state);
    return 1;
}

int SetReturnParam (MachineStateProviderCls& machine, double value)
{
    machine.SetReturnParam (static_cast<int32_t> (value));
    return 1;
}

void RecomputeProgramPosition (ModalStateCls& state) noexcept
{
    state.programPos = state.ToWork (state.machinePos);
}

void MarkToolTableChanged (ModalStateCls& state) noexcept
{
    state.toolTableDirty = state.toolTable.HasFile();
    state.toolTable.SetModified (true);
}

} // namespace NamedParamFunctions
} // namespace Interpreter
