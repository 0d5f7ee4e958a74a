#pragma once

#include "support/ProbeWorld.h"

/** The work pieces of the measuring tests, laid out on the table of the
    probing machine (machine coordinates, mm; the machine starts at the
    origin, above all of them). Every figure a test expects is one of these
    constants or follows from them by plain geometry. */
namespace MeasuringWorld
{
using CorvantixTest::Point3;
using CorvantixTest::ProbeWorld;

// The stock block, top at Z -40, with a bore and a rectangular pocket.
constexpr double stockLowX = 10, stockLowY = 10, stockHighX = 90, stockHighY = 60, stockTop = -40, stockBottom = -80;
constexpr double boreX = 30, boreY = 35, boreDiameter = 20, boreDepth = 15;
constexpr double pocketLowX = 60, pocketHighX = 75, pocketLowY = 20, pocketHighY = 50, pocketDepth = 10;

// A round boss, top at Z -45.
constexpr double bossX = 150, bossY = 35, bossDiameter = 30, bossTop = -45;

// A rib standing along Y, 10 mm wide, top at Z -50.
constexpr double ribLowX = 195, ribHighX = 205, ribTop = -50;

// A calibration ring standing on the table, wall from Z -80 to -50.
constexpr double ringX = 260, ringY = 35, ringInner = 25, ringOuter = 50, ringTop = -50;

// A block whose top plane passes through (50, 130, -40) and rises 0.02 mm per
// mm along X and falls 0.01 mm per mm along Y.
constexpr double tiltX = 50, tiltY = 130, tiltZ = -40, tiltSlopeX = 0.02, tiltSlopeY = -0.01;

// A 40 mm square block turned by 3 degrees about its centre.
constexpr double turnedX = 150, turnedY = 130, turnedHalf = 20, turnedDegrees = 3, turnedTop = -40;

// The tool-length sensor: a pad whose top is at Z -60.
constexpr double setterX = 260, setterY = 130, setterTop = -60;

inline double TiltHeight (double x, double y)
{
    return tiltZ + tiltSlopeX * (x - tiltX) + tiltSlopeY * (y - tiltY);
}

inline void Build (ProbeWorld& w)
{
    w.Clear();
    w.Add ("stock", ProbeWorld::Cut (
        ProbeWorld::Cut (ProbeWorld::Box ({ stockLowX, stockLowY, stockBottom }, { stockHighX, stockHighY, stockTop }),
                         ProbeWorld::Cylinder (boreX, boreY, boreDiameter, stockTop - boreDepth, stockTop + 100)),
        ProbeWorld::Box ({ pocketLowX, pocketLowY, stockTop - pocketDepth }, { pocketHighX, pocketHighY, stockTop + 100 })));
    w.Add ("boss", ProbeWorld::Cylinder (bossX, bossY, bossDiameter, stockBottom, bossTop));
    w.Add ("rib", ProbeWorld::Box ({ ribLowX, 10, stockBottom }, { ribHighX, 60, ribTop }));
    w.AddRingGauge ("ring", ringX, ringY, ringInner, ringOuter, stockBottom, ringTop);
    w.Add ("tilted", ProbeWorld::Intersect (ProbeWorld::Box ({ 10, 100, stockBottom }, { 90, 160, -20 }),
                                            ProbeWorld::BelowPlane ({ tiltX, tiltY, tiltZ }, tiltSlopeX, tiltSlopeY)));
    w.Add ("turned", ProbeWorld::TurnedAboutZ (
        ProbeWorld::Box ({ turnedX - turnedHalf, turnedY - turnedHalf, stockBottom }, { turnedX + turnedHalf, turnedY + turnedHalf, turnedTop }),
        turnedX, turnedY, turnedDegrees));
    w.Add ("setter", ProbeWorld::Cylinder (setterX, setterY, 10, stockBottom, setterTop));
}
} // namespace MeasuringWorld
