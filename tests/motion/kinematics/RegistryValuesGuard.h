#pragma once

#include "motion/kinematics/KinematicsItem.h"

#include <map>

namespace KinematicsTest
{
/** Restores every registered entry's values after a test that reads settings. */
struct RegistryValuesGuard
{
    std::map<KinematicsItem*, KinematicsBase::Parameters> saved;
    RegistryValuesGuard()
    {
        for (auto* e : KinematicsItem::GetRegistry())
            saved[e] = e->GetParameters();
    }
    ~RegistryValuesGuard()
    {
        for (auto& s : saved)
            for (int i = 0; i < (int) s.second.size(); ++i)
                s.first->SetParameter (i, s.second[(size_t) i]);
    }
};
}
