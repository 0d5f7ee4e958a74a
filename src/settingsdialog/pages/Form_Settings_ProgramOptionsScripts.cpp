/*
 * Builds one heading, list and edit button for each script group and opens the script chosen in a
 * list. The constructor stores the list and the button of a group at the same index of lists and
 * buttons, and this index is how a click finds its list. ValueChangedInt records the choice for
 * later pages and resets the other lists. ButtonClicked hands the group to EditScript, which
 * either asks the host for the built-in editor or opens the file named by ScriptFile.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsScripts.h"

#include "commands/CommandsCls.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MyButton.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyLabel.h"

#include <algorithm>

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsScripts> registration ("502", "Set/Program Options:Scripts");

using Page = Form_Settings_ProgramOptionsScripts;
using Row = SettingsRow;
// Groups 0 and 1 are filled in their own way; groups 2 to 10 take entries 0 to 8 of commandGroups.
constexpr int mCodeGroup = 0, subroutineGroup = 1;
constexpr int firstSubroutine = 100, lastSubroutine = 999;

/** The commands of a group: its heading commands and its items. */
struct CommandGroup
{
    std::vector<int> heading;
    std::vector<int> items;
};

// Both ends of a span are included and the order of the spans is kept: { 644, 645 }, { 648, 665 }
// gives 2 + 18 = 20 ids.
std::vector<int> range (std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<int> ids;
    for (const auto& [first, last] : spans)
        for (int id = first; id <= last; ++id)
            ids.push_back (id);
    return ids;
}

const std::vector<CommandGroup>& commandGroups()
{
    // Needs exactly groupCount - 2 entries, because the constructor indexes it with group - 2. The
    // items of the first entry are two single ids, 438 and 539, not a span; the others go through
    // range. The lists show the ids in the order written here, so 680 and 681 come after 686.
    static const std::vector<CommandGroup> groups = {
        { { 436 }, { 438, 539 } },
        { { 643 }, range ({ { 644, 645 }, { 648, 665 } }) },
        { { 666 }, range ({ { 667, 668 }, { 671, 679 }, { 683, 686 }, { 680, 681 }, { 687, 689 } }) },
        { { 690 }, range ({ { 691, 692 }, { 695, 706 }, { 723, 725 } }) },
        { { 690, 707 }, range ({ { 708, 709 }, { 712, 722 } }) },
        { { 726 }, range ({ { 729, 739 }, { 742, 753 } }) },
        { { 726, 754 }, range ({ { 755, 756 }, { 759, 769 } }) },
        { { 771 }, range ({ { 773, 774 }, { 777, 789 } }) },
        { { 790, 802 }, range ({ { 790, 790 }, { 792, 801 }, { 804, 816 } }) },
    };
    return groups;
}

bool isCommandGroup (int group) { return group > subroutineGroup; }
}

int Form_Settings_ProgramOptionsScripts::rememberedChoice = noScript;

int& Form_Settings_ProgramOptionsScripts::RememberedChoice()
{
    // Message thread only, like the pages.
    return rememberedChoice;
}

Form_Settings_ProgramOptionsScripts::Form_Settings_ProgramOptionsScripts (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Scripts")
{
    auto& host = owner->GetHost();
    auto* commands = host.GetCommands();
    // Gives an empty name when there is no command table or no such command, and drops leading
    // asterisks from the display name.
    const auto displayName = [commands] (int id) {
        const auto* record = commands != nullptr ? commands->GetCommand (id) : nullptr;
        return record != nullptr ? record->GetDisplayName().trimCharactersAtStart ("*") : juce::String();
    };
    for (int group = 0; group < groupCount; ++group)
    {
        // "---" has to stay the first item, since the restoring of the choice below treats index 0
        // as no script.
        std::vector<Row::Choice> items { { "---", noScript } };
        juce::String heading;
        if (group == mCodeGroup)
        {
            heading = Corvantix::Translate ("Set/Program Options:Scripts/M-Code");
            for (int m = 2; m <= 9; ++m)
                items.push_back ({ "M" + juce::String (m), m });
        }
        else if (group == subroutineGroup)
        {
            heading = Corvantix::Translate ("Set/Program Options:Scripts/O-Macro");
            // Numbers for which the host has no subroutine name are left out of the list.
            for (int n = firstSubroutine; n <= lastSubroutine; ++n)
                if (juce::String name; host.GetSubroutineName (n, name))
                    items.push_back ({ "o" + juce::String (n) + " ;" + name, n });
        }
        else
        {
            const auto& g = commandGroups()[(size_t) (group - 2)];
            juce::StringArray names;
            for (int id : g.heading)
                names.add (displayName (id));
            heading = names.joinIntoString (" - ");
            for (int id : g.items)
                items.push_back ({ commands != nullptr ? commands->GetCommandDisplayNamePath (id, "/") : juce::String (id), id });
        }
        const auto id = "scripts" + juce::String (group);
        auto* label = static_cast<MyLabel*> (AddRow (Row::Heading ("")));
        label->SetText (heading);
        // The null key ties the list to no settings field, and Untranslated fits items that are
        // names or already translated.
        auto* list = static_cast<MyComboBox*> (AddRow (Row::ComboBox ("Set/Program Options:Scripts/Command", nullptr, std::move (items))
                                                           .Untranslated().Width (200)));
        lists[(size_t) group] = list;
        const int remembered = RememberedChoice();
        // indexOfItemId gives -1 for an id the list does not hold and 0 for "---", so only a real
        // script of this list is chosen again; otherwise the list starts at "---".
        list->SetSelectedId (list->indexOfItemId (remembered) >= 1 ? remembered : noScript);
        buttons[(size_t) group] = AddRow (Row::Button ("Set/Program Options:Scripts/Edit Script", {}).Width (180).Height (25));
        buttons[(size_t) group]->SetOffsetX (220);
        // Lifts the button onto the line of its list, to the right of the list's width of 200.
        buttons[(size_t) group]->SetOffsetY (-34);
        if (group + 1 < groupCount)
            AddRow (Row::Separator());
    }
}

Form_Settings_ProgramOptionsScripts::~Form_Settings_ProgramOptionsScripts() = default;

void Form_Settings_ProgramOptionsScripts::ValueChangedInt (MyBaseComp* sender, int32_t value)
{
    if (std::find (lists.begin(), lists.end(), sender) == lists.end())
        return;
    RememberedChoice() = value;
    // Choosing "---" clears the remembered choice but needs no reset of the other lists.
    if (value == noScript)
        return;
    for (auto* list : lists)
        if (list != sender)
            list->SetSelectedId (noScript);
}

void Form_Settings_ProgramOptionsScripts::ButtonClicked (MyBaseComp* sender)
{
    const auto at = std::find (buttons.begin(), buttons.end(), sender);
    if (at == buttons.end())
        return;
    // Reads the keys as they are held now, not as they were at the last event JUCE handled.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    EditScript ((int) (at - buttons.begin()), mods.isShiftDown() || mods.isCtrlDown());
}

// The meaning of id depends on the group: the number of an M code, the number of a subroutine or a
// command id. Without a command table the result is an empty File, which EditScript takes as
// nothing to open.
juce::File Form_Settings_ProgramOptionsScripts::ScriptFile (int group, int id) const
{
    auto* commands = GetOwner()->GetHost().GetCommands();
    if (commands == nullptr)
        return {};
    if (group == mCodeGroup)
        return commands->GetMCodeScriptFile (id);
    if (group == subroutineGroup)
        return commands->GetOCodeScriptFile (id);
    return commands->GetCommandScriptFile (commands->GetCommand (id));
}

void Form_Settings_ProgramOptionsScripts::EditScript (int group, bool externally)
{
    auto& host = GetOwner()->GetHost();
    auto* commands = host.GetCommands();
    const int id = lists[(size_t) group]->getSelectedId();
    // A command group also needs a command that exists in the table; for the other two groups it
    // is enough that the id is not negative, which rules out noScript.
    if (isCommandGroup (group) ? (id <= 0 || commands == nullptr || commands->GetCommand (id) == nullptr) : id < 0)
        return;
    if (! externally)
    {
        // Just one of the three arguments carries the id and the others are -1: M5 is passed as
        // -1, 5, -1.
        host.ShowBuiltInScript (isCommandGroup (group) ? id : -1, group == mCodeGroup ? id : -1, group == subroutineGroup ? id : -1);
        return;
    }
    const auto file = ScriptFile (group, id);
    if (file == juce::File())
        return;
    // Only a missing or empty file is filled with the host's text, so a script the user has
    // already written is kept.
    if (! file.existsAsFile() || file.getSize() == 0)
    {
        const auto text = group == mCodeGroup ? host.GetMCodeScript (id)
                        : group == subroutineGroup ? host.GetSubroutineScript (id) : host.GetCommandScript (id);
        CommandsCls::SaveTextFile (file, text, true);
    }
    // Tested again because the file may still be missing if saving did not work.
    if (file.existsAsFile())
        host.OpenScriptFile (file, file.getFileName(), true);
}
