/*
 * Turns the tool table into menu texts in a single pass, carrying the previous tool's tens along
 * to place the separators.
 */
#include "app/ToolMenuEntries.h"
#include "core/TextEncoding.h"

#include "interpreter/state/ToolTableCls.h"

std::vector<ToolMenuEntries::Entry> ToolMenuEntries::Build (const ToolTableCls& table,
                                                            const std::function<juce::String (const char*)>& translate)
{
    std::vector<Entry> entries;
    int previousTens = 0;
    auto pos = table.GetStartPos();
    ToolEntry* tool = nullptr;
    while ((int) entries.size() < maxEntries && table.GetNext (pos, tool))
    {
        // Skipped tools neither count towards the limit nor change previousTens.
        if (tool == nullptr || tool->number < 0)
            continue;
        Entry e;
        e.toolNumber = tool->number;
        e.text = translate ("Tool") + ": " + juce::String (tool->number) + ", " + translate ("Dia") + ": "
                 + juce::String (tool->diameter, 2);
        if (! tool->comment.empty())
            e.text << ", " << Corvantix::ExternalUtf8ToJuceString (tool->comment);
        // Integer division gives the tens: tools 1, 9, 12, 15, 30 get separators before 12 and 30.
        // A first tool numbered 10 or more gets one too, since previousTens starts at 0.
        e.separatorBefore = tool->number / 10 != previousTens;
        previousTens = tool->number / 10;
        entries.push_back (std::move (e));
    }
    return entries;
}
