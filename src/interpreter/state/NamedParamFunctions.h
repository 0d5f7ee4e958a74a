#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

struct ToolEntry;

namespace Interpreter
{

class HostInfoCls;
class MachineStateProviderCls;
class ModalStateCls;

/** The pieces of the named parameters' read-by-id and write-by-id that are more
    than one field: derived flags and values, the parts that reach into the
    tables, the coordinate-system selection, and the bookkeeping after a write.
    The generated dispatch of the parameter table calls them by the names the
    table's source and write columns give. Lengths are millimetres, angles
    degrees. */
namespace NamedParamFunctions
{
    bool IsFinite2 (double a, double b) noexcept;

    /** The feed of the active feed mode: per minute, inverse time or per revolution. */
    double FeedSpeed (const ModalStateCls& state) noexcept;
    /** The spindle speed of the active spindle mode: rpm or surface speed. */
    double SpindleSpeed (const ModalStateCls& state) noexcept;

    /** Characters of a UTF-8 text: code points, continuation bytes counting with
        the character before them (a text that begins with one counts it). */
    int Utf8Length (const std::string& text) noexcept;

    /** A scale factor differs from 1 by more than 1e-9 (an undefined factor counts as 1). */
    bool IsScaleActive (const ModalStateCls& state) noexcept;
    /** An XYZ or UVW rotation angle of magnitude 1e-13 or more. */
    bool IsRotationActive (const ModalStateCls& state) noexcept;
    /** The program transformation is enabled and is not the identity. */
    bool IsTransformationActive (const ModalStateCls& state) noexcept;
    /** Warp correction is enabled and has at least three points. */
    bool IsWarpActive (const ModalStateCls& state) noexcept;

    /** The program's main modal state, or the state itself while there is none. */
    const ModalStateCls& MainModalState (const ModalStateCls& state, const HostInfoCls& host) noexcept;

    /** The warp correction at the machine's motor position over the main modal
        state's points, while the state's warp correction is in force; 0 when it
        is not, when the interpolation fails or without a machine state. */
    double WarpOffset (const ModalStateCls& state, const ModalStateCls& main, const HostInfoCls& host);

    /** X (component 0) or Y (1) of the camera offset at the motor Z height:
        the line through the two calibration points cut at that height. */
    double CameraOffset (double x1, double y1, double z1, double x2, double y2, double z2,
                         MachineStateProviderCls& machine, int component);

    /** Bit n - 1 of a bit set, 1 or 0; n is 1 to 32. */
    double Bit (uint32_t bits, int32_t n) noexcept;

    /** The current tool when the tool table holds it as a probe; else null. */
    ToolEntry* ProbeTool (const ModalStateCls& state) noexcept;

    /** The probe size (count 3: X Y Z) or probe offset (count 2: X Y) of an axis
        index, through the named parameters of each component; 0 for the other
        axes. */
    double ReadProbeAxis (ModalStateCls& state, int32_t index, int count);
    /** Writes the component of an axis index as its own named parameter would;
        the other axes take nothing. Answers the write's result. */
    int WriteProbeAxis (ModalStateCls& state, int32_t index, uint8_t permission, double value, int count);

    /** Selects coordinate system round(value) as G54 and its kin do: 1 to 999,
        else 0 and nothing changes. The offsets and rotation come from the
        table (zero without an entry) and the program position follows. */
    int SelectCoordSystem (ModalStateCls& state, double value);

    /** Stores the controller's return parameter (already truncated); answers 1. */
    int SetReturnParam (MachineStateProviderCls& machine, double value);

    /** The program position taken again from the machine position under the
        offsets in force, as every offset change of block execution does. */
    void RecomputeProgramPosition (ModalStateCls& state) noexcept;

    /** A tool-table field changed: the table is saved at the end of the run when
        it came from a file, and it is marked modified. */
    void MarkToolTableChanged (ModalStateCls& state) noexcept;

    /** Stores a limited value into a field of any arithmetic type; answers
        whether the field changed (NaN counts as equal to NaN). */
    template <typename T>
    bool Store (T& target, double value) noexcept
    {
        static_assert (std::is_arithmetic_v<T>, "named parameters store numbers");
        T next;
        if constexpr (std::is_same_v<T, bool>)
            next = value != 0.0;
        else
            next = static_cast<T> (value);

        bool changed = ! (target == next);
        if constexpr (std::is_floating_point_v<T>)
            changed = changed && ! (std::isnan (target) && std::isnan (next));

        target = next;
        return changed;
    }
}

} // namespace Interpreter
