// The LED displays: port words to lamps, PWM outputs as partly filled lamps,
// blank lamps without a controller, the fixed control-input layout, the
// extension displays' double click, LED sizes, the custom row and the groups
// the controller describes; and the I/O window following the simulator.
#include "globals/SimulatedMachine.h"
#include "controllers/MachineStatusData.h"
#include "panels/Comp_StateIO.h"
#include "panels/Comp_ValueIOCtrl.h"
#include "panels/Comp_ValueIOCustom.h"
#include "panels/Comp_ValueIOExtIn.h"
#include "panels/Comp_ValueIOGroup.h"
#include "panels/Comp_ValueIOInput.h"
#include "panels/Comp_ValueIOOutput.h"
#include "support/gui/LookFixture.h"

using PanelsTest::SimulatedMachine;

namespace
{
/** The status record as a controller would leave it; put back afterwards. */
class IODisplays : public CorvantixTest::LookFixture
{
protected:
    // The machine status is global, so each test begins by declaring a controller present with
    // eight inputs and eight outputs. Displays must be built after this, as they take their lamp
    // count from it.
    void SetUp() override
    {
        LookFixture::SetUp();
        page.setBounds (0, 0, 400, 300);
        // Puts the page on the desktop in a window of its own, so that the displays added to it
        // live in a real component tree.
        page.addToDesktop (0);
        page.setVisible (true);
        MachineStatus.isInit = 1;
        MachineStatus.inputCount = 8;
        MachineStatus.outputCount = 8;
    }
    void TearDown() override
    {
        MachineStatus.isInit = 0;
        MachineStatus.inputs = 0;
        MachineStatus.outputs = 0;
        MachineStatus.pwm[1].freq = 0;
        MachineStatus.pwm[1].duty = 0;
        LookFixture::TearDown();
    }

    template <typename Display>
    Display& show (Display& d, int height = 40)
    {
        // The page does not own the display. The displays are locals of the tests and take
        // themselves out of their parent when destroyed, which is before the page goes.
        page.addAndMakeVisible (d);
        d.setBounds (0, 0, 400, height);
        return d;
    }

    juce::Component page;
};
}

TEST_F (IODisplays, PortWordsLightTheirLampsAndNoControllerBlanksThem)
{
    Comp_ValueIOInput inputs;
    show (inputs);
    EXPECT_EQ (inputs.GetLamps().GetShownCount(), 8);
    // 5 is binary 101, so bits 0 and 2 light the first and third lamps.
    MachineStatus.inputs = 5;
    inputs.RefreshUI();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (inputs.GetLamps().GetLED (i)->GetValue(), (i == 0 || i == 2) ? 1.0 : 0.0) << i;
    // Without a controller the lamps must take the blank value and not 0, since 0 would read as an
    // input that is off. The port word still holds 5 here, so the flag alone has to decide.
    MachineStatus.isInit = 0;
    inputs.RefreshUI();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (inputs.GetLamps().GetLED (i)->GetValue(), Comp_LED::valueBlank) << i;

    MachineStatus.isInit = 1;
    MachineStatus.outputs = 1;
    // Output bit 1 is off, so the second lamp can only get its value from the PWM entry: duty 128
    // of a full scale of 256 gives 0.5.
    MachineStatus.pwm[1].freq = 1000;
    MachineStatus.pwm[1].duty = 128;
    // The full scale is changed for this test only and put back at its end, because TearDown does
    // not restore it.
    const auto fullScale = MachineStatus.pwmDutyMax.load();
    MachineStatus.pwmDutyMax = 256;
    Comp_ValueIOOutput outputs;
    show (outputs);
    outputs.RefreshUI();
    EXPECT_EQ (outputs.GetLamps().GetLED (0)->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ (outputs.GetLamps().GetLED (1)->GetValue(), 0.5);
    MachineStatus.pwmDutyMax = fullScale;
}

TEST_F (IODisplays, LayoutsAndSizes)
{
    // Kept and put back below, since the control count belongs to the global status.
    const auto ctrlCount = MachineStatus.ctrlCount.load();
    MachineStatus.ctrlCount = 4;
    Comp_ValueIOCtrl ctrl;
    EXPECT_EQ (ctrl.GetLamps().GetShownCount(), 14);
    EXPECT_EQ (ctrl.GetPreferredHeight(), 2 * ctrl.GetLedSize() + 10) << "14 lamps in rows of 8";
    MachineStatus.ctrlCount = ctrlCount;

    // The display counts from 0 and its caption from 1, so index 1 reads "Ext2".
    Comp_ValueIOExtIn ext (1);
    EXPECT_EQ (ext.GetCaption(), "Ext2 In:");
    const int eight = ext.GetPreferredHeight();
    // A made-up event with a click count of 2, passed straight to the handler, so no mouse input
    // or message loop is needed.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &ext, &ext,
                              juce::Time(), {}, juce::Time(), 2, false);
    ext.mouseDoubleClick (e);
    EXPECT_EQ (ext.GetLamps().GetShownCount(), 32);
    // 32 lamps in rows of 8 make four rows; the second double click has to return to exactly the
    // height noted before the first.
    EXPECT_EQ (ext.GetPreferredHeight(), 4 * ext.GetLedSize() + 10);
    ext.mouseDoubleClick (e);
    EXPECT_EQ (ext.GetPreferredHeight(), eight);

    Comp_ValueIOInput inputs;
    const int lamp = inputs.GetLamps().GetLEDSize();
    // The height follows the given size even where the lamps do not: 22 + 10 = 32.
    inputs.SetLedSize (22);
    EXPECT_EQ (inputs.GetPreferredHeight(), 32);
    EXPECT_EQ (inputs.GetLamps().GetLEDSize(), lamp) << "25 and below leave the lamps";
    inputs.SetLedSize (30);
    EXPECT_EQ (inputs.GetLamps().GetLEDSize(), 30);
}

TEST_F (IODisplays, CustomRowReadsInTheOrderWritten)
{
    Comp_ValueIOCustom row;
    row.SetLedList ("ER, ,ES", 20);
    EXPECT_EQ (row.GetRowWidth(), 16 + 8 + 16 + 4);
    show (row);
    const auto& lamps = row.GetRowLamps();
    // The lamps are stored from right to left, so index 0 is the last item written. The blank item
    // keeps its place as a null pointer, which code walking the row has to expect.
    ASSERT_EQ (lamps.size(), 3u);
    EXPECT_EQ (lamps[0]->GetLabel(), "ES") << "the rightmost lamp is the last item";
    EXPECT_EQ (lamps[1], nullptr);
    EXPECT_LT (lamps[2]->getX(), lamps[0]->getX());

    auto& params = MyGlobals.program.modalState.parameters;
    params.SetValue ("_mypar", true, true, 0.0, 2, 0, Corvantix::NameValueCls::unitNone, 0);
    // A new list replaces the row, hence four lamps and not seven. The parameter is written in
    // mixed case but must be tied to the lower-case name under which it was stored, with the
    // number after the bar as its index.
    row.SetLedList ("_MyPar|2,O12,O0,I1", 0);
    ASSERT_EQ (row.GetRowLamps().size(), 4u);
    auto* par = row.GetRowLamps()[3].get();
    EXPECT_EQ (par->ownerName, "_mypar");
    EXPECT_EQ (par->ownerIndex, 2);
    EXPECT_EQ (row.GetRowLamps()[2]->GetLabel(), "O1");
    MachineStatus.outputs = 1;
    MachineStatus.inputs = 1;
    row.RefreshUI();
    EXPECT_EQ (row.GetRowLamps()[2]->GetValue(), 1.0) << "O12 reads output bit 0";
    EXPECT_EQ (row.GetRowLamps()[1]->GetValue(), 0.0) << "O0 is always off";
    EXPECT_EQ (row.GetRowLamps()[0]->GetValue(), 1.0);
    // The parameter went into the global modal state, so it is removed again to keep it from later
    // tests.
    params.Remove ("_mypar");
}

TEST_F (IODisplays, CollapsedGroupShowsItsRowsOnDoubleClick)
{
    IOGroupInfo info;
    info.groupId = 100;
    info.caption = "Ext1 In";
    info.layout = 1;
    // Kind 3 starts a new row and the other kinds here are lamps: two breaks make three rows,
    // holding two lamps, one lamp and one lamp. Lamp 2 is thus the first on the second row, hidden
    // while only one row is shown.
    const int kinds[] = { 4, 4, 3, 4, 3, 5 };
    for (int i = 0; i < 6; ++i)
        info.entries[i] = { kinds[i], juce::String (i) };
    Comp_ValueIOGroup group (info);
    EXPECT_EQ (group.GetTotalRows(), 3);
    EXPECT_EQ (group.GetRowsShown(), 1);
    EXPECT_EQ (group.GetLampCount(), 4);
    show (group, group.GetPreferredHeight());
    EXPECT_FALSE (group.GetLamp (2)->isVisible());
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &group, &group,
                              juce::Time(), {}, juce::Time(), 2, false);
    group.mouseDoubleClick (e);
    EXPECT_EQ (group.GetRowsShown(), 3);
    EXPECT_TRUE (group.GetLamp (2)->isVisible());
    group.mouseDoubleClick (e);
    EXPECT_EQ (group.GetRowsShown(), 1);
}

TEST_F (IODisplays, IOWindowFollowsTheSimulatedOutputs)
{
    // Takes back the controller that SetUp pretended to have, so that the connected state comes
    // from the simulator.
    MachineStatus.isInit = 0;
    // Declared before the window, so the window is destroyed while the machine still exists.
    SimulatedMachine machine;
    Comp_StateIO window;
    show (window, 600);
    window.Rebuild();
    ASSERT_GT (window.GetEntryCount(), 1);
    Comp_ValueIOGroup* outputs = nullptr;
    for (int i = 0; i < window.GetEntryCount(); ++i)
        if (auto* g = dynamic_cast<Comp_ValueIOGroup*> (window.GetEntry (i)))
            if (g->GetCaption().startsWith ("Output"))
                outputs = g;
    ASSERT_NE (outputs, nullptr) << "the simulator describes its outputs as a group";
    window.setSize (400, window.GetPreferredHeight());
    window.LayoutChildren();

    ASSERT_TRUE (SimulatedMachine::Run ("M62 P2 Q1"));
    // The lamp changes only when the window is refreshed, so the refresh is part of the polled
    // condition. P counts from 1 and the lamps from 0, so P2 is lamp 1.
    ASSERT_TRUE (SimulatedMachine::WaitFor ([&] {
        window.RefreshUI();
        return outputs->GetLamp (1)->GetValue() == 1.0;
    }, 5000)) << "output 2 did not light";
    // The neighbour must stay dark, which rules out an index that is off by one.
    EXPECT_EQ (outputs->GetLamp (0)->GetValue(), 0.0);
    ASSERT_TRUE (SimulatedMachine::Run ("M62 P2 Q0"));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([&] {
        window.RefreshUI();
        return outputs->GetLamp (1)->GetValue() == 0.0;
    }, 5000)) << "output 2 did not go off";
}
