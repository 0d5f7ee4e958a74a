/*
 * Checks rotation of points in the XY plane, the search for the next quadrant angle and the lookup
 * of tail words. Rotation angles are in degrees and change the vectors in place, while quadrant
 * angles are in radians. The word lookup runs against a fake table that also counts how often it
 * is read.
 */
#include "core/BlockWordFlags.h"
#include "core/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

/** A word table holding the given flags; every other letter is absent. */
class FakeWords : public BlockWordFlags
{
public:
    explicit FakeWords (std::map<char, std::uint8_t> f) : flags (std::move (f)) {}
    std::uint8_t GetWordFlag (char letter) const override
    {
        // The counter is mutable because the interface method is const; it lets a test check how
        // many words were looked up.
        ++reads;
        const auto it = flags.find (letter);
        return it != flags.end() ? it->second : 0;
    }
    std::map<char, std::uint8_t> flags;
    mutable int reads = 0;
};
}

TEST (GeomPlane, RotatePointsXY)
{
    VECTOR a (1, 0, 7), b (2, 1, -1);
    // The null entry is counted in the length of 2 and has to be skipped. The Z of 7 must come
    // through unchanged.
    VECTOR* list[] = { &a, nullptr };
    RotatePointsXY (list, 2, 90, 0, 0);
    EXPECT_TRUE (a.IsEqual (VECTOR (0, 1, 7), 1e-15));

    VECTOR* one[] = { &b };
    // Relative to the centre (1, 1) the point (2, 1) is (1, 0); a quarter turn makes that (0, 1),
    // which is (1, 2) again in absolute terms.
    RotatePointsXY (one, 1, 90, 1, 1);
    EXPECT_TRUE (b.IsEqual (VECTOR (1, 2, -1), 1e-15));

    // Over containers of owned or borrowed vectors.
    std::vector<std::unique_ptr<VECTOR>> owned;
    owned.push_back (std::make_unique<VECTOR> (1, 0, 0));
    owned.push_back (std::make_unique<VECTOR> (0, 1, 0));
    RotatePoints (owned, -90, 0, 0);
    EXPECT_TRUE (owned[0]->IsEqual (VECTOR (0, -1, 0), 1e-15));
    EXPECT_TRUE (owned[1]->IsEqual (VECTOR (1, 0, 0), 1e-15));
    std::vector<VECTOR*> none;
    // Nothing is compared here: an empty container and a null list with a count of 3 just have to
    // return without touching a point.
    RotatePointsXY (none, 45, 0, 0);
    RotatePointsXY (static_cast<VECTOR* const*> (nullptr), 3, 45, 0, 0);
}

TEST (GeomPlane, NextQuadrantAngle)
{
    struct Case { double angle, sense, expected; };
    // An angle on a quadrant boundary moves on to the next one, and 1e-12 beside it still counts
    // as on it: -π + 1e-12 going down gives -3π/2, not -π. Results may thus leave (−π, π]. A zero
    // sense or an angle that isn't finite gives 0, which is also a regular result, as for 0.1
    // going down.
    const Case cases[] = {
        { 0.1, 1, pi / 2 }, { 0.1, -1, 0 },
        { pi / 2, 1, pi }, { pi / 2, -1, 0 },
        { pi, 1, 3 * pi / 2 }, { pi, -1, pi / 2 },
        { -pi + 1e-12, -1, -3 * pi / 2 }, { -pi + 1e-12, 1, -pi / 2 },
        { 3, 1, pi }, { 3, -1, pi / 2 },
        { -0.1, 1, 0 }, { -0.1, -1, -pi / 2 },
        { -2, 1, -pi / 2 }, { -2, -1, -pi },
        { 0, 2.5, pi / 2 }, { 0, -0.25, -pi / 2 },           // only the sign of the sense counts
        { 2 * pi + 0.1, 1, pi / 2 }, { -2 * pi - 0.1, -1, -pi / 2 },   // brought into (−π, π] first
        { 1.0, 0, 0 }, { pi / 2, 0, 0 }, { -pi, 0, 0 },
        { std::nan (""), 1, 0 }, { INFINITY, 1, 0 }, { -INFINITY, -1, 0 },
    };
    for (const auto& c : cases)
    {
        const double r = NextQuadrantAngle (c.angle, c.sense);
        EXPECT_NEAR (r, c.expected, 1e-12) << c.angle << " sense " << c.sense;
    }

    // A far-out angle is reduced, not stepped down 2π at a time.
    const double far = 1e15 + 0.25;
    // The expected value is the first multiple of π/2 above the remainder, which lies within -π to
    // π.
    const double reduced = std::remainder (far, 2 * pi);
    EXPECT_NEAR (NextQuadrantAngle (far, 1), (std::floor (reduced / (pi / 2)) + 1) * (pi / 2), 1e-9);
}

TEST (GeomPlane, AnyTailWordPresentReadsTheTailWordsInOrder)
{
    EXPECT_EQ (AnyTailWordPresent (FakeWords ({})), 0);
    EXPECT_EQ (AnyTailWordPresent (FakeWords ({ { 'X', 1 }, { 'G', 1 }, { 'M', 1 } })), 0);
    EXPECT_EQ (AnyTailWordPresent (FakeWords ({ { 'N', 5 } })), 5);
    EXPECT_EQ (AnyTailWordPresent (FakeWords ({ { 'N', 5 }, { '^', 3 } })), 3);
    // The result is the flag of the first word present in reading order, not the largest: L with 2
    // wins over @ with 9.
    EXPECT_EQ (AnyTailWordPresent (FakeWords ({ { 'L', 2 }, { '@', 9 }, { 'N', 1 } })), 2);
    EXPECT_EQ (AnyTailWordPresent (FakeWords ({ { 'H', 7 }, { 'L', 2 } })), 7);

    FakeWords onlyN ({ { 'N', 1 } });
    AnyTailWordPresent (onlyN);
    // With only N set, five lookups are made before its flag is returned.
    EXPECT_EQ (onlyN.reads, 5);
}
