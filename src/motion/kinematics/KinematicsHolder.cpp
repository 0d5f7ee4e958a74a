/*
 * Publishes kinematics as shared pointers to const objects. Readers copy the pointer under the
 * lock, while writers finish a replacement before Set swaps it in. Get and Set lock separately, so
 * changes that use both must come from one thread at a time.
 */
#include "motion/kinematics/KinematicsHolder.h"

#include "motion/kinematics/KinematicsItem.h"
#include "motion/kinematics/Kinematics_Trivial.h"

KinematicsHolder::KinematicsHolder()
    : current (std::make_shared<Kinematics_Trivial>())
{
}

std::shared_ptr<const KinematicsBase> KinematicsHolder::Get() const
{
    const std::lock_guard<std::mutex> g (lock);
    return current;
}

void KinematicsHolder::Set (std::unique_ptr<KinematicsBase> kinematics)
{
    std::shared_ptr<const KinematicsBase> next;
    if (kinematics != nullptr)
        next = std::move (kinematics);
    else
        next = std::make_shared<Kinematics_Trivial>();

    // The old object is released outside the lock: a reader may still hold it.
    {
        const std::lock_guard<std::mutex> g (lock);
        // The swap leaves the old object in next, which lets go of it when the function returns.
        current.swap (next);
    }
}

int32_t KinematicsHolder::GetTypeId() const
{
    return Get()->GetTypeId();
}

void KinematicsHolder::SetParameters (const KinematicsBase::Parameters& values)
{
    auto copy = Get()->Clone();
    copy->SetParameters (values);
    Set (std::move (copy));
}

void KinematicsHolder::ApplySettings (int32_t kinematicsId, bool kindChanged)
{
    auto* entry = KinematicsItem::GetSelected (kinematicsId);
    const auto present = Get();
    // Comparing ids as well keeps an object of another kind from being cloned and given this
    // entry's values.
    auto next = kindChanged || present->GetTypeId() != entry->GetId() ? entry->Create() : present->Clone();
    next->SetParameters (entry->GetParameters());
    Set (std::move (next));
}
