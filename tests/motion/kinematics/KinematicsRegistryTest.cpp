/*
 * Checks how a kinematics kind is chosen from settings: registry entries are looked up by id or
 * name, hold the parameter values and create the kinds, and a holder turns the selected entry into
 * the object in use. The entries are shared by the whole process, so a test that changes their
 * values first sets up a RegistryValuesGuard, which writes them back at the end.
 */
#include "motion/kinematics/KinematicsHolder.h"
#include "motion/kinematics/KinematicsItem.h"
#include "motion/kinematics/Kinematics_Bipod.h"
#include "motion/kinematics/RegistryValuesGuard.h"

#include <gtest/gtest.h>

#include <map>

TEST (KinematicsRegistry, LookUpsByIdAndName)
{
    const auto& reg = KinematicsItem::GetRegistry();
    ASSERT_FALSE (reg.empty());
    EXPECT_EQ (reg.front()->GetId(), 1);
    // Strictly ascending order also rules out duplicate ids.
    for (size_t i = 1; i < reg.size(); ++i)
        EXPECT_LT (reg[i - 1]->GetId(), reg[i]->GetId());

    auto* trivial = KinematicsItem::FindById (1);
    ASSERT_NE (trivial, nullptr);
    EXPECT_EQ (trivial->GetName(), "Trivial");
    EXPECT_EQ (trivial->GetDescription(), "Direct axis to motor mapping");

    EXPECT_EQ (KinematicsItem::FindByName ("TRIVIAL"), trivial);
    EXPECT_EQ (KinematicsItem::FindByName (""), nullptr);
    EXPECT_EQ (KinematicsItem::FindByName ("NoSuchKind"), nullptr);
    EXPECT_EQ (KinematicsItem::FindById (0), nullptr);
    // The dual rotary layouts cannot move a machine and are not offered.
    EXPECT_EQ (KinematicsItem::FindById (1000), nullptr);
    // Names match regardless of case, and 0 stands for no such kind.
    EXPECT_EQ (KinematicsItem::FindKindId ("tripodlinear"), 310);
    EXPECT_EQ (KinematicsItem::FindKindId ("Table AC"), 0);

    // Every entry creates its own kind.
    for (auto* e : reg)
    {
        auto k = e->Create();
        EXPECT_EQ (k->GetTypeId(), e->GetId());
        EXPECT_EQ (k->GetName(), e->GetName());
    }

    EXPECT_EQ (KinematicsItem::GetSelected (310)->GetId(), 310);
    // Unlike FindById, which answers null, GetSelected falls back to the direct mapping.
    EXPECT_EQ (KinematicsItem::GetSelected (4242)->GetId(), 1);
}

TEST (KinematicsRegistry, ParameterIndicesOutOfRange)
{
    auto* trivial = KinematicsItem::FindById (1);
    EXPECT_EQ (trivial->GetParameterCount(), 0);
    EXPECT_EQ (trivial->GetParameterName (-1), "");
    EXPECT_EQ (trivial->GetParameterName (0), "");
    EXPECT_EQ (trivial->GetParameter (0), 0.0);
    // Out-of-range writes are ignored and out-of-range reads give 0.0 or an empty name.
    trivial->SetParameter (0, 5.0);
    EXPECT_TRUE (trivial->GetParameters().empty());

    KinematicsTest::RegistryValuesGuard guard;
    auto* bipod = KinematicsItem::FindByName ("Bipod");
    ASSERT_NE (bipod, nullptr);
    EXPECT_EQ (bipod->GetParameterName (0), "distance");
    bipod->SetParameter (0, 250.0);
    bipod->SetParameter (1, 9.0);
    bipod->SetParameter (-1, 9.0);
    EXPECT_EQ (bipod->GetParameters(), KinematicsBase::Parameters ({ 250.0 }));
    EXPECT_EQ (bipod->GetParameter (1), 0.0);
}

TEST (KinematicsRegistry, ApplyingSettingsReplacesTheObjectOnlyWhenTheKindChanges)
{
    KinematicsTest::RegistryValuesGuard guard;
    auto* bipodEntry = KinematicsItem::FindByName ("Bipod");
    // Changes the entry only; the holder picks the value up in ApplySettings.
    bipodEntry->SetParameter (0, 120.0);

    KinematicsHolder holder;
    EXPECT_EQ (holder.GetTypeId(), 1);

    holder.ApplySettings (200, true);
    auto first = holder.Get();
    // Has to stop the test on a mismatch, because the static_cast below is valid only for a bipod.
    ASSERT_EQ (first->GetTypeId(), 200);
    EXPECT_EQ (static_cast<const Kinematics_Bipod&> (*first).GetMotorDistance(), 120.0);

    // Same kind: its values change, the kind stays; a reader keeps its snapshot.
    bipodEntry->SetParameter (0, 90.0);
    holder.ApplySettings (200, false);
    EXPECT_EQ (holder.GetTypeId(), 200);
    EXPECT_EQ (static_cast<const Kinematics_Bipod&> (*holder.Get()).GetMotorDistance(), 90.0);
    // The snapshot still reads 120 while the holder reads 90, so new values must never be written
    // into an object a reader may hold.
    EXPECT_EQ (static_cast<const Kinematics_Bipod&> (*first).GetMotorDistance(), 120.0);

    // An id without an entry selects the direct mapping.
    holder.ApplySettings (4242, true);
    EXPECT_EQ (holder.GetTypeId(), 1);

    // Values handed to the direct mapping, which has no parameters, leave the kind as it is;
    // setting null selects that mapping as well.
    holder.SetParameters ({ 1.0 });
    EXPECT_EQ (holder.GetTypeId(), 1);
    holder.Set (nullptr);
    EXPECT_EQ (holder.GetTypeId(), 1);
}
