/*
 * Builds the enable boxes for starting from a line and for the emergency stop, then a block of
 * rows for each of the three event scripts. A script name is checked against the pending settings
 * through the row's Checked function. The block's button calls EditScript with the same key, which
 * reads the name from the page's settings, tests it again, creates the file if it is missing and
 * asks the host to open it.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsEvents.h"

#include "commands/CommandsCls.h"
#include "settings/ScriptFileName.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsEvents> registration ("503", "Set/Program Options:Events");

using Page = Form_Settings_ProgramOptionsEvents;
using Row = SettingsRow;
constexpr int scriptWidth = 325, buttonWidth = 75;

// The box counts as ticked when the stored value is one.
Row enable (const char* caption, const char* key)
{
    return Row::CheckBox (caption, key, "Enable").TickedWhen (Row::Ticked::one);
}

// The returned function gives an empty string for an acceptable name and the translated problem
// otherwise. It captures the key as a pointer, not its text, so the key must outlive the row; the
// string literals passed in do.
Row::Check scriptName (const char* key)
{
    return [key] (const SettingsStruct& pending) {
        const auto problem = ScriptFileName::Problem (SettingsFieldRef (key, -1).GetText (pending));
        return problem.isEmpty() ? juce::String() : Corvantix::Translate (problem);
    };
}

// The button must stay the last row, because the constructor gives its widget name to rows.back().
// It sits beside the name field, 325 + 5 = 330 across.
std::vector<Row> event (const char* heading, const char* key)
{
    return {
        Row::Separator(),
        Row::Heading (heading),
        Row::Text ("Set/Program Options:Events/Script", key).Width (scriptWidth).Checked (scriptName (key)),
        Row::Button ("Set/Program Options:Events/Edit Script",
                     [key] (Form_SettingsBase& page, const Row&) {
                         // The keys are read at the moment of the click, so Shift or Ctrl must be
                         // held then to open the script externally.
                         const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
                         static_cast<Page&> (page).EditScript (key, mods.isShiftDown() || mods.isCtrlDown());
                     })
            .Width (buttonWidth).Height (22).OnPreviousRow().OffsetX (scriptWidth + 5),
    };
}
}

Form_Settings_ProgramOptionsEvents::Form_Settings_ProgramOptionsEvents (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Events")
{
    AddRows ({
        Row::Heading ("Set/Program Options:Events/Start From Line"),
        enable ("Set/Program Options:Events/Restore State", "eventStartFromState"),
        enable ("Set/Program Options:Events/Restore Mist", "eventStartFromMist"),
        enable ("Set/Program Options:Events/Restore Flood", "eventStartFromFlood"),
        enable ("Set/Program Options:Events/Restore Spindle", "eventStartFromSpindle"),
        enable ("Set/Program Options:Events/Restore Position", "eventStartFromPosition"),
        Row::Separator(),
        Row::Heading ("Set/Program Options:Events/EStop"),
        enable ("Set/Program Options:Events/Outputs Off", "eventEStopOutputs"),
        enable ("Set/Program Options:Events/Stop Mist", "eventEStopMist"),
        enable ("Set/Program Options:Events/Stop Flood", "eventEStopFlood"),
        enable ("Set/Program Options:Events/Stop Spindle", "eventEStopSpindle"),
    });
    // Counts along with the loop, so buttonIds must keep the order of the event list: the second
    // pass takes "eventOnEnd" and names its button "editOnEnd".
    int n = 0;
    for (const auto& [heading, key] : { std::pair<const char*, const char*> { "Set/Program Options:Events/OnStart", "eventOnStart" },
                                        { "Set/Program Options:Events/OnEnd", "eventOnEnd" },
                                        { "Set/Program Options:Events/OnStop", "eventOnStop" } })
    {
        auto rows = event (heading, key);
        static const char* const buttonIds[] = { "editOnStart", "editOnEnd", "editOnStop" };
        rows.back().Id (buttonIds[n++]);
        AddRows (std::move (rows));
    }
}

Form_Settings_ProgramOptionsEvents::~Form_Settings_ProgramOptionsEvents() = default;

void Form_Settings_ProgramOptionsEvents::EditScript (const char* key, bool externally)
{
    auto* owner = GetOwner();
    // The name is taken from the page's settings. An empty one means no script is set, and the
    // button then does nothing.
    const juce::String name = SettingsFieldRef (key, -1).GetText (*GetSettings());
    if (owner == nullptr || name.isEmpty())
        return;
    auto& host = owner->GetHost();
    // The row's check covers a name as it is entered; this one covers whatever the record holds
    // when the button is pressed, before a path is made from it.
    if (const auto problem = ScriptFileName::Problem (name); problem.isNotEmpty())
    {
        host.ShowMessage ("Settings", Corvantix::Translate (problem));
        return;
    }
    const auto file = ScriptFileName::Resolve (host.GetProfileFolder(), name);
    // A default File means no path came out of the name, so there is nothing to create or open.
    if (file == juce::File())
        return;
    // An existing script is left as it is. For a missing "start.txt" the new file's line begins
    // "(print,start script".
    if (! file.existsAsFile())
        CommandsCls::SaveTextFile (file, "(print," + file.getFileNameWithoutExtension() + " script @ Line: #<line,0>)", true);
    // Tested again because the creation may have failed; in that case nothing is opened.
    if (file.existsAsFile())
        host.OpenScriptFile (file, name, externally);
}
