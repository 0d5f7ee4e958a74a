// Rendered images of widgets in their states, compared with the committed
// references in tests/data/widgets. After a deliberate change of the look,
// tools/update-reference-images.sh writes them again.
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "widgets/Comp_BasePanel.h"
#include "widgets/Comp_LEDArr.h"
#include "widgets/DlgCustomBuilder.h"
#include "widgets/MyColorSelector.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextMulti.h"

#include <limits>

using CorvantixTest::MatchesReference;
using CorvantixTest::RenderComponent;

namespace
{
// Adds nothing to the fixture it derives from. It only gives the three picture tests a suite name
// of their own.
class WidgetImages : public CorvantixTest::LookFixture {};

/** A page on the window colour that holds widgets. */
struct Sheet : public juce::Component
{
    Sheet (int w, int h) { setSize (w, h); }
    // The colour is read from the global settings at each paint, so a change to the settings
    // before rendering changes the whole picture.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MySettings.uiColorBack)); }
};
}

TEST_F (WidgetImages, FormWidgetsInTheirStates)
{
    Sheet sheet (420, 300);
    // The sheet does not own the widgets added to it. They are declared after it and so are
    // destroyed first, each taking itself out of a parent that still exists.
    MySlider value, dashes, disabled;
    value.SetCaption ("Depth:");
    value.SetUnitsText ("mm");
    value.SetValue (12.3);
    dashes.SetCaption ("Unknown:");
    // The qualified name passes NaN straight to the base class, whatever MySlider itself declares
    // under SetValue.
    dashes.MySliderBase::SetValue (std::numeric_limits<double>::quiet_NaN());
    disabled.SetCaption ("Locked:");
    disabled.SetValue (-4.5);
    disabled.setEnabled (false);
    MyRadioButton radio, check;
    radio.SetCaption ("Side:");
    radio.AddButton ("Left", false, true, 70);
    radio.AddButton ("Right", true, true, 70);
    check.SetCaption ("Store:");
    check.AddButton ("Remember", true, false, 120);
    MyComboBox combo;
    combo.SetCaption ("Port:");
    combo.addItem ("USB", 1);
    combo.SetSelectedId (1);
    MySeparatorH separator;
    MyTextMulti limited;
    limited.SetCaption ("Notes:");
    limited.SetMaxLines (1);
    limited.setText ("first\nsecond", false);
    limited.setColour (juce::TextEditor::outlineColourId, juce::Colours::orange); // as an over-long edit leaves it

    int y = 10;
    // Stacks the widgets in one column at x = 150, with 11 px between rows: the first four start
    // at y = 10, 43, 76 and 127. The order of the calls is therefore part of the reference
    // picture.
    auto place = [&] (juce::Component& c, int w, int h)
    {
        sheet.addAndMakeVisible (c);
        c.setBounds (150, y, w, h);
        y += h + 11;
    };
    place (value, 150, 22);
    sheet.addAndMakeVisible (value.GetUnitsLabel());
    // The units label is a component of its own and needs its own place. Its x is 296, which
    // overlaps the slider's right edge at 300 by 4 px. Its y is written as 10 because the first
    // row's place call has already moved y on to 43.
    value.GetUnitsLabel().setBounds (150 + 150 - 4, 10, 100, 22);
    place (dashes, 150, 22);
    place (disabled, 150, 40);
    place (radio, radio.preferredWidth, radio.preferredHeight);
    place (check, check.preferredWidth, check.preferredHeight);
    place (combo, 200, 22);
    place (separator, 250, 6);
    place (limited, 250, 44);
    EXPECT_TRUE (MatchesReference (RenderComponent (sheet), "widgets/form-widgets.png"));
}

TEST_F (WidgetImages, LampsAndValuePanels)
{
    Sheet sheet (420, 200);
    Comp_LED lamps[6];
    // Whole, fractional and negative values. The labels count from 1, so the lamp marked 4 in the
    // picture shows values[3], which is -1.
    const double values[] = { 0, 1, 0.5, -1, -2, 0.2 };
    for (int i = 0; i < 6; ++i)
    {
        lamps[i].SetValue (values[i]);
        lamps[i].SetLabel (juce::String (i + 1));
        sheet.addAndMakeVisible (lamps[i]);
        lamps[i].setBounds (10 + i * 34, 10, 30, 30);
    }
    Comp_LEDArr port;
    port.SetLEDSize (20);
    port.SetShownCount (12);
    sheet.addAndMakeVisible (port);
    port.setBounds (10, 50, 400, 30);
    // Lights lamps 0, 3, 6 and 9, so lit and unlit lamps stand side by side and a shift by one
    // position would show.
    for (int i = 0; i < 12; i += 3)
        port.GetLED (i)->SetState (true);

    Comp_BasePanel panel;
    // The first value lies above the bar's range of 0 to 100 set below, the second one inside it.
    panel.SetValue (123.456);
    panel.SetValue2 (30);
    panel.ShowValueLabel (true);
    panel.SetBarMinimum (0);
    panel.SetBarMaximum (100);
    panel.SetBarVisible (true);
    sheet.addAndMakeVisible (panel);
    panel.setBounds (10, 90, 400, 60);
    Comp_BasePanel empty (Comp_Base::frameFilled);
    sheet.addAndMakeVisible (empty);
    empty.setBounds (10, 155, 400, 40);
    EXPECT_TRUE (MatchesReference (RenderComponent (sheet), "widgets/lamps-panels.png"));
}

TEST_F (WidgetImages, ProgramDialogAndColourSelector)
{
    Interpreter::DlgDataCls data;
    data.DefineHeader ("Probe hole,w=320");
    data.DefineItem ("Move the probe into the hole,typ=label", L"", nullptr);
    data.DefineItem ("Diameter,def=20,min=0,max=500,dec=2", L"", nullptr);
    data.DefineItem ("Side|Left|Right,typ=checkbox,def=2", L"", nullptr);
    const auto definition = data.GetDefinition();
    // One start value for each item, in the order of definition: 0 for the label, 20 for the
    // diameter and 2 for the second choice, "Right".
    auto dialog = DlgCustomBuilder::Build (definition, { 0, 20, 2 }, nullptr);
    dialog->FitToContent();
    EXPECT_TRUE (MatchesReference (RenderComponent (*dialog), "widgets/program-dialog.png"));

    MyColorSelector selector (false, true);
    // The colour is translucent (alpha c0) and its red, green and blue all differ, so channels
    // that were swapped would change the picture.
    selector.SetCurrentColour (juce::Colour (0xc0339966), juce::dontSendNotification);
    selector.setSize (250, 300);
    EXPECT_TRUE (MatchesReference (RenderComponent (selector), "widgets/colour-selector.png"));
}
