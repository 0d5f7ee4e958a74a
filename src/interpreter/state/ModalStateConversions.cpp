/*  The coordinate conversions of the modal state: between machine and program
    coordinates, program units to millimetres, polar words and axis mapping.

    Machine to program undoes, in this order, the warp correction, the
    metamorphosis, the program transformation, the coordinate system and its
    rotation, the plane rotations of X Y Z and of U V W, the scaling, and the
    offsets (tool, G92, G52); program to machine applies the same steps in the
    reverse order. The scaling and rotation centres are given in program
    coordinates, so they move with the offsets. A rotation below 1e-13 degrees
    and a scale factor of exactly 1 are skipped: they would change nothing but
    the last bits. Nothing here allocates or locks. */

#include "interpreter/state/ModalStateCls.h"

#include "interpreter/state/PlaneRotation.h"

#include <cstdint>
#include <cstring>

namespace Interpreter
{

namespace
{
    /** Scaling centre (X Y Z and U V W from the centres, undefined components as
        0, plus the offsets; A B C 0) and factors (undefined as 1; A B C 1). */
    struct Scaling
    {
        POSITION centre;
        POSITION factor;

        Scaling (const VECTOR& centreXYZ, const VECTOR& centreUVW, const VECTOR& factorXYZ,
                 const VECTOR& factorUVW, const POSITION& offsets) noexcept
        {
            centre.SetXYZ (VECTOR::ZeroForUndefined (centreXYZ) + offsets.GetXYZ());
            centre.SetUVW (VECTOR::ZeroForUndefined (centreUVW) + offsets.GetUVW());
            factor.SetOne();
            factor.SetXYZ (VECTOR::OneForUndefined (factorXYZ));
            factor.SetUVW (VECTOR::OneForUndefined (factorUVW));
        }

        void Undo (POSITION& p) const noexcept
        {
            for (int i = 0; i < 9; ++i)
            {
                const double f = factor.Get (i);
                if (f != 1.0)
                    p[i] = (p.Get (i) - centre.Get (i)) / f + centre.Get (i);
            }
        }

        void Apply (POSITION& p) const noexcept
        {
            for (int i = 0; i < 9; ++i)
            {
                const double f = factor.Get (i);
                if (f != 1.0)
                    p[i] = (p.Get (i) - centre.Get (i)) * f + centre.Get (i);
            }
        }
    };

    /** False when every factor (undefined as 1) is exactly 1: Scaling then
        changes no axis, and the moves of a program without G51 need not build it. */
    bool Scales (double factor) noexcept { return Corvantix::GeomValue::IsDefined (factor) & (factor != 1.0); }

    bool ScalesSomething (const VECTOR& factorXYZ, const VECTOR& factorUVW) noexcept
    {
        return Scales (factorXYZ.x) || Scales (factorXYZ.y) || Scales (factorXYZ.z)
            || Scales (factorUVW.x) || Scales (factorUVW.y) || Scales (factorUVW.z);
    }

    uint64_t Bits (double v) noexcept
    {
        uint64_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits;
    }

    void RotateGroup (POSITION& p, bool uvw, int plane, const VECTOR& centre, double angle) noexcept
    {
        VECTOR v = uvw ? p.GetUVW() : p.GetXYZ();
        RotateInPlane (plane, v, centre, angle);
        if (uvw)
            p.SetUVW (v);
        else
            p.SetXYZ (v);
    }

    /** The coordinate-system rotation turns X Y and U V about 0, never Z or W. */
    void RotateCoordSystem (POSITION& p, double angle) noexcept
    {
        RotateXY (p[0], p[1], angle);
        RotateXY (p[6], p[7], angle);
    }
}

//==============================================================================
POSITION ModalStateCls::OffsetSum() const noexcept
{
    POSITION sum (workOffset);
    sum += localOffset;
    if (toolOffsetActive)
        sum += toolOffset;
    return sum;
}

bool ModalStateCls::FrameIsShiftOnly() const noexcept
{
    // Every move asks. Without G68, G51 and a rotated coordinate system the
    // angles hold the bits of +0 and the factors those of 1, which integer
    // operations test at once; anything else (-0 too) takes the tests of the
    // conversions.
    const uint64_t one = Bits (1.0);
    const uint64_t differs = Bits (coordSystemRotation) | Bits (rotationAngle) | Bits (rotationAngleUVW)
                           | (Bits (scaleFactor.x) ^ one) | (Bits (scaleFactor.y) ^ one) | (Bits (scaleFactor.z) ^ one)
                           | (Bits (scaleFactorUVW.x) ^ one) | (Bits (scaleFactorUVW.y) ^ one) | (Bits (scaleFactorUVW.z) ^ one);
    if (differs == 0)
        return true;

    const bool rotates = IsRotation (coordSystemRotation) | IsRotation (rotationAngle) | IsRotation (rotationAngleUVW);
    const bool scales = Scales (scaleFactor.x) | Scales (scaleFactor.y) | Scales (scaleFactor.z)
                      | Scales (scaleFactorUVW.x) | Scales (scaleFactorUVW.y) | Scales (scaleFactorUVW.z);
    return ! (rotates | scales);
}

void ModalStateCls::RemoveCoordinateFrame (POSITION& p, const POSITION& offsets) const noexcept
{
    p -= coordSystemOffset;

    if (IsRotation (coordSystemRotation))
        RotateCoordSystem (p, -coordSystemRotation);

    if (IsRotation (rotationAngle))
        RotateGroup (p, false, plane, VECTOR::ZeroForUndefined (rotationCentre) + offsets.GetXYZ(), -rotationAngle);

    if (IsRotation (rotationAngleUVW))
        RotateGroup (p, true, plane, VECTOR::ZeroForUndefined (rotationCentreUVW) + offsets.GetUVW(), -rotationAngleUVW);

    if (ScalesSomething (scaleFactor, scaleFactorUVW))
        Scaling (scaleCentre, scaleCentreUVW, scaleFactor, scaleFactorUVW, offsets).Undo (p);
}

void ModalStateCls::ApplyCoordinateFrame (POSITION& p, const POSITION& offsets) const noexcept
{
    if (ScalesSomething (scaleFactor, scaleFactorUVW))
        Scaling (scaleCentre, scaleCentreUVW, scaleFactor, scaleFactorUVW, offsets).Apply (p);

    if (IsRotation (rotationAngle))
        RotateGroup (p, false, plane, VECTOR::ZeroForUndefined (rotationCentre) + offsets.GetXYZ(), rotationAngle);

    if (IsRotation (rotationAngleUVW))
        RotateGroup (p, true, plane, VECTOR::ZeroForUndefined (rotationCentreUVW) + offsets.GetUVW(), rotationAngleUVW);

    if (IsRotation (coordSystemRotation))
        RotateCoordSystem (p, coordSystemRotation);

    p += coordSystemOffset;
}

POSITION ModalStateCls::MachineToWork (const POSITION& machine, bool useTransformation, double warpValue,
                                       bool useMeta, bool useWarp) const noexcept
{
    POSITION p (machine);

    if (useWarp && warpEnabled)
        p[2] -= warpValue;

    if (useMeta && metaEnabled && meta.IsActive())
        p = meta.Inverse (p);

    if (useTransformation && transformationEnabled && transformation.IsActive())
        p = transformation.ApplyInverse (p);

    const POSITION offsets = OffsetSum();
    RemoveCoordinateFrame (p, offsets);
    p -= offsets;
    return p;
}

POSITION ModalStateCls::ToWork (const POSITION& machine) const noexcept
{
    return MachineToWork (machine, true, warpZ, true, true);
}

POSITION ModalStateCls::WorkToMachine (const POSITION& program, bool useTransformation, double warpValue,
                                       bool useMeta, bool useWarp) const noexcept
{
    const POSITION offsets = OffsetSum();

    POSITION p (program);
    p += offsets;
    ApplyCoordinateFrame (p, offsets);

    if (useTransformation && transformationEnabled && transformation.IsActive())
        p = transformation.Apply (p);

    if (useMeta && metaEnabled && meta.IsActive())
        p = meta.Forward (p);

    if (useWarp && warpEnabled)
        p[2] += warpValue;

    return p;
}

POSITION ModalStateCls::ToMachine (const POSITION& program) const noexcept
{
    return WorkToMachine (program, true, warpZ, true, true);
}

VECTOR ModalStateCls::FrameToMachineXYZ (const POSITION& program) const noexcept
{
    if (! FrameIsShiftOnly())
        return WorkToMachine (program, false, 0.0, false, false).GetXYZ();

    // Offsets alone: the additions of WorkToMachine in its order (the offset
    // sum as OffsetSum builds it, then the coordinate-system offset), on the
    // three axes asked for instead of all nine.
    VECTOR p;
    for (int i = 0; i < 3; ++i)
    {
        double offset = workOffset.Get (i) + localOffset.Get (i);
        if (toolOffsetActive)
            offset += toolOffset.Get (i);
        p[i] = (program.Get (i) + offset) + coordSystemOffset.Get (i);
    }
    return p;
}

POSITION ModalStateCls::OriginToMachine (double& angleXYZ, double& angleUVW) const noexcept
{
    angleXYZ = coordSystemRotation + rotationAngle;
    angleUVW = coordSystemRotation + rotationAngleUVW;

    // The origin sits at the work and local offsets; the tool offset moves the
    // tool, not the program origin.
    POSITION offsets (workOffset);
    offsets += localOffset;

    POSITION p (offsets);
    ApplyCoordinateFrame (p, offsets);
    return p;
}

POSITION ModalStateCls::MapAxes (const POSITION& p) const noexcept
{
    if (! axisMapEnabled)
        return p;

    switch (axisMapMode)
    {
        case axisMapCopyXYZToUVW: return p.WithUVW (p.GetXYZ());
        case axisMapCopyUVWToXYZ: return p.WithXYZ (p.GetUVW());
        case axisMapSwap:         return POSITION (p.GetUVW(), p.GetABC(), p.GetXYZ());
        default:                  return p;
    }
}

//==============================================================================
double ModalStateCls::ToMM (int32_t unitsCode, double length) noexcept
{
    return unitsCode == unitsInches ? length * mmPerInch : length;
}

double ModalStateCls::FromMM (int32_t unitsCode, double length) noexcept
{
    return unitsCode == unitsInches ? length / mmPerInch : length;
}

POSITION ModalStateCls::PositionToMM (int32_t unitsCode, const POSITION& p) noexcept
{
    return POSITION::InchToMm (p, unitsCode == unitsInches);
}

POSITION ModalStateCls::PositionFromMM (const POSITION& p) const noexcept
{
    return POSITION::MmToInch (p, units == unitsInches);
}

VECTOR ModalStateCls::VectorToMM (int32_t unitsCode, const VECTOR& v) noexcept
{
    return VECTOR::InchToMm (v, unitsCode == unitsInches);
}

POSITION ModalStateCls::WordsToMM (int32_t unitsCode, const POSITION& words, double polarAngle, double polarDistance,
                                   double& outAngle, double& outDistance) noexcept
{
    outAngle = polarAngle;
    outDistance = ToMM (unitsCode, polarDistance);
    return PositionToMM (unitsCode, words);
}

//==============================================================================
bool ModalStateCls::GetPolarWords (int32_t polarModeCode, int32_t planeCode,
                                   const POSITION& words, double polarAngle, double polarDistance,
                                   POSITION& outWords, double& outAngle, double& outDistance) noexcept
{
    outWords = words;
    outAngle = polarAngle;
    outDistance = polarDistance;

    int first, second;
    switch (planeCode)
    {
        case planeXY: first = 0; second = 1; break;
        case planeYZ: first = 1; second = 2; break;
        case planeZX: first = 2; second = 0; break;
        default:      first = -1; second = -1; break;
    }

    const bool polarWordGiven = std::isfinite (polarAngle) || std::isfinite (polarDistance);
    if (polarWordGiven)
        return first >= 0 && (std::isfinite (words.Get (first)) || std::isfinite (words.Get (second)));

    if (polarModeCode != 1 || first < 0)
        return false;

    // G16 without polar words: the plane's first axis word is the distance, the
    // second the angle.
    outDistance = words.Get (first);
    outAngle = words.Get (second);
    outWords[first] = notANumber;
    outWords[second] = notANumber;
    return false;
}

} // namespace Interpreter
