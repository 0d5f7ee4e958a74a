#pragma once

#include "motion/kinematics/KinematicsBase.h"

#include <cstdint>
#include <memory>
#include <mutex>

/** The machine's current kinematics object, shared between the thread that
    configures it (the message thread: start-up, settings applied, the settings
    page) and the threads that convert positions with it (the motion engine for
    every record and sample, the state refresh for the displayed positions).

    The object is never changed in place: a new kind or new parameters make a
    new object that replaces the old one, and a reader keeps the snapshot it
    took (Get) for as long as it needs it, so a run planned with one set of
    kinematics is never converted with another. Holds the direct mapping until
    something else is set, so Get never answers null. */
class KinematicsHolder
{
public:
    KinematicsHolder();

    /** The current object; any thread. */
    std::shared_ptr<const KinematicsBase> Get() const;
    /** Replaces the current object; null installs the direct mapping. */
    void Set (std::unique_ptr<KinematicsBase> kinematics);
    /** Type id of the current object. */
    int32_t GetTypeId() const;

    /** Hands new parameter values to the current kind (a copy of it with the
        values set replaces it). */
    void SetParameters (const KinematicsBase::Parameters& values);

    /** What applying settings does: when kindChanged (no previous settings, or
        their kinematics id differs), an object of the entry selected by
        kinematicsId replaces the current one; in every case the entry's values
        are handed to the current object. Message thread (reads the registry). */
    void ApplySettings (int32_t kinematicsId, bool kindChanged);

private:
    mutable std::mutex lock;
    std::shared_ptr<const KinematicsBase> current;
};
