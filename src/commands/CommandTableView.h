#pragma once

#include "text/CommandTableAccess.h"

class CommandsCls;

/** The command table as the text services read it: the language template
    writer takes its menu section from the records and the toolbar button
    files find their "cmd" targets by public name. The text services sit below
    the command table, so they see it only through CommandTableAccess; this
    view answers from a CommandsCls that outlives it.

    Any thread, like the lookups of CommandsCls: a record read here may be
    renamed meanwhile, and the view then sees the old or the new text. Before
    InitCommands and after Shutdown the table has no records, so the view
    answers none. */
class CommandTableView final : public CommandTableAccess
{
public:
    explicit CommandTableView (const CommandsCls& commands) noexcept : table (commands) {}

    bool GetCommandAt (int index, Command& command) const override;
    int FindCommandByName (const juce::String& publicName) const override;

private:
    const CommandsCls& table;
};
