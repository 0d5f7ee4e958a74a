#pragma once

/** Three doubles x, y, z as a plain struct without a virtual table.

    It is the light twin of VECTOR, used where a record must stay trivially
    copyable (settings fields, camera offsets). The operations are the few that
    callers need on plain points; everything else converts to VECTOR. */
struct Point3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    /** x·x′ + y·y′ + z·z′. */
    double Dot (const Point3& b) const noexcept { return x * b.x + y * b.y + z * b.z; }

    /** out = this·(1 − t) + b·t in all three components. */
    void Lerp (const Point3& b, Point3& out, double t) const noexcept
    {
        out.x = x * (1.0 - t) + b.x * t;
        out.y = y * (1.0 - t) + b.y * t;
        out.z = z * (1.0 - t) + b.z * t;
    }

    /** The point where the segment from this point to b passes height z.
        Equal end heights give the XY midpoint and an end exactly at height z gives
        that end's XY (this point tested first), both with out.z = 0; otherwise all
        three components are interpolated, so out.z is the interpolated height. */
    void IntersectAtZ (const Point3& b, Point3& out, double height) const noexcept
    {
        if (z == b.z)
        {
            out = { (x + b.x) * 0.5, (y + b.y) * 0.5, 0.0 };
        }
        else if (z == height)
        {
            out = { x, y, 0.0 };
        }
        else if (b.z == height)
        {
            out = { b.x, b.y, 0.0 };
        }
        else
        {
            const double t = (height - z) / (b.z - z);
            Lerp (b, out, t);
        }
    }
};
