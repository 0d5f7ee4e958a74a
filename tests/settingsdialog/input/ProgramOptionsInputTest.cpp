// The pages of the program options with real input: on each page a value is
// typed or a box clicked, OK applies it, the dialog opened again shows it,
// and the part of the program that uses the setting reads the new value:
// the named parameters through which the machine scripts read homing,
// tool change, probing, measuring and squaring, the run settings of the
// interpreter, and the subroutine search path.
#include "SettingsInputFixture.h"

#include "interpreter/exec/RunSettings.h"
#include "interpreter/state/NamedParamRegistry.h"
#include "settingsdialog/pages/Form_Settings_ProgramOptionsScripts.h"
#include "widgets/MyButton.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextEditor.h"
#include "widgets/MyTextMulti.h"

using namespace SettingsInput;

namespace
{
// Each test follows one path: real input edits a page, ok() applies it to MySettings, and the
// value is then read back both where the program uses it and in a freshly opened dialog.
class ProgramOptionsInput : public SettingsPageInput
{
protected:
    /** A named parameter as a program or a machine script reads it. */
    static double parameter (const char* name)
    {
        const auto* row = Interpreter::NamedParamRegistry::FindByName (name);
        // The expectation is not a fatal one because an ASSERT can't return from a function with a
        // result. For an unknown name the NaN below equals no number, so the caller's EXPECT_EQ
        // fails as well.
        EXPECT_NE (row, nullptr) << name;
        return row != nullptr ? MyGlobals.program.modalState.ReadValue (row->id, -1) : std::nan ("");
    }
};
} // namespace

TEST_F (ProgramOptionsInput, TheHomingSpeedAndOrderReachTheHomingScript)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Program Options:Home"));
    type ("homeSpeed", "750");
    // The number at the end of a row's name is the axis index, counted from x as 0: 4 is read back
    // as _home_swpos_b, and homeOrder2 as _home_order_z.
    type ("homeSwPos4", "45");
    // The order lists are set through their own report: a drop-down list's popup is the framework's.
    page().ValueChangedInt (page().FindWidget ("homeOrder2"), 11);
    ok();
    EXPECT_EQ (MySettings.homeSpeed, 750.0);
    EXPECT_EQ (parameter ("_home_speed"), 750.0);
    // The number reported to the page is not the order itself: 11 has to arrive in the parameter
    // as 1 and show as the text "1" in the list.
    EXPECT_EQ (parameter ("_home_order_z"), 1.0);
    EXPECT_EQ (parameter ("_home_swpos_b"), 45.0);

    // No page is chosen here, so the checks below rely on the dialog coming back on the page that
    // was open at OK.
    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    EXPECT_EQ (page().Find<MySlider> ("homeSpeed")->GetValue(), 750.0);
    EXPECT_EQ (page().Find<MyComboBox> ("homeOrder2")->getText(), "1");
    close();
}

TEST_F (ProgramOptionsInput, TheToolChangePositionReachesTheToolChange)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Program Options:Tool Change"));
    // The position fields must be enabled before anything can be typed into them, so this click
    // comes first and the assertion below stops the test if it had no effect.
    clickToggle ("tcPositionEn", 0);
    ASSERT_TRUE (dynamic_cast<juce::Component*> (page().FindWidget ("tcPosition"))->isEnabled());
    type ("tcPosition0", "123.5");
    type ("tcPosition2", "-7.25");
    ok();
    EXPECT_EQ (parameter ("_tc_pos_en"), 1.0);
    EXPECT_EQ (parameter ("_tc_pos_x"), 123.5);
    EXPECT_EQ (parameter ("_tc_pos_z"), -7.25);

    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    EXPECT_EQ (page().Find<MySlider> ("tcPosition0")->GetValue(), 123.5);
    close();
}

TEST_F (ProgramOptionsInput, ProbeOffsetsAndGantryValuesReachTheMeasuringScripts)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Program Options:Probe & Measure"));
    type ("probeSwDist", "2.5");
    // The click inverts the setting, so the 0.0 expected below holds only if the option was on
    // when the page opened.
    clickToggle ("probeEStop", 0);
    // Changing pages must not lose the edits made so far: values from three pages are applied
    // together by the single ok() further down.
    clickRow (rowOf ("Set/Program Options:Offsets"));
    type ("tooloffSensorPos1", "88");
    type ("workoffSize", "3.2");
    clickRow (rowOf ("Set/Program Options:Gantry Square"));
    type ("gantrySquareSpeed", "333");
    clickToggle ("gantrySquareDir", 1);
    ok();
    EXPECT_EQ (parameter ("_probe_swdist"), 2.5);
    EXPECT_EQ (parameter ("_probe_estop"), 0.0);
    EXPECT_EQ (parameter ("_tooloff_sensory"), 88.0);
    EXPECT_EQ (parameter ("_workoff_size"), 3.2);
    EXPECT_EQ (parameter ("_gantrysquare_speed"), 333.0);
    EXPECT_EQ (parameter ("_gantrysquare_dir"), 1.0);

    // The dialog returns to Gantry Square, the last page used, so Offsets has to be chosen again
    // before its slider can be found.
    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    EXPECT_EQ (page().Find<MySlider> ("gantrySquareSpeed")->GetValue(), 333.0);
    clickRow (rowOf ("Set/Program Options:Offsets"));
    EXPECT_EQ (page().Find<MySlider> ("tooloffSensorPos1")->GetValue(), 88.0);
    close();
}

TEST_F (ProgramOptionsInput, ProgramDefaultsAndEventsReachTheInterpreter)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Program Options"));
    type ("speedFeed", "1234");
    clickToggle ("programUseEWord", 0);
    clickRow (rowOf ("Set/Program Options:Events"));
    clickToggle ("eventStartFromMist", 0);
    auto* name = page().Find<MyTextEditor> ("eventOnEnd");
    ASSERT_NE (name, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*name));
    // Selecting everything first makes the typed name replace the old text instead of being
    // inserted into it.
    ASSERT_TRUE (XDo::Key ("ctrl+a"));
    ASSERT_TRUE (XDo::Type ("Finish.nc"));
    XDo::Pump (100);
    ok();
    EXPECT_EQ (parameter ("_speed_feed"), 1234.0);
    // The run settings are built from the applied record, so this must follow ok(); before it, the
    // edits are only in the dialog's own copy.
    const auto run = Interpreter::RunSettings::FromRecord (MySettings);
    EXPECT_FALSE (run.eventStartFromMist);
    EXPECT_EQ (run.eventOnEnd, "Finish.nc");
    EXPECT_EQ (MySettings.programUseEWord, 1);

    ASSERT_NO_FATAL_FAILURE (openFromTheMenu());
    EXPECT_EQ (page().Find<MyTextEditor> ("eventOnEnd")->getText(), "Finish.nc");
    close();
}

TEST_F (ProgramOptionsInput, AFolderTypedOnThePathsPageIsSearchedForSubroutines)
{
    const auto folder = MyGlobals.GetProfileFolder().getChildFile ("Mine");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("drill.gcode").replaceWithText ("G0 X0\n"));
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Program Options:Paths"));
    auto* folders = page().Find<MyTextMulti> ("gcodeSubprocedureFolders");
    ASSERT_NE (folders, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*folders));
    ASSERT_TRUE (XDo::Key ("ctrl+a"));
    // The relative path has to resolve against the profile folder, where the test created Mine,
    // for the search below to find drill.gcode.
    ASSERT_TRUE (XDo::Type ("./Mine"));
    XDo::Pump (100);
    ok();
    std::wstring path;
    EXPECT_TRUE (MyGlobals.program.subsPath.FindFile (L"drill.gcode", {}, path))
        << "folders \"" << juce::String (MySettings.gcodeSubprocedureFolders) << "\"";
    EXPECT_EQ (juce::File (juce::String (path.c_str())), folder.getChildFile ("drill.gcode"));
}

TEST_F (ProgramOptionsInput, EditScriptOpensTheScriptEditor)
{
    // The choice is kept outside the page and must be set before the page opens, because the list
    // takes its selection from it.
    Form_Settings_ProgramOptionsScripts::RememberedChoice() = 6;
    ASSERT_NO_FATAL_FAILURE (openOn ("Set/Program Options:Scripts"));
    auto& scripts = static_cast<Form_Settings_ProgramOptionsScripts&> (page());
    EXPECT_EQ (scripts.GetList (0).getSelectedId(), 6);
    auto* button = dynamic_cast<MyButton*> (&scripts.GetEditButton (0));
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (button->GetButton()));
    auto& tools = shell->GetMainForm()->GetToolWindows();
    ASSERT_TRUE (pumpUntil ([&tools] { return tools.GetWindow (ToolWindows::Kind::script) != nullptr; }));
    // The editor's modal state is ended before the window is deleted, and the message loop then
    // runs briefly, so that the settings dialog can take the input that closes it.
    tools.GetWindow (ToolWindows::Kind::script)->exitModalState (0);
    delete tools.GetWindow (ToolWindows::Kind::script);
    XDo::Pump (200);
    close();
}
