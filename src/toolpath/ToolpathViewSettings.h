#pragma once

#include <cstdint>

struct SettingsStruct;

/** What the toolpath store needs of the settings to place and colour the
    toolpath in the 3D scene, taken as values when a load starts, so that a
    settings change during a load does not mix two looks in one toolpath. */
struct ToolpathViewSettings
{
    /** Per axis X to W: where the axis's origin lies in the scene (mm, degrees). */
    double origin[9] {};
    /** Rotate the toolpath about X, Y, Z by the position of A, B, C. */
    bool rotation[3] {};
    /** The centre of those rotations (X, Y, Z, mm). */
    double rotationCentre[3] {};
    /** While a rotation is on, rotary moves over 15 degrees are drawn in steps. */
    bool rotationInterpolation = true;

    /** ARGB colours of traverses, feed moves, arcs, synchronised and probe moves. */
    uint32_t colourTraverse = 0xff008080, colourLine = 0xfff5deb3, colourArc = 0xfff5deb3,
             colourSync = 0xffffff00, colourProbe = 0xffff00ff;
    /** Opacity at the lowest Z of the program (0 to 1); 1 at the highest. */
    double alpha = 0.3;
    /** Opacity of traverses (0 to 1). */
    double alphaTraverse = 1.0;

    bool AnyRotation() const noexcept { return rotation[0] || rotation[1] || rotation[2]; }

    static ToolpathViewSettings FromRecord (const SettingsStruct& s);
};
