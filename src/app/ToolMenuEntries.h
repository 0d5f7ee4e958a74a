#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class ToolTableCls;

/** The entries of the Machine/Tools Change and Select submenus: the tool
    table in its order, tools with a negative number left out, at most 100,
    each "Tool: n, Dia: d.dd[, name]" with a separator before a tool whose
    tens differ from the previous one's. Entry i is command slot i + 1. */
struct ToolMenuEntries
{
    static constexpr int maxEntries = 100;

    struct Entry
    {
        int toolNumber = 0;
        juce::String text;
        bool separatorBefore = false;
    };

    /** translate gives the translations of "Tool" and "Dia". */
    static std::vector<Entry> Build (const ToolTableCls& table, const std::function<juce::String (const char*)>& translate);
};
