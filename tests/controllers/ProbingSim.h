#pragma once

#include "controllers/ControllerSim.h"
#include "support/ProbeWorld.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct SettingsStruct;

namespace CorvantixTest
{

/** The simulator with a probe input: a controller for the tests, built on the
    simulator the program uses, whose machine carries a probe or a tool among
    the solids of a ProbeWorld.

    A probe move (G38.2, G38.3, G31: the moves the engine marks with the
    probe bit after arming the probe) stops where the tip first touches a
    solid: the sample that would pass the surface is cut at the contact point
    (to the nearest motor step, the probe's resolution), later samples of the
    move hold there, and once the machine stands at the contact the trip is
    reported as a real controller reports it: the latched position in the
    machine status, the probe flag, and the abort code that makes the engine
    end the probe move and go on from the machine's position. A probe move
    that touches nothing runs to its end, and the engine decides whether
    that is an error. A G38.1 move stops in the same way where a limit
    switch of the world goes active, and the limit inputs follow the
    switches at every update. Every other move is checked against the world: a move
    whose tip ends inside a solid is counted as a crash.

    Moves are queued on the engine thread and the trip is reported from
    Update, which the engine thread calls too; the counters may be read from
    any thread. */
class ProbingSim : public ControllerSim
{
public:
    /** Uses world for the probing; settings as the simulator takes them. */
    explicit ProbingSim (ProbeWorld& world, SettingsStruct* settingsToUse = nullptr);

    int Move (int32_t index, int32_t line, const int32_t* targetSteps, float velocity, float acceleration,
              const int16_t* backlash, uint8_t flags) override;
    int SetPosition (int32_t index, int32_t line, int32_t axisMask, const int32_t* steps) override;
    int Probe (int32_t index, int32_t line, int32_t probeMode) override;
    int Update (int minIntervalMs) override;
    /** The simulator has no hard limits: the last state asked for is kept. */
    int LimitsHardEnable (int32_t index, int32_t line, int32_t on, uint8_t variant) override;

    /** Probe trips reported since the start. */
    int GetTrips() const noexcept { return trips.load(); }
    /** The limit inputs active at each G38.1 stop, in order (bit input - 1). */
    std::vector<uint32_t> GetSwitchTrips() { const std::lock_guard<std::mutex> g (lock); return switchTrips; }
    /** Moves (not probe moves) whose end put the tip inside a solid. */
    int GetCrashes() const noexcept { return crashes.load(); }
    /** Probe moves armed since the start. */
    int GetProbeMoves() const noexcept { return probeMoves.load(); }
    /** The hard limits as last switched (on at the start, as a machine powers up). */
    bool AreHardLimitsOn() const noexcept { return hardLimitsOn.load(); }

    /** How far inside a solid the end of a move may put the tip before it
        counts as a crash (mm): the rounding to motor steps at a contact. */
    static constexpr double crashTolerance = 0.002;

private:
    Point3 toPoint (const int32_t* steps) const;
    /** The position of steps on the machine frame, where the switches are (mm). */
    std::array<double, 9> onFrame (const int32_t* steps) const;
    bool atContact() const;
    void reportTrip();

    ProbeWorld& world;
    SettingsStruct& settings;

    std::mutex lock;                    ///< guards the fields below
    int32_t queued[9] = {};             ///< the last queued target (steps)
    int32_t armedKind = 0;              ///< the probe mode of the move in progress, 0 none
    bool touched = false;               ///< the move in progress has reached a solid
    bool reported = false;
    int32_t contact[9] = {};            ///< where it touched (steps)
    double switchShift[9] = {};         ///< frame position less machine position (mm): set positions move the frame
    std::vector<uint32_t> switchTrips;

    std::atomic<int> trips { 0 }, crashes { 0 }, probeMoves { 0 };
    std::atomic<bool> hardLimitsOn { true };
};

} // namespace CorvantixTest
