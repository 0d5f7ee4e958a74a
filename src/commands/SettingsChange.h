#pragma once

#include <juce_core/juce_core.h>

struct SettingsStruct;

/** What applying a settings record decides from the record alone: which
    rebuilds a change needs (the 3D view, the kinematics), the fields the
    application derives, and the main window's title. */
namespace SettingsChange
{
struct Flags
{
    bool viewChanged = true;
    bool kinematicsChanged = true;
};

/** The change flags between previous and current; both set without a
    previous record. Doubles are compared with == (a NaN counts as changed). */
Flags Compare (const SettingsStruct* previous, const SettingsStruct& current);

/** The three position-row flags from the first "uiPositionNoOfRows" rows of
    "uiPositionAxisOrder", and the motion limits taken from the motor limits. */
void WriteDerivedFields (SettingsStruct& s);

/** "description", or "Corvantix" when it is empty. */
juce::String WindowTitle (const SettingsStruct& s);

/** "pythonLib" equal in both records; without a previous record an empty
    current name counts as equal. */
bool SamePythonLibrary (const SettingsStruct* previous, const SettingsStruct& current);
}
