/*
 * Copies a record's identity, path and display name into the caller's Command and passes name
 * lookups straight on to the table.
 */
#include "commands/CommandTableView.h"

#include "commands/CommandsCls.h"

bool CommandTableView::GetCommandAt (int index, Command& command) const
{
    // A record sits at the index of its identity.
    const auto* record = table.GetCommand (index);
    // On a miss, command keeps its old contents.
    if (record == nullptr)
        return false;
    command.id = record->id;
    command.name = record->path;
    command.displayText = record->GetDisplayName();
    return true;
}

int CommandTableView::FindCommandByName (const juce::String& publicName) const
{
    return table.FindCommandByName (publicName);
}
