#pragma once

#include "motion/kinematics/KinematicsBase.h"

#include <cstdint>
#include <memory>

/** The common part of every concrete kinematics kind: the fixed type id and the
    copy that Clone makes. A kind derives from KinematicsKind<itself, its id>
    and writes only its parameters and its two transforms. */
template <class Kind, int32_t kindTypeId>
class KinematicsKind : public KinematicsBase
{
public:
    static constexpr int32_t typeId = kindTypeId;

    int32_t GetTypeId() const override { return kindTypeId; }
    std::unique_ptr<KinematicsBase> Clone() const override
    {
        return std::make_unique<Kind> (static_cast<const Kind&> (*this));
    }
};
