/*
 * Fills the I/O panel with displays chosen from what the machine state reports. Rebuild drops the
 * old displays and adds one per I/O group; with no groups it adds the controller display and one
 * or two more for each kind of port with a count above zero. It ends by applying colours and
 * layout itself.
 */
#include "panels/Comp_StateIO.h"

#include "controllers/MachineStateCls.h"
#include "panels/Comp_ValueIOAux.h"
#include "panels/Comp_ValueIOController.h"
#include "panels/Comp_ValueIOCtrl.h"
#include "panels/Comp_ValueIOExtIn.h"
#include "panels/Comp_ValueIOExtOut.h"
#include "panels/Comp_ValueIOGroup.h"
#include "panels/Comp_ValueIOInput.h"
#include "panels/Comp_ValueIOJog.h"
#include "panels/Comp_ValueIOLimit.h"
#include "panels/Comp_ValueIOOutput.h"

Comp_StateIO::Comp_StateIO() = default;
Comp_StateIO::~Comp_StateIO() = default;

void Comp_StateIO::Rebuild()
{
    DeleteDisplays();
    auto& m = Comp_ValueIO::Machine();
    bool groups = false;
    {
        // The lock spans the count and the loop, so the indices are used under the same lock as
        // the count they come from.
        const juce::ScopedLock sl (m.GetLock());
        const int count = m.GetIOGroupCount();
        // The count decides, not the displays added: with two groups whose infos are both refused,
        // the panel stays empty instead of using the fixed set.
        groups = count >= 1;
        for (int i = 0; i < count; ++i)
        {
            IOGroupInfo info;
            info.groupId = -1;
            info.layout = 0;
            if (m.GetIOGroupInfo (i, info))
                AddDisplay (std::make_unique<Comp_ValueIOGroup> (info));
        }
    }
    if (! groups)
    {
        AddDisplay (std::make_unique<Comp_ValueIOController>());
        if (m.GetOutputCount() > 0) AddDisplay (std::make_unique<Comp_ValueIOOutput>());
        if (m.GetInputCount() > 0)  AddDisplay (std::make_unique<Comp_ValueIOInput>());
        if (m.GetLimitCount() > 0)  AddDisplay (std::make_unique<Comp_ValueIOLimit>());
        if (m.GetJogCount() > 0)    AddDisplay (std::make_unique<Comp_ValueIOJog>());
        if (m.GetCtrlCount() > 0)   AddDisplay (std::make_unique<Comp_ValueIOCtrl>());
        if (m.GetAuxCount() > 0)    AddDisplay (std::make_unique<Comp_ValueIOAux>());
        if (m.GetExtInCount() > 0)
        {
            AddDisplay (std::make_unique<Comp_ValueIOExtIn> (0));
            AddDisplay (std::make_unique<Comp_ValueIOExtIn> (1));
        }
        if (m.GetExtOutCount() > 0)
        {
            AddDisplay (std::make_unique<Comp_ValueIOExtOut> (0));
            AddDisplay (std::make_unique<Comp_ValueIOExtOut> (1));
        }
    }
    // Comp_ValueIO takes its lamp size here and computes its preferred height from it, so the
    // layout has to follow.
    UpdateAppearance();
    LayoutChildren();
}

void Comp_StateIO::UpdateAppearance()
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (auto* d = GetEntry (i))
            d->UpdateAppearance();
}
