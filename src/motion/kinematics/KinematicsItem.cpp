/*
 * Keeps the process-wide list of kinematics kinds together with the parameter values read for
 * them. Constructors and destructors edit the bare list through Entries(), while lookups and
 * ReadParameters go through Registry(), which first makes sure the built-in kinds exist.
 * ReadParameters takes defaults from a fresh object of each kind, asks the reader for each named
 * value and stores the result in the entry.
 */
#include "motion/kinematics/KinematicsItem.h"

#include "settings/SettingsStruct.h"
#include "motion/kinematics/KinematicsItemStore.h"
#include "motion/kinematics/Kinematics_Bipod.h"
#include "motion/kinematics/Kinematics_HBot.h"
#include "motion/kinematics/Kinematics_RotaryC.h"
#include "motion/kinematics/Kinematics_SingleRotary.h"
#include "motion/kinematics/Kinematics_Trivial.h"
#include "motion/kinematics/Kinematics_Tripod.h"
#include "motion/kinematics/Kinematics_TripodLinear.h"

#include <algorithm>

namespace
{
/** The process-wide list of entries, in ascending order of id. */
std::vector<KinematicsItem*>& Entries()
{
    static std::vector<KinematicsItem*> entries;
    return entries;
}

/*  The kinds a machine can be set to. The dual rotary layouts are left out: they
    cannot transform without pivot data, and a machine set to one could not move.
    Built on first use of the registry; the list above is built first, during the
    first entry's registration, and so outlives every entry at process end. */
struct BuiltInKinds
{
    KinematicsItemStore<Kinematics_Trivial> trivial { "Trivial", "Direct axis to motor mapping" };
    KinematicsItemStore<Kinematics_HBot> hbot { "HBot", "H-bot belt drive of X/Y and U/V" };
    KinematicsItemStore<Kinematics_Bipod> bipod { "Bipod", "Two wires from motors on a wall", { "distance" } };
    // Names pair with the kind's parameters by position, not by meaning: index 0, "armLength",
    // reaches the field rodLength of Kinematics_Tripod, and index 3, "hingeLength", its field
    // armLength. Reordering the names would swap machine dimensions.
    KinematicsItemStore<Kinematics_Tripod> tripod {
        "Tripod", "Delta robot with rotational joints",
        { "armLength", "effectorOffset", "fixedOffset", "hingeLength" } };
    KinematicsItemStore<Kinematics_TripodLinear> tripodLinear {
        "TripodLinear", "Delta robot with linear joints", { "armLength", "effectorOffset", "radius" } };
    KinematicsItemStore<Kinematics_RotaryC> rotaryC { "RotaryC", "Rotary table C about Z at X0 Y0" };
    KinematicsItemStore<Kinematics_RotaryA> rotaryA { "RotaryA", "4th axis A rotates around X", { "centerHeight" } };
    KinematicsItemStore<Kinematics_RotaryB> rotaryB { "RotaryB", "4th axis B rotates around Y", { "centerHeight" } };
};

std::vector<KinematicsItem*>& Registry()
{
    // Entry constructors run while this static is being initialised, so they must use Entries();
    // calling Registry() from them would re-enter the initialisation, which is undefined
    // behaviour.
    static BuiltInKinds builtIns;
    juce::ignoreUnused (builtIns);
    return Entries();
}
}

KinematicsItem::KinematicsItem (int32_t kindId, const juce::String& kindName, const juce::String& kindDescription,
                                std::initializer_list<const char*> names)
    : id (kindId), name (kindName), description (kindDescription)
{
    for (auto* n : names)
        parameterNames.add (n);
    // One slot per name, so a valid name index is also a valid value index.
    values.assign ((size_t) parameterNames.size(), 0.0);

    auto& list = Entries();
    // Inserting after equal ids lets the entry registered first win in FindById. With 100, 200 and
    // 500 listed, a second 200 goes between 200 and 500.
    const auto at = std::upper_bound (list.begin(), list.end(), id,
                                      [] (int32_t v, const KinematicsItem* e) { return v < e->id; });
    list.insert (at, this);
}

KinematicsItem::~KinematicsItem()
{
    // The list holds plain pointers and owns nothing, so an entry that stayed listed would leave
    // lookups with a dangling pointer.
    auto& list = Entries();
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
}

juce::String KinematicsItem::GetParameterName (int index) const
{
    return index >= 0 && index < parameterNames.size() ? parameterNames[index] : juce::String();
}

double KinematicsItem::GetParameter (int index) const noexcept
{
    return index >= 0 && (size_t) index < values.size() ? values[(size_t) index] : 0.0;
}

void KinematicsItem::SetParameter (int index, double value) noexcept
{
    if (index >= 0 && (size_t) index < values.size())
        values[(size_t) index] = value;
}

//==============================================================================
const std::vector<KinematicsItem*>& KinematicsItem::GetRegistry()
{
    return Registry();
}

KinematicsItem* KinematicsItem::FindById (int32_t kindId)
{
    for (auto* e : Registry())
        if (e->id == kindId)
            return e;
    return nullptr;
}

KinematicsItem* KinematicsItem::FindByName (const juce::String& kindName)
{
    if (kindName.isEmpty())
        return nullptr;
    for (auto* e : Registry())
        if (e->name.equalsIgnoreCase (kindName))
            return e;
    return nullptr;
}

KinematicsItem* KinematicsItem::GetSelected (int32_t kinematicsId)
{
    if (auto* e = FindById (kinematicsId))
        return e;
    // An id without an entry, such as 1000, which BuiltInKinds does not register, gets the direct
    // mapping. The result is non-null only while Kinematics_Trivial's type id equals trivialId.
    return FindById (trivialId);
}

int32_t KinematicsItem::FindKindId (const juce::String& kindName)
{
    auto* e = FindByName (kindName);
    // 0 stands for "not found", so no kind may use it as its id.
    return e != nullptr ? e->id : 0;
}

juce::String KinematicsItem::ParameterKey (const juce::String& kindName, const juce::String& parameterName)
{
    return KinematicsSettings::ParameterKey (kindName, parameterName);
}

void KinematicsItem::ReadParameters (const ParameterReader& read)
{
    for (auto* e : Registry())
    {
        // Defaults come from a new object, not from the entry, so a second read does not fall back
        // to values left by the first.
        auto kind = e->Create();
        KinematicsBase::Parameters v;
        kind->GetParameters (v);
        for (int i = 0; i < e->GetParameterCount(); ++i)
        {
            const double fallback = (size_t) i < v.size() ? v[(size_t) i] : 0.0;
            const double value = read (ParameterKey (e->name, e->GetParameterName (i)), fallback);
            // When v is too short, its size equals i here, because each earlier pass filled its
            // own index; push_back therefore lands exactly at i.
            if ((size_t) i < v.size())
                v[(size_t) i] = value;
            else
                v.push_back (value);
            e->SetParameter (i, value);
        }
        kind->SetParameters (v);
    }
}
