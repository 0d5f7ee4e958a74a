#pragma once

#include "core/Matrix4x4.h"
#include "core/Position.h"
#include "core/Vector.h"

/** The program transformation: an affine map of X, Y and Z between the program's
    coordinates and the machine's, with its inverse kept beside it.

    It lets the operator shift, scale, rotate, mirror or fit a whole program to
    measured points without editing it. The modal state applies it after the
    coordinate system on the way to the machine and undoes it first on the way
    back. Only X, Y and Z are transformed; the other six axes pass unchanged.
    Lengths are millimetres, angles degrees.

    Invariant: the inverse is always the inverse of the matrix. Every operation
    that changes the matrix computes the new inverse; a singular result
    (|det| < 1e-9, or an element that is not a finite number) puts the previous
    pair back and answers false. Only Assign takes a pair without a check.

    Changing operations multiply from the left: a new step acts on the output of
    the transformation already in force, in machine-side coordinates.

    The twelve-value form lists the matrix column by column: the images of the
    X, Y and Z unit vectors and of the origin (m0 m4 m8, m1 m5 m9, m2 m6 m10,
    m3 m7 m11). G10 L3 and the transformation dialogs exchange it. */
class TransformationCls
{
public:
    TransformationCls() noexcept;
    ~TransformationCls() = default;

    TransformationCls (const TransformationCls&) = default;
    TransformationCls& operator= (const TransformationCls&) = default;

    void CopyFrom (const TransformationCls& other) noexcept { *this = other; }

    /** Matrix and inverse become the identity. */
    void Reset() noexcept;

    /** Takes a matrix and its inverse as they are (the command layer's undo list
        keeps such pairs). */
    void Assign (const double newMatrix[16], const double newInverse[16]) noexcept;

    /** False only when the matrix equals the identity exactly. Every move asks,
        so the answer is kept beside the matrix and renewed whenever it changes. */
    bool IsActive() const noexcept { return active; }

    /** Builds the matrix from twelve values (last row 0 0 0 1). */
    bool SetMatrix (const double values[12]) noexcept;

    /** Replaces one of the twelve values (index 0 to 11) of the current matrix. */
    bool SetElement (int index, double value) noexcept;

    /** One of the twelve values of the current matrix; NaN for an index outside 0 to 11. */
    double GetElement (int index) const noexcept;

    /** True when the matrix built from the twelve values is not singular. */
    static bool IsInvertible (const double values[12]) noexcept;

    /** matrix := N · matrix, N built from the twelve values. */
    bool Multiply (const double values[12]) noexcept;

    /** Adds a shift, mm. All three 0: false, no change. */
    bool Shift (double dx, double dy, double dz) noexcept;

    /** matrix := diag (sx, sy, sz, 1) · matrix. All three 1: false, no change. */
    bool Scale (double sx, double sy, double sz) noexcept;
    bool ScaleAll (double s) noexcept { return Scale (s, s, s); }

    /** Mirrors the axes whose flag is set. No flag set: false, no change. */
    bool Mirror (bool mx, bool my, bool mz) noexcept;

    /** matrix := Rx (a) · Ry (b) · Rz (c) · matrix, angles in degrees. */
    bool Rotate (double a, double b, double c) noexcept;

    /** X Y Z through the matrix, the other axes copied. */
    POSITION Apply (const POSITION& p) const noexcept;
    /** X Y Z through the inverse, the other axes copied. */
    POSITION ApplyInverse (const POSITION& p) const noexcept;

    double GetShiftX() const noexcept { return matrix[3]; }
    double GetShiftY() const noexcept { return matrix[7]; }
    double GetShiftZ() const noexcept { return matrix[11]; }

    /** Lengths of the columns of the 3x3 part. */
    double GetScaleX() const noexcept;
    double GetScaleY() const noexcept;
    double GetScaleZ() const noexcept;

    /** The rotation angles, degrees, that Rotate would have used to build the
        matrix from the identity (for a Y angle within +-90 degrees). */
    double GetRotationX() const noexcept;
    double GetRotationY() const noexcept;
    double GetRotationZ() const noexcept;

    const Matrix4x4& GetMatrix() const noexcept { return matrix; }
    const Matrix4x4& GetInverse() const noexcept { return inverse; }

    /** General 4x4 inverse. Singular: out becomes the identity and the answer is false. */
    static bool InvertMatrix (const double in[16], double out[16]) noexcept;

    /** Least-squares fit of x' = a·x + b·y + c, y' = d·x + e·y + f to n pairs of
        points (X and Y used). Coefficients a b c d e f in that order. False when
        the counts differ, n <= 0 or the points do not span the plane. */
    static bool FitAffineXY (const VECTOR* from, int fromCount,
                             const VECTOR* to, int toCount,
                             double coefficients[6]) noexcept;

private:
    /** Makes candidate the matrix when it is invertible; otherwise changes nothing. */
    bool Commit (const Matrix4x4& candidate) noexcept;
    /** The matrix built from twelve values with last row 0 0 0 1. */
    static Matrix4x4 FromTwelve (const double values[12]) noexcept;
    /** The determinant of a 4x4 matrix and, when out is given, its adjugate divided by it. */
    static double Determinant (const double m[16], double* out) noexcept;

    static bool differsFromIdentity (const Matrix4x4& m) noexcept;

    Matrix4x4 matrix;
    Matrix4x4 inverse;
    bool active = false;    ///< matrix differs from the identity
};

/** Least-squares line y = slope·x + intercept through the points' X and Y, both
    rounded to 3 decimals. The axis letter must be 'X' or 'Y' when there is a
    point. False, with both outputs NaN, when no line can be fitted. */
bool FitLine (const VECTOR* points, int count, char axis, double& slope, double& intercept) noexcept;
