// Rendered images of the panels in fixed states, compared with the committed
// references in tests/data/panels (tools/update-reference-images.sh writes
// them again after a deliberate change of the look).
#include "controllers/MachineStatusData.h"
#include "panels/Comp_JogButtons.h"
#include "panels/Comp_PositionPanels.h"
#include "panels/Comp_SpeedPanels.h"
#include "panels/Comp_StateParams.h"
#include "panels/Comp_ValueExpr.h"
#include "support/TempFolder.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"

using CorvantixTest::MatchesReference;
using CorvantixTest::RenderComponent;

namespace
{
class PanelImages : public CorvantixTest::LookFixture {};

// A background in the settings' colour, so the pixels a panel leaves free have a defined value in
// the picture.
struct Sheet : public juce::Component
{
    Sheet (int w, int h) { setSize (w, h); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MySettings.uiColorBack)); }
};

// Shared by all the comparisons in this file: a change here makes each of them stricter or looser.
const CorvantixTest::ImageTolerance tolerance { 24, 40 };
}

TEST_F (PanelImages, WorkPositionsWithTheMachinePositionAndALimit)
{
    Sheet sheet (320, 260);
    Comp_PositionPanels work (Comp_PositionPanel::kindWork);
    sheet.addAndMakeVisible (work);
    work.setBounds (0, 0, 320, 260);
    work.UpdateAppearance();
    work.SetShowDoubleValue (true);
    Comp_PositionPanel::Snapshot p;
    // The loop below fills just the motor and work positions, so the others are set to zero first
    // to give the same picture on every run.
    for (auto* q : { &p.motor, &p.motorUnits, &p.workUnits, &p.operatorUnits, &p.distance })
        q->SetZero();
    // The motor and work values differ on the first four axes, so a mix-up of the main and the
    // second value would show in the image.
    const double motor[] = { 12.5, -20.0, 3.25, 90.0, 0, 0, 0, 0, 0 };
    const double shown[] = { 2.5, -7.125, 1.0, 45.5, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 9; ++i)
        p.motor[i] = motor[i], p.workUnits[i] = shown[i];
    work.RefreshFrom (p);
    EXPECT_TRUE (MatchesReference (RenderComponent (sheet), "panels/work-positions.png", tolerance));
}

TEST_F (PanelImages, JogStripWithAnXYCross)
{
    // Written before the strip is built and rebuilt, so the buttons are made with the setting in
    // force.
    MySettings.uiJogCrossXY = 1;
    Sheet sheet (300, 120);
    Comp_JogButtons strip;
    strip.Rebuild();
    sheet.addAndMakeVisible (strip);
    // The strip takes the width it reports after Rebuild(), while the sheet keeps its fixed size
    // and so the image does too.
    strip.setBounds (0, 0, strip.GetWidth(), Comp_JogButtons::stripHeight);
    EXPECT_TRUE (MatchesReference (RenderComponent (sheet), "panels/jog-strip.png", tolerance));
}

TEST_F (PanelImages, SpeedPanelsWithTheirStripsShown)
{
    MySettings.speedFeedOverride = 0.8;
    MySettings.uiSpeedOverrideSlider = 3;
    Sheet sheet (360, 220);
    Comp_SpeedPanels block;
    sheet.addAndMakeVisible (block);
    block.UpdateAppearance();
    block.GetFeedPanel().ShowControls (true, false);
    block.GetFeedPanel().SetValue (1234.5);
    block.GetSpindlePanel().SetValue (12000);
    // The height is asked for after the strips and values are set, so the block is laid out for
    // what it then shows.
    block.setBounds (0, 0, 360, block.GetPreferredHeight());
    block.resized();
    block.GetFeedPanel().resized();
    EXPECT_TRUE (MatchesReference (RenderComponent (sheet), "panels/speed-panels.png", tolerance));
}

TEST_F (PanelImages, StatePanelFromAFile)
{
    CorvantixTest::TempFolder t;
    // One line for each look: a heading, a value with two decimals, an expression that cannot be
    // evaluated and shows its error, a gap, and an entry with a led list that has an empty place.
    ASSERT_TRUE (t.File ("State1.txt").replaceWithText ("label Spindle\n"
                                                       "expr 1234.5678 2 Speed color=#00FF00\n"
                                                       "expr \"1/\" 3 Broken\n"
                                                       "---\n"
                                                       "io custom name=Lamps led=ER,,ES,MT\n"));
    // Global state, fixed by hand for the picture and put back to 0 once the image is taken.
    MachineStatus.isInit = 1;
    MachineStatus.error = 1;
    Sheet sheet (320, 160);
    sheet.addToDesktop (0);
    sheet.setVisible (true);
    Comp_StateParams panel (t.File ("State1.txt"), "State1");
    sheet.addAndMakeVisible (panel);
    panel.UpdateAppearance();
    panel.setBounds (0, 0, 320, panel.GetPreferredHeight());
    panel.LayoutChildren();
    // GetEntry() gives null for a gap line, hence the check. The expressions are evaluated here,
    // before the refresh, so their values and errors are ready for the picture.
    for (int i = 0; i < panel.GetEntryCount(); ++i)
        if (auto* d = panel.GetEntry (i))
            if (auto* e = dynamic_cast<Comp_ValueExpr*> (d))
                e->Evaluate();
    panel.RefreshUI();
    // Rendered while the status flags are still set; the comparison can wait until they are back
    // to 0.
    const auto image = RenderComponent (sheet);
    MachineStatus.isInit = 0;
    MachineStatus.error = 0;
    EXPECT_TRUE (MatchesReference (image, "panels/state-panel.png", tolerance));
}
