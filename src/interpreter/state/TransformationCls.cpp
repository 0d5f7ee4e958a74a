/*
 * Keeps an affine transformation of positions as a row-major 4x4 matrix together with its inverse,
 * and fits affine maps and straight lines to points. The methods that change the transformation
 * build a candidate matrix and hand it to Commit, which refuses a singular one and otherwise
 * replaces matrix, inverse and active flag together. Assign and Reset set the three directly. New
 * steps are combined from the left, so they act after what is already there. Apply and
 * ApplyInverse then only multiply by the stored pair, while the two fits leave that state alone.
 */
#include "interpreter/state/TransformationCls.h"

#include "interpreter/state/PlaneRotation.h"

#include <cmath>
#include <limits>

namespace
{
    /** |det| below this counts as singular. */
    constexpr double singularLimit = 1e-9;

    /** Matrix element of each of the twelve values (column by column). */
    constexpr int twelveToMatrix[12] = { 0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11 };

    // Only the diagonal is set, so this relies on a new Matrix4x4 starting out with zeros.
    Matrix4x4 Identity() noexcept
    {
        Matrix4x4 m;
        m[0] = m[5] = m[10] = m[15] = 1.0;
        return m;
    }

    /** a · b for row-major 4x4 matrices. */
    Matrix4x4 Multiplied (const Matrix4x4& a, const Matrix4x4& b) noexcept
    {
        Matrix4x4 r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
            {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += a[4 * row + k] * b[4 * k + col];
                r[4 * row + col] = sum;
            }
        return r;
    }

    // Halves go towards plus infinity: 0.0625 becomes 0.063, but -0.0625 becomes -0.062.
    double RoundTo3Decimals (double v) noexcept { return std::floor (v * 1000.0 + 0.5) / 1000.0; }

    /*  A matrix with an element that is not a finite number counts as singular too:
        it would turn every transformed position undefined, and a NaN in the shift
        column does not even reach the determinant of an affine matrix. */
    bool IsSingular (const double m[16], double det) noexcept
    {
        for (int i = 0; i < 16; ++i)
            if (! std::isfinite (m[i]))
                return true;
        // The comparison is negated so that a NaN determinant counts as singular. The limit is
        // absolute, not relative to the size of the elements: a uniform scale of 0.0005 has the
        // determinant 1.25e-10 and is refused.
        return ! (std::fabs (det) >= singularLimit) || ! std::isfinite (det);
    }

    POSITION ThroughMatrix (const Matrix4x4& m, const POSITION& p) noexcept
    {
        // Starting from a copy of p carries over whatever else the position holds; only components
        // 0 to 2 are transformed. The bottom row of the matrix is not used, so it is taken to be 0
        // 0 0 1.
        POSITION r (p);
        const double x = p.Get (0), y = p.Get (1), z = p.Get (2);
        r[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        r[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        r[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
        return r;
    }
}

//==============================================================================
TransformationCls::TransformationCls() noexcept
{
    Reset();
}

void TransformationCls::Reset() noexcept
{
    matrix = Identity();
    inverse = Identity();
    active = false;
}

// Takes all sixteen elements of both matrices as they are, without Commit's test. The caller must
// pass a pair that belongs together, or ApplyInverse will not undo Apply.
void TransformationCls::Assign (const double newMatrix[16], const double newInverse[16]) noexcept
{
    for (int i = 0; i < 16; ++i)
    {
        matrix[i] = newMatrix[i];
        inverse[i] = newInverse[i];
    }
    // The comparison is exact, so rounding left over from turning there and back can keep the
    // transformation active.
    active = differsFromIdentity (matrix);
}

bool TransformationCls::differsFromIdentity (const Matrix4x4& m) noexcept
{
    // The elements are compared with those of the identity (1 on the diagonal,
    // elements 0, 5, 10 and 15) without building one; a NaN element differs.
    for (int i = 0; i < 16; ++i)
        if (! (m[i] == (i % 5 == 0 ? 1.0 : 0.0)))
            return true;
    return false;
}

//==============================================================================
/*  Determinant and inverse by the Laplace expansion over 2x2 minors: the six
    minors s of the top two rows and the six minors c of the bottom two rows give
    det = s0 c5 - s1 c4 + s2 c3 + s3 c2 - s4 c1 + s5 c0, and the adjugate is built
    from the same twelve minors, so one pass gives both. */
double TransformationCls::Determinant (const double m[16], double* out) noexcept
{
    // All sixteen elements are copied before anything is written, so out may be the same array as
    // m.
    const double a00 = m[0],  a01 = m[1],  a02 = m[2],  a03 = m[3];
    const double a10 = m[4],  a11 = m[5],  a12 = m[6],  a13 = m[7];
    const double a20 = m[8],  a21 = m[9],  a22 = m[10], a23 = m[11];
    const double a30 = m[12], a31 = m[13], a32 = m[14], a33 = m[15];

    // The minors s0 to s5 take the column pairs 01, 02, 03, 12, 13 and 23, and c0 to c5 use the
    // same numbering for the lower rows. Each product in the determinant pairs columns that
    // complement each other, such as s0 with c5.
    const double s0 = a00 * a11 - a10 * a01;
    const double s1 = a00 * a12 - a10 * a02;
    const double s2 = a00 * a13 - a10 * a03;
    const double s3 = a01 * a12 - a11 * a02;
    const double s4 = a01 * a13 - a11 * a03;
    const double s5 = a02 * a13 - a12 * a03;

    const double c5 = a22 * a33 - a32 * a23;
    const double c4 = a21 * a33 - a31 * a23;
    const double c3 = a21 * a32 - a31 * a22;
    const double c2 = a20 * a33 - a30 * a23;
    const double c1 = a20 * a32 - a30 * a22;
    const double c0 = a20 * a31 - a30 * a21;

    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;

    // Nothing guards the division, so a caller that wants the inverse must test the determinant
    // first, as InvertMatrix does. For the diagonal 2, 4, 5, 1 the determinant is 40 and out[0] is
    // 4 * 5 / 40 = 0.5.
    if (out != nullptr)
    {
        out[0]  = ( a11 * c5 - a12 * c4 + a13 * c3) / det;
        out[1]  = (-a01 * c5 + a02 * c4 - a03 * c3) / det;
        out[2]  = ( a31 * s5 - a32 * s4 + a33 * s3) / det;
        out[3]  = (-a21 * s5 + a22 * s4 - a23 * s3) / det;
        out[4]  = (-a10 * c5 + a12 * c2 - a13 * c1) / det;
        out[5]  = ( a00 * c5 - a02 * c2 + a03 * c1) / det;
        out[6]  = (-a30 * s5 + a32 * s2 - a33 * s1) / det;
        out[7]  = ( a20 * s5 - a22 * s2 + a23 * s1) / det;
        out[8]  = ( a10 * c4 - a11 * c2 + a13 * c0) / det;
        out[9]  = (-a00 * c4 + a01 * c2 - a03 * c0) / det;
        out[10] = ( a30 * s4 - a31 * s2 + a33 * s0) / det;
        out[11] = (-a20 * s4 + a21 * s2 - a23 * s0) / det;
        out[12] = (-a10 * c3 + a11 * c1 - a12 * c0) / det;
        out[13] = ( a00 * c3 - a01 * c1 + a02 * c0) / det;
        out[14] = (-a30 * s3 + a31 * s1 - a32 * s0) / det;
        out[15] = ( a20 * s3 - a21 * s1 + a22 * s0) / det;
    }

    return det;
}

bool TransformationCls::InvertMatrix (const double in[16], double out[16]) noexcept
{
    double candidate[16];
    // The first call asks for the determinant alone, and the inverse is computed only once that
    // has passed. On failure out is filled with the identity, so it holds defined values either
    // way.
    if (IsSingular (in, Determinant (in, nullptr)))
    {
        const Matrix4x4 identity = Identity();
        for (int i = 0; i < 16; ++i)
            out[i] = identity[i];
        return false;
    }

    Determinant (in, candidate);
    for (int i = 0; i < 16; ++i)
        out[i] = candidate[i];
    return true;
}

bool TransformationCls::Commit (const Matrix4x4& candidate) noexcept
{
    // The inverse goes into a local first, so a refused candidate leaves matrix, inverse and
    // active as they were.
    Matrix4x4 newInverse;
    if (! InvertMatrix (candidate.m, newInverse.m))
        return false;

    matrix = candidate;
    inverse = newInverse;
    active = differsFromIdentity (matrix);
    return true;
}

// The values come column by column: 0 to 8 are the three axis columns and 9 to 11 the shift. Value
// 1, for example, lands in m[4], the second row of the first column. The bottom row is fixed, so
// the result is affine for any input.
Matrix4x4 TransformationCls::FromTwelve (const double values[12]) noexcept
{
    Matrix4x4 m = Identity();
    for (int i = 0; i < 12; ++i)
        m[twelveToMatrix[i]] = values[i];
    m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
    return m;
}

//==============================================================================
bool TransformationCls::SetMatrix (const double values[12]) noexcept
{
    return Commit (FromTwelve (values));
}

// Uses the same numbering as SetMatrix and tests the whole resulting matrix. A change that has to
// pass through a singular state is refused on the way: setting element 0 of the identity to 0
// fails, so such changes need SetMatrix in one call.
bool TransformationCls::SetElement (int index, double value) noexcept
{
    if (index < 0 || index > 11)
        return false;

    double values[12];
    for (int i = 0; i < 12; ++i)
        values[i] = matrix[twelveToMatrix[i]];
    values[index] = value;
    return Commit (FromTwelve (values));
}

double TransformationCls::GetElement (int index) const noexcept
{
    if (index < 0 || index > 11)
        return std::numeric_limits<double>::quiet_NaN();
    return matrix[twelveToMatrix[index]];
}

// Applies the same test as Commit, so it tells beforehand whether SetMatrix would accept these
// values.
bool TransformationCls::IsInvertible (const double values[12]) noexcept
{
    const Matrix4x4 m = FromTwelve (values);
    return ! IsSingular (m.m, Determinant (m.m, nullptr));
}

bool TransformationCls::Multiply (const double values[12]) noexcept
{
    return Commit (Multiplied (FromTwelve (values), matrix));
}

bool TransformationCls::Shift (double dx, double dy, double dz) noexcept
{
    // A shift by nothing returns false, as a refused matrix does, so false means only that nothing
    // changed. Scale and Mirror do the same.
    if (dx == 0.0 && dy == 0.0 && dz == 0.0)
        return false;

    Matrix4x4 candidate = matrix;
    // Adding to the shift column equals multiplying by a translation from the left. The distance
    // is not affected by an earlier scale: after scaling by 2, a shift of 10 still moves by 10.
    candidate[3] += dx;
    candidate[7] += dy;
    candidate[11] += dz;
    return Commit (candidate);
}

bool TransformationCls::Scale (double sx, double sy, double sz) noexcept
{
    if (sx == 1.0 && sy == 1.0 && sz == 1.0)
        return false;

    Matrix4x4 s = Identity();
    s[0] = sx;
    s[5] = sy;
    s[10] = sz;
    // Multiplying from the left scales the existing shift as well, so a shift of 10 followed by a
    // scale of 2 becomes 20. A factor of 0 makes the determinant 0 and is refused by Commit.
    return Commit (Multiplied (s, matrix));
}

bool TransformationCls::Mirror (bool mx, bool my, bool mz) noexcept
{
    if (! mx && ! my && ! mz)
        return false;

    Matrix4x4 s = Identity();
    s[0] = mx ? -1.0 : 1.0;
    s[5] = my ? -1.0 : 1.0;
    s[10] = mz ? -1.0 : 1.0;
    // Mirroring one or three axes turns the sign of the determinant, which passes because the
    // singular test uses its absolute value.
    return Commit (Multiplied (s, matrix));
}

bool TransformationCls::Rotate (double a, double b, double c) noexcept
{
    const double ra = a * Interpreter::degreesToRadians;
    const double rb = b * Interpreter::degreesToRadians;
    const double rc = c * Interpreter::degreesToRadians;

    Matrix4x4 rx = Identity();
    rx[5] = std::cos (ra);  rx[6] = -std::sin (ra);
    rx[9] = std::sin (ra);  rx[10] = std::cos (ra);

    Matrix4x4 ry = Identity();
    ry[0] = std::cos (rb);  ry[2] = std::sin (rb);
    ry[8] = -std::sin (rb); ry[10] = std::cos (rb);

    Matrix4x4 rz = Identity();
    rz[0] = std::cos (rc);  rz[1] = -std::sin (rc);
    rz[4] = std::sin (rc);  rz[5] = std::cos (rc);

    // A point goes through the existing matrix first, then turns about Z, Y and X in that order.
    // With c = 90 alone, (1, 0, 0) goes to (0, 1, 0). Zero angles are not singled out here, so
    // they return true.
    return Commit (Multiplied (Multiplied (Multiplied (rx, ry), rz), matrix));
}

//==============================================================================
POSITION TransformationCls::Apply (const POSITION& p) const noexcept
{
    return ThroughMatrix (matrix, p);
}

POSITION TransformationCls::ApplyInverse (const POSITION& p) const noexcept
{
    return ThroughMatrix (inverse, p);
}

//==============================================================================
double TransformationCls::GetScaleX() const noexcept { return std::sqrt (matrix[0] * matrix[0] + matrix[4] * matrix[4] + matrix[8] * matrix[8]); }
// The length of a matrix column has no sign, so a mirrored axis reads as a positive scale.
double TransformationCls::GetScaleY() const noexcept { return std::sqrt (matrix[1] * matrix[1] + matrix[5] * matrix[5] + matrix[9] * matrix[9]); }
double TransformationCls::GetScaleZ() const noexcept { return std::sqrt (matrix[2] * matrix[2] + matrix[6] * matrix[6] + matrix[10] * matrix[10]); }

/*  For R = Rx(a) Ry(b) Rz(c): m2 = sin b, m6 = -sin a cos b, m10 = cos a cos b,
    m1 = -cos b sin c, m0 = cos b cos c. Dividing by the column lengths removes a
    scale that was applied on top. */
double TransformationCls::GetRotationX() const noexcept
{
    const double sz = GetScaleZ();
    return -std::atan2 (matrix[6] / sz, matrix[10] / sz) / Interpreter::degreesToRadians;
}

double TransformationCls::GetRotationY() const noexcept
{
    const double sz = GetScaleZ();
    // The arcsine covers only -90 to 90 degrees, so a rotation with b = 120 reads back as 60, with
    // the other two angles turned by 180.
    return std::asin (matrix[2] / sz) / Interpreter::degreesToRadians;
}

double TransformationCls::GetRotationZ() const noexcept
{
    return -std::atan2 (matrix[1] / GetScaleY(), matrix[0] / GetScaleX()) / Interpreter::degreesToRadians;
}

//==============================================================================
/*  Normal equations of the least-squares fit: with p = (x, y, 1) per "from"
    point, A = sum p p^T and the right-hand sides sum p x' and sum p y'. Both
    columns are solved at once by Gaussian elimination with partial pivoting. */
bool TransformationCls::FitAffineXY (const VECTOR* from, int fromCount,
                                     const VECTOR* to, int toCount,
                                     double coefficients[6]) noexcept
{
    if (fromCount != toCount || fromCount <= 0 || from == nullptr || to == nullptr)
        return false;

    double a[3][5] = {};   // A | B1 | B2

    for (int i = 0; i < fromCount; ++i)
    {
        const double p[3] = { from[i].x, from[i].y, 1.0 };
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                a[r][c] += p[r] * p[c];
            a[r][3] += p[r] * to[i].x;
            a[r][4] += p[r] * to[i].y;
        }
    }

    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs (a[r][col]) > std::fabs (a[pivot][col]))
                pivot = r;

        // Fewer than three points, or points on one line, do not determine the map and leave a
        // pivot at or near zero. The negated test refuses NaN too, and coefficients is not written
        // on failure.
        if (! (std::fabs (a[pivot][col]) > 1e-10))
            return false;

        // The swap covers all five columns, so both right-hand sides stay with their rows.
        if (pivot != col)
            for (int c = 0; c < 5; ++c)
                std::swap (a[pivot][c], a[col][c]);

        for (int r = col + 1; r < 3; ++r)
        {
            const double f = a[r][col] / a[col][col];
            for (int c = col; c < 5; ++c)
                a[r][c] -= f * a[col][c];
        }
    }

    double u[3], v[3];
    // Back substitution runs from the last row up, because each row needs the unknowns after it.
    // The divisors are the pivots that passed the test above, so none is zero.
    for (int r = 2; r >= 0; --r)
    {
        double su = a[r][3], sv = a[r][4];
        for (int c = r + 1; c < 3; ++c)
        {
            su -= a[r][c] * u[c];
            sv -= a[r][c] * v[c];
        }
        u[r] = su / a[r][r];
        v[r] = sv / a[r][r];
    }

    // The result reads x' = k0 x + k1 y + k2 and y' = k3 x + k4 y + k5. Moving (0,0), (1,0), (0,1)
    // to (5,7), (6,7), (5,8) gives 1, 0, 5, 0, 1, 7.
    coefficients[0] = u[0]; coefficients[1] = u[1]; coefficients[2] = u[2];
    coefficients[3] = v[0]; coefficients[4] = v[1]; coefficients[5] = v[2];
    return true;
}

//==============================================================================
bool FitLine (const VECTOR* points, int count, char axis, double& slope, double& intercept) noexcept
{
    // Both results start as NaN, so each return of false leaves them undefined rather than at old
    // values.
    slope = std::numeric_limits<double>::quiet_NaN();
    intercept = std::numeric_limits<double>::quiet_NaN();

    if (count > 0 && axis != 'X' && axis != 'Y')
        return false;

    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double x = points[i].x, y = points[i].y;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }

    const double n = count;
    // The denominator is zero for a single point, and also when x is 0 in all points. For (0,1),
    // (1,3), (2,5) it is 3 * 5 - 3 * 3 = 6, giving the slope (39 - 27) / 6 = 2 and the intercept
    // (45 - 39) / 6 = 1.
    const double denominator = n * sxx - sx * sx;
    if (count <= 0 || denominator == 0.0)
        return false;

    slope = RoundTo3Decimals ((n * sxy - sx * sy) / denominator);
    intercept = RoundTo3Decimals ((sy * sxx - sxy * sx) / denominator);
    return true;
}
