#include "controllers/ProbingSim.h"

#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace CorvantixTest
{

namespace
{
    /** The bit the engine sets in the flags of the samples of a probe move. */
    constexpr uint8_t probeMoveBit = 0x40;

    /** The probe modes that stop on contact: G38.2 and G31 (2), G38.3 (3),
        and G38.1 (1), whose contact is a limit switch going active. G38.4
        and G38.5 stop on loss of contact, which no test needs. */
    bool stopsOnContact (int32_t kind) noexcept { return kind == 1 || kind == 2 || kind == 3; }
    constexpr int32_t switchKind = 1;
}

ProbingSim::ProbingSim (ProbeWorld& w, SettingsStruct* settingsToUse)
    : ControllerSim (settingsToUse),
      world (w),
      settings (settingsToUse != nullptr ? *settingsToUse : MySettings)
{
}

Point3 ProbingSim::toPoint (const int32_t* steps) const
{
    const double* spu = settings.motorStepsPerUnit;
    return { steps[0] / spu[0], steps[1] / spu[1], steps[2] / spu[2] };
}

int ProbingSim::LimitsHardEnable (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    hardLimitsOn.store (on != 0);
    return ControllerSim::LimitsHardEnable (index, line, on, variant);
}

int ProbingSim::Probe (int32_t, int32_t, int32_t probeMode)
{
    const std::lock_guard<std::mutex> g (lock);
    armedKind = probeMode;
    touched = reported = false;
    ++probeMoves;
    return 1;
}

int ProbingSim::SetPosition (int32_t index, int32_t line, int32_t axisMask, const int32_t* steps)
{
    if (steps != nullptr)
    {
        const std::lock_guard<std::mutex> g (lock);
        for (int i = 0; i < 9; ++i)
            if ((axisMask & (1 << i)) != 0)
            {
                // The switches stay where they are on the frame.
                switchShift[i] += (queued[i] - steps[i]) / settings.motorStepsPerUnit[i];
                queued[i] = steps[i];
            }
    }
    return ControllerSim::SetPosition (index, line, axisMask, steps);
}

int ProbingSim::Move (int32_t index, int32_t line, const int32_t* targetSteps, float velocity, float acceleration,
                      const int16_t* backlash, uint8_t flags)
{
    if (targetSteps == nullptr)
        return ControllerSim::Move (index, line, targetSteps, velocity, acceleration, backlash, flags);

    int32_t target[9];
    std::copy (targetSteps, targetSteps + 9, target);
    {
        const std::lock_guard<std::mutex> g (lock);
        // With nothing queued the machine stands where it stopped (a flush
        // after a trip or a stop), which is where this move starts.
        if (GetQueuedCount() == 0)
            for (int i = 0; i < 9; ++i)
                queued[i] = (int32_t) std::lround (GetMotorSteps (i));

        const bool probing = (flags & probeMoveBit) != 0 && stopsOnContact (armedKind);
        if (probing && touched)
        {
            std::copy (contact, contact + 9, target);
        }
        else if (probing)
        {
            double t = 0.0;
            if (armedKind == switchKind ? world.FirstSwitch (onFrame (queued).data(), onFrame (target).data(), t)
                                        : world.FirstContact (toPoint (queued), toPoint (target), t))
            {
                for (int i = 0; i < 9; ++i)
                    contact[i] = (int32_t) std::lround (queued[i] + t * (target[i] - queued[i]));
                std::copy (contact, contact + 9, target);
                touched = true;
            }
        }
        else
        {
            if (world.Clearance (toPoint (target)) < -crashTolerance)
                ++crashes;
            // A move that is no longer part of the probe move ends it.
            if ((flags & probeMoveBit) == 0)
                armedKind = 0;
        }
        std::copy (target, target + 9, queued);
    }
    return ControllerSim::Move (index, line, target, velocity, acceleration, backlash, flags);
}

std::array<double, 9> ProbingSim::onFrame (const int32_t* steps) const
{
    std::array<double, 9> p {};
    for (int i = 0; i < 9; ++i)
        p[i] = steps[i] / settings.motorStepsPerUnit[i] + switchShift[i];
    return p;
}

bool ProbingSim::atContact() const
{
    for (int i = 0; i < 9; ++i)
        if (std::lround (GetMotorSteps (i)) != contact[i])
            return false;
    return true;
}

void ProbingSim::reportTrip()
{
    {
        const std::lock_guard<std::mutex> g (lock);
        if (! touched || reported || ! atContact())
            return;
    }
    // The simulator's trigger latches the position, sets the probe flag and
    // posts the abort code; it gives up when the engine holds the control
    // block at this moment, and the next update tries again.
    MachineStatus.probeValid.store (0);
    ControllerSim::ProbeTrigger();
    if (MachineStatus.probeValid.load() == 0)
        return;
    const std::lock_guard<std::mutex> g (lock);
    reported = true;
    ++trips;
    if (armedKind == switchKind)
        switchTrips.push_back (world.ActiveLimits (onFrame (contact).data()));
}

int ProbingSim::Update (int minIntervalMs)
{
    // A controller reports the trip in the same status as the stop at the
    // contact: the engine must never see the buffer empty there without the
    // trip, or it would take the probe move as one that touched nothing.
    reportTrip();
    const int r = ControllerSim::Update (minIntervalMs);
    reportTrip();
    // The limit inputs, as the simulator publishes none.
    int32_t at[9];
    for (int i = 0; i < 9; ++i)
        at[i] = (int32_t) std::lround (GetMotorSteps (i));
    const std::lock_guard<std::mutex> g (lock);
    MachineStatus.limits.store (world.ActiveLimits (onFrame (at).data()));
    if (touched && ! reported)
        MachineStatus.buffEmpty.store (0);
    return r;
}

} // namespace CorvantixTest
