/*
 * Sets up, resets and copies the interpreter's modal state, and passes expression symbols to its
 * named-parameter store. The three-flag Reset only chooses the defaults; the four-argument one
 * does the work, and the constructor goes through both. CopyFrom takes the plain values in one
 * assignment, then the tables and the store one by one, and binds the store to the new owner. The
 * machine link is not copied, so positions are refreshed only on a state that was given a provider
 * of its own.
 */
#include "interpreter/state/ModalStateCls.h"

#include "interpreter/state/MachineStateProviderCls.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace Interpreter
{

namespace
{
    /** A setting's value when it lies in 0..maxValue; anything else counts as 0. */
    int32_t InRange (int value, int maxValue) noexcept
    {
        // The fallback 0 is also the first code of each group: a stored plane of 3 with maxValue 2
        // becomes 0, the XY plane.
        return value >= 0 && value <= maxValue ? value : 0;
    }
}

//==============================================================================
ModalStateCls::ModalStateCls()
{
    parameters.SetLookup (this, this);
    Reset (true, true, true);
}

ModalStateCls::~ModalStateCls()
{
    parameters.Clear();
    storedValues.clear();
    namedTexts.clear();
    ClearShapes();
}

void ModalStateCls::ClearShapes()
{
    const juce::ScopedWriteLock guard (shapeList.GetLock());
    shapeList.Clear();
}

//==============================================================================
void ModalStateCls::Reset (bool offsets, bool withParameters, bool shapes)
{
    // During construction settingsRecord is still null, so a new state starts from the built-in
    // defaults.
    Reset (offsets, withParameters, shapes,
           settingsRecord != nullptr ? ProgramDefaults::FromRecord (*settingsRecord) : ProgramDefaults());
}

void ModalStateCls::Reset (bool offsets, bool withParameters, bool shapes, const ProgramDefaults& d)
{
    valid = true;
    ResetPositions();
    measureValid = false;
    measurePos = VECTOR::Undefined();
    measureSize = VECTOR::Undefined();
    measureRot = notANumber;

    units = InRange (d.programUnits, 1);
    plane = InRange (d.programPlane, 2);
    distanceMode = InRange (d.programDistanceMode, 1);
    // Any non-zero setting means incremental here, whereas the settings read through InRange fall
    // back to 0 when out of range: a 5 gives incremental arc centres but absolute distance mode.
    distanceModeIJK = d.programDistanceModeIJK != 0 ? distanceIncremental : distanceAbsolute;
    distanceModeABC = InRange (d.programDistanceModeABC, 1);
    latheMode = InRange (d.programLatheMode, 1);
    cycleReturnMode = InRange (d.programCycleReturnMode, 1);
    polarMode = 0;

    toolTableDirty = false;
    selectedTool = 0;
    currentTool = 0;
    toolChangeName.clear();
    toolOffsetActive = false;
    toolOffset.SetZero();
    toolCompMode = toolCompOff;
    toolCompDiameter = 0.0;

    if (offsets)
        workOffset.SetZero();

    ResetScaleRotation();

    if (offsets)
    {
        coordSystemTableDirty = false;
        coordSystem = 1;
        coordSystemOffset.SetZero();
        coordSystemRotation = 0.0;
        home1.SetZero();
        home2.SetZero();
    }

    // One tolerance serves all moves, so the largest of the three settings wins: 0, 0.05 and 0.02
    // give 0.05 and continuous blending. Only when none is above 0 does exact path apply.
    blendTolerance = std::max ({ d.motionBlendTolerance[0], d.motionBlendTolerance[1], d.motionBlendTolerance[2] });
    blendMode = blendTolerance > 0.0 ? blendContinuous : blendExactPath;

    feedMode = feedPerMinuteMode;
    feedPerMinute = d.speedFeed;
    feedInverseTime = notANumber;
    feedPerRev = 0.0;
    spindleMode = spindleRpmMode;
    spindleRpm = d.speedSpindle;
    spindleSurfaceSpeed = 0.0;
    spindleMaxRpm = d.speedSpindle;

    spindleState = spindleStopped;
    mist = false;
    flood = false;
    outputs = 0;
    // These fields record what was last commanded; resetting them sends nothing to the controller.
    motorsEnabled = true;
    limitsHardEnabled = true;
    limitsSoftEnabled = true;
    std::fill (std::begin (outputPwmDuty), std::end (outputPwmDuty), 0.0);
    std::fill (std::begin (outputPwmFrequency), std::end (outputPwmFrequency), 0.0);

    feedOverrideEnabled = true;
    spindleOverrideEnabled = true;
    pauseEnabled = true;
    thcEnabled = false;
    thcSpeed = 0.0;
    thcOption = false;
    transformationEnabled = true;
    transformationApplied = false;
    metaEnabled = false;
    metaApplied = false;
    warpEnabled = true;
    warpValid = false;
    warpZ = 0.0;
    axisMapEnabled = true;
    axisMapMode = axisMapNone;
    motionMode = GCode::G80;
    motionBlockCount = 0;
    inBlockGroup = false;

    if (withParameters)
    {
        parameters.Clear();
        namedTexts.clear();
        storedValues.clear();
        operatorOffset.SetZero();
    }

    if (shapes)
    {
        ClearShapes();
        // Must come after the modal groups are set above, because the capture members are copied
        // from them.
        SaveModalSnapshot();
    }

    name.clear();
    desc.clear();
}

//==============================================================================
void ModalStateCls::CopyFrom (const ModalStateCls* source, bool withParameters)
{
    // The self check matters: copying a state onto itself would clear its own store below before
    // reading from it.
    if (source == nullptr || source == this)
        return;

    const ModalStateCls& s = *source;
    // Assigns the base part only, so valid, the capture members and the borrowed pointers keep
    // their values. operatorOffset belongs to that part and is copied even without parameters.
    static_cast<ModalStateValues&> (*this) = s;

    toolTable.CopyFrom (s.toolTable);
    // The copied table counts as unchanged here; the source keeps its own flag and with it the
    // duty to save.
    toolTableDirty = false;
    coordSystemTable.CopyFrom (s.coordSystemTable);
    coordSystemTableDirty = false;
    transformation.CopyFrom (s.transformation);
    warpPoints.CopyFrom (s.warpPoints);

    parameters.Clear();
    if (withParameters)
    {
        parameters.CopyFrom (&s.parameters);
        // Done after the copy so that bound names resolve against this object; a lookup still
        // pointing at the source would read and change the wrong state.
        parameters.SetLookup (this, this);
        namedTexts = s.namedTexts;
        storedValues = s.storedValues;
    }
    else
    {
        namedTexts.clear();
        storedValues.clear();
    }

    // Only the pointers are taken over, so both objects must outlive every copy as well.
    hostInfo = s.hostInfo;
    settingsRecord = s.settingsRecord;
    ClearShapes();
}

//==============================================================================
void ModalStateCls::ResetPositions()
{
    programPos.SetZero();
    machinePos.SetZero();
}

void ModalStateCls::ResetScaleRotation()
{
    localOffset.SetZero();
    scaleCentre.SetZero();
    scaleCentreUVW.SetZero();
    rotationCentre.SetZero();
    rotationCentreUVW.SetZero();
    // The neutral factor is 1, not 0, unlike the offsets, centres and angles around it.
    scaleFactor.SetOne();
    scaleFactorUVW.SetOne();
    rotationAngle = 0.0;
    rotationAngleUVW = 0.0;
}

bool ModalStateCls::ValidatePositions()
{
    if (programPos.IsDefined() && machinePos.IsDefined())
        return true;

    // Defined axes keep their values, so a second call straight afterwards answers true.
    programPos.UndefinedToZero();
    machinePos.UndefinedToZero();
    return false;
}

void ModalStateCls::SaveModalSnapshot()
{
    captureStartOffset.SetZero();
    captureOffset.SetZero();
    captureUnits = units;
    capturePlane = plane;
    captureDistanceMode = distanceMode;
    captureDistanceModeIJK = distanceModeIJK;
    captureDistanceModeABC = distanceModeABC;
}

POSITION ModalStateCls::AddOperatorOffset (const POSITION& p) const
{
    return p + operatorOffset;
}

//==============================================================================
double ModalStateCls::GetStoredValue (const std::string& key) const
{
    // Uses find because indexing the map would insert a missing key.
    const auto it = storedValues.find (key);
    return it != storedValues.end() ? it->second : notANumber;
}

void ModalStateCls::SetStoredValue (const std::string& key, double value)
{
    storedValues[key] = value;
}

//==============================================================================
bool ModalStateCls::UpdatePositionFromMachine()
{
    if (machineStateProvider == nullptr)
        return false;
    // The provider writes into this state directly, so outputs and enables may have changed even
    // when the answer is false.
    return machineStateProvider->UpdateModalState (this);
}

//==============================================================================
bool ModalStateCls::HasSymbol (const std::string& symbolName)
{
    // Tests only the form of the name, not whether it exists: "_x" passes, "_" alone does not.
    return symbolName.size() >= 2 && symbolName[0] == '_';
}

bool ModalStateCls::OperatorUnitsAreInches() const noexcept
{
    return settingsRecord != nullptr && settingsRecord->units != 0;
}

bool ModalStateCls::GetSymbol (const std::string& symbolName, double& value)
{
    // value is overwritten even when the answer is false, and may then be NaN or infinite.
    value = parameters.GetValueIndexed (symbolName, ! OperatorUnitsAreInches(), true);
    return std::isfinite (value);
}

void ModalStateCls::SetSymbol (const std::string& symbolName, double value)
{
    // The store's answer is dropped here; call WriteSymbol where a refused write must be noticed.
    WriteSymbol (symbolName, value);
}

int ModalStateCls::WriteSymbol (const std::string& symbolName, double value)
{
    if (! HasSymbol (symbolName))
        return 0;
    return parameters.SetValueIndexed (symbolName, ! OperatorUnitsAreInches(), true, value, -1, 1, 0, 0);
}

} // namespace Interpreter
