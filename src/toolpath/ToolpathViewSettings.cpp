/*
 * Fills a ToolpathViewSettings from the settings record, value by value, so the result holds no
 * reference to the record afterwards.
 */
#include "toolpath/ToolpathViewSettings.h"

#include "settings/SettingsStruct.h"

ToolpathViewSettings ToolpathViewSettings::FromRecord (const SettingsStruct& s)
{
    ToolpathViewSettings v;
    for (int i = 0; i < 9; ++i)
        v.origin[i] = s.ui3DAxisOrigin[i];
    for (int i = 0; i < 3; ++i)
    {
        // Any nonzero switch counts as on; index 0 to 2 is the scene axis X, Y, Z.
        v.rotation[i] = s.ui3DAxisRotation[i] != 0;
        v.rotationCentre[i] = s.ui3DAxisRotationOff[i];
    }
    v.rotationInterpolation = s.ui3DAxisRotationInterpolation != 0;
    v.colourTraverse = s.ui3DColorToolpathTraverse;
    v.colourLine = s.ui3DColorToolpathLine;
    v.colourArc = s.ui3DColorToolpathArc;
    v.colourSync = s.ui3DColorToolpathSync;
    v.colourProbe = s.ui3DColorToolpathProbe;
    v.alpha = s.ui3DAlpha;
    v.alphaTraverse = s.ui3DAlphaTrav;
    return v;
}
