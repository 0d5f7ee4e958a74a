/*
 * Shows a selector of kinematics kinds and, below it, the settings panel of the chosen kind.
 * show() fetches the kind's stored values from the owner and fills a new panel; giveBack() reads
 * the panel and returns them. The two must alternate: values typed into a panel reach the owner
 * only when the kind is changed or the page is destroyed.
 */
#include "settingsdialog/pages/Form_Settings_MotionKinematic.h"

#include "motion/kinematics/KinematicsItem.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "widgets/MyComboBox.h"

namespace
{
using Row = SettingsRow;

std::vector<Row::Choice> kinds()
{
    std::vector<Row::Choice> items;
    // Only kinds with a positive id are offered; the rest of the registry is skipped.
    for (const auto* item : KinematicsItem::GetRegistry())
        if (item->GetId() > 0)
            items.push_back ({ item->GetDescription(), (int) item->GetId() });
    return items;
}
}

Form_Settings_MotionKinematic::Form_Settings_MotionKinematic (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Motion:Kinematic")
{
    AddRows ({
        Row::ComboBox ("Set/Motion:Kinematic/Kinematic", "motionKinematicsId", kinds()).Untranslated().Width (280),
        Row::Separator(),
    });
    panelHost.setBounds (10, 0, 555, 2500);
    addAndMakeVisible (panelHost);
    const auto* item = KinematicsItem::FindById (GetSettings()->motionKinematicsId);
    if (item == nullptr)
        item = KinematicsItem::FindById (KinematicsItem::trivialId);
    if (item != nullptr)
        show (*item);
}

Form_Settings_MotionKinematic::~Form_Settings_MotionKinematic()
{
    // The last chance to save the panel's values, so the owner must still be alive when the page
    // is destroyed.
    giveBack();
}

void Form_Settings_MotionKinematic::show (const KinematicsItem& item)
{
    juce::Array<double> stored;
    if (auto* owner = GetOwner())
        owner->GetKinematicsParams (item.GetId(), stored);
    kinematics = item.Create();
    panel = KinematicsPanel::Create (item.GetName());
    // Units value 1 is passed on as 1, and everything else becomes 0.
    panel->SetUnits (GetSettings()->units == 1 ? 1 : 0);
    panel->SetParameters (KinematicsBase::Parameters (stored.begin(), stored.end()));
    panelHost.addAndMakeVisible (*panel);
    panelHost.setSize (panelHost.getWidth(), panel->getHeight());
}

void Form_Settings_MotionKinematic::giveBack()
{
    if (kinematics == nullptr || panel == nullptr)
        return;
    KinematicsBase::Parameters values;
    panel->GetParameters (values);
    // The id comes from the kinematics object made with the panel and not from the settings, which
    // may name a different kind, for instance when the constructor fell back to the trivial one.
    const int id = kinematics->GetTypeId();
    if (auto* owner = GetOwner())
    {
        owner->GetHost().ApplyKinematicsParameters (id, values);
        juce::Array<double> snapshot;
        for (double v : values)
            snapshot.add (v);
        owner->SetKinematicsParams (id, snapshot);
    }
    panelHost.removeChildComponent (panel.get());
    // With both pointers cleared, a second call returns at once, so the destructor can follow a
    // change of kind without returning values twice.
    panel.reset();
    kinematics.reset();
}

void Form_Settings_MotionKinematic::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    if (sender != FindWidget ("motionKinematicsId"))
    {
        Form_SettingsBase::ValueChangedInt (sender, value);
        return;
    }
    Guarded ("motionKinematicsId", [this, value] {
        // Must come before show(), which replaces the panel and would lose the values still in it.
        giveBack();
        const auto* item = KinematicsItem::FindById (value);
        if (item == nullptr)
        {
            GetSettings()->motionKinematicsId = KinematicsItem::trivialId;
            return;
        }
        show (*item);
        UpdateLayout();
        GetSettings()->motionKinematicsId = item->GetId();
    });
}
