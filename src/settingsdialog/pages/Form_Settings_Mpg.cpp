/*
 * Builds the handwheel page: five mode rows made of a three-part component, then table rows for
 * the axis directions, the wireless pendant and the wired handwheel. The parts of a mode row are
 * bound to three record arrays at the mode's index. Ticking or clearing a step box runs
 * captionDistance through the row's After hook, and that finds the component by name and captions
 * its distance slider from the record.
 */
#include "settingsdialog/pages/Form_Settings_Mpg.h"

#include "core/AppServices.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsPageList.h"

namespace
{
const SettingsPageListStore<Form_Settings_Mpg> registration ("302", "Set/Jogging:Handwheel");

using Row = SettingsRow;
using Unit = SettingsRow::Unit;
constexpr int pprWidth = 150, reverseWidth = 120, reverseGap = 20;
// These must equal what ModeRowName returns for the same index, because GetModeRow finds a row by
// that name; there is one entry per mode.
const char* const modeNames[] = { "mode0", "mode1", "mode2", "mode3", "mode4" };
}

Form_Settings_Mpg::MyHandwheelComponent::MyHandwheelComponent()
{
    step.setBounds (0, 0, 60, 22);
    speed.setBounds (90, 0, 120, 22);
    distance.setBounds (280, 0, 120, 22);
    addAndMakeVisible (step);
    addAndMakeVisible (speed);
    addAndMakeVisible (distance);
    AttachCaptionTo (*this);
}

Form_Settings_Mpg::MyHandwheelComponent::~MyHandwheelComponent() = default;

Form_Settings_Mpg::Form_Settings_Mpg (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Jogging:Handwheel/Handwheel")
{
    const auto modeText = Corvantix::Translate ("Set/Jogging:Handwheel/Mode");
    const auto stepText = Corvantix::Translate ("Set/Jogging:Handwheel/Step");
    for (int i = 0; i < modes; ++i)
    {
        // AddOwnWidget takes over the pointer and leaves own empty, so the parts are bound through
        // this reference to the component.
        auto own = std::make_unique<MyHandwheelComponent>();
        auto& row = *own;
        // The caption counts from 1 while names and record indices count from 0: i = 0 is
        // captioned as mode 1 but is "mode0".
        AddOwnWidget (Row::Group ("").Id (modeNames[i]), std::move (own))
            ->SetCaption (juce::translate (modeText + " " + juce::String (i + 1) + ":  " + stepText));
        BindPart (Row::CheckBox ("", "ioMPGModeStep", "", i).ToggleWidth (25)
                      .After ([i] (Form_SettingsBase& page, const Row&) { static_cast<Form_Settings_Mpg&> (page).captionDistance (i); }),
                  row.step);
        BindPart (Row::Slider ("Set/Jogging:Handwheel/Speed", "ioMPGModeSpeed", i).Range (0.01, 1000000, 0.01, 1, 10000)
                      .Convert (Unit::speed).DefaultFromRecord().NoMenu(),
                  row.speed);
        // The inch range ends where the record's limit of 5 mm ends.
        BindPart (Row::Slider ("Set/Jogging:Handwheel/Round", "ioMPGModeRound", i).Range (0, 5, 0.001, 1, 5)
                      .InchRange (0, 0.1968, 0.0001, 0.001, 0.2).Convert (Unit::length).DefaultFromRecord().NoMenu(),
                  row.distance);
        // Sets the first caption from the record. It has to follow AddOwnWidget, since
        // captionDistance looks the row up among the page's widgets.
        captionDistance (i);
    }

    // Read once here and captured by value below, so reloading the rows shows the state from when
    // the page was built. Without an owner the box stays clear.
    const auto wireless = GetOwner() != nullptr && GetOwner()->GetHost().HasHandwheelPendant();
    // A reverse box is ticked for a negative direction, with -1 and 1 as the two stored values.
    // The wireless box has no key and is disabled, so it displays a state and stores nothing. The
    // wired handwheel's reverse box shares the pulses row, shifted by 150 + 20 = 170.
    AddRows ({
        Row::Separator(),
        Row::CheckBoxes ("Set/Jogging:Handwheel/Reverse", "ioMPGAxisDir", 0, { "", "", "", "", "", "", "", "", "" })
            .ToggleWidth (25).TickedWhen (Row::Ticked::negative).Values (-1.0, 1.0),
        Row::Separator(),
        Row::Heading ("Set/Jogging:Handwheel/Wireless Handwheel"),
        Row::CheckBox ("", nullptr, "Enable").ToggleWidth (90).Disabled().Id ("wireless")
            .CustomLoad ([wireless] (Form_SettingsBase&, const Row&, MyBaseComp& widget) {
                static_cast<MyRadioButton&> (widget).SetToggleState (0, wireless);
            }),
        Row::Separator(),
        Row::Heading ("Set/Jogging:Handwheel/Ctrl Handwheel"),
        Row::CheckBox ("", "ioMPGEnabled", "Enable").ToggleWidth (90),
        Row::Slider ("Set/Jogging:Handwheel/PPR", "ioMPGPPR").Range (0, 6000, 1, 1, 6000, 100).RoundToEven().Width (pprWidth),
        Row::CheckBox ("", "ioMPGReverse", "Set/Jogging:Handwheel/Reverse").ToggleWidth (150).Width (reverseWidth)
            .OnPreviousRow().OffsetX (pprWidth + reverseGap),
    });
}

Form_Settings_Mpg::~Form_Settings_Mpg() = default;

void Form_Settings_Mpg::captionDistance (int mode)
{
    if (auto* row = GetModeRow (mode))
        row->distance.SetCaption (Corvantix::Translate (GetSettings()->ioMPGModeStep[mode] != 0 ? "Set/Jogging:Handwheel/Step"
                                                                                                   : "Set/Jogging:Handwheel/Round")
                                  + ":");
}
