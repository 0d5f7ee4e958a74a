#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvantixTest
{

/** A point or direction in machine coordinates (mm). */
struct Point3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

/** The few solids a probing test needs on the machine table, each described
    by its signed distance: the distance (mm) from a point to the solid's
    surface, negative inside. Unions take the smallest distance, cuts and
    intersections the largest, so a composed solid's function never claims
    more free space than there is; that is all the contact search needs.

    The thing in the spindle is a ball of a radius (a touch probe's tip, or 0
    for the point of a tool) whose centre sits at the machine position plus
    an offset (the tip's run-out from the spindle axis, and below the
    spindle for a tool's length). A move touches where the ball first meets a
    solid. Not thread-safe: a test builds the world before the machine runs
    and changes the tip only while it stands still. */
class ProbeWorld
{
public:
    using Distance = std::function<double (const Point3&)>;

    struct Solid
    {
        std::string name;
        Distance distance;
    };

    /** The ball in the spindle. */
    struct Tip
    {
        double radius = 0.0;            ///< mm
        Point3 offset;                  ///< from the machine position to the ball's centre (mm)
    };

    //==============================================================================
    // Shapes (axis-parallel; Z is up)

    /** A block between two corners. */
    static Distance Box (Point3 low, Point3 high);
    /** An upright cylinder of a diameter, from zLow to zHigh. */
    static Distance Cylinder (double centreX, double centreY, double diameter, double zLow, double zHigh);
    /** The space below a tilted plane that passes through (x, y, z) and
        rises slopeX mm per mm along X and slopeY along Y. */
    static Distance BelowPlane (Point3 through, double slopeX, double slopeY);
    /** solid turned by degrees (counter-clockwise seen from above) about the
        vertical line through (centreX, centreY). */
    static Distance TurnedAboutZ (Distance solid, double centreX, double centreY, double degrees);
    static Distance Cut (Distance solid, Distance removed);
    static Distance Intersect (Distance a, Distance b);

    //==============================================================================
    // The world

    void Add (const std::string& name, Distance distance);
    void Clear() { solids.clear(); switches.clear(); }
    const std::vector<Solid>& GetSolids() const noexcept { return solids; }

    /** A stock block with a vertical bore through its top: the common set-up. */
    void AddBlockWithBore (const std::string& name, Point3 low, Point3 high, double boreX, double boreY, double boreDiameter,
                           double boreDepth);
    /** A calibration ring of an inner and outer diameter standing on zLow. */
    void AddRingGauge (const std::string& name, double centreX, double centreY, double innerDiameter,
                       double outerDiameter, double zLow, double zHigh);

    Tip tip;

    //==============================================================================
    // Limit switches, which the homing and squaring moves (G38.1) run to

    /** A switch on an axis (0 to 8, X to W): its input (1 to 32) is active
        while the axis stands at position or beyond it in direction (+1, -1). */
    struct LimitSwitch
    {
        int axis = 0;
        int direction = 1;
        double position = 0.0;          ///< machine position (mm or degrees)
        int input = 1;
    };

    void AddLimitSwitch (const LimitSwitch& s) { switches.push_back (s); }
    const std::vector<LimitSwitch>& GetLimitSwitches() const noexcept { return switches; }

    /** The inputs active at a machine position of the nine axes: bit input - 1. */
    uint32_t ActiveLimits (const double position[9]) const;

    /** Where, from 0 to 1 along the straight move from a to b (nine axes), a
        switch first goes active; false when none does. A move that starts on
        an active switch and goes towards it meets it at 0. */
    bool FirstSwitch (const double a[9], const double b[9], double& fraction) const;

    /** The distance from the tip's surface to the nearest solid at machine
        position p: negative when the tip is inside a solid. */
    double Clearance (const Point3& machinePosition) const;

    /** Where, from 0 to 1 along the straight move from a to b (machine
        positions), the tip first touches a solid; false when it touches
        nothing. A move that starts in contact touches at 0. */
    bool FirstContact (const Point3& a, const Point3& b, double& fraction) const;

private:
    double distance (const Point3& centre) const;
    std::vector<Solid> solids;
    std::vector<LimitSwitch> switches;
};

} // namespace CorvantixTest
