#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The description of one group of a controller's inputs and outputs, as the
    state tab's I/O panels show it: a caption and a list of indicators, gaps
    and line breaks. A controller fills it in ControllerCls::GetIOGroup; the
    indicator states come separately from ControllerCls::GetIOGroupState, one
    per named entry in list order. */
struct IOGroupInfo
{
    /** Kinds of an entry; the list ends at the first entry of kind 0. */
    enum EntryKind : int32_t
    {
        entryEnd = 0,
        entryLineBreak = 1,
        entryGap = 2,
        entryWideBreak = 3,
        entryIndicator = 4,     ///< a named on/off or fraction indicator
        entryPwmIndicator = 5   ///< a named PWM indicator
    };

    static constexpr int maxEntries = 40;

    struct Entry
    {
        int32_t kind = entryEnd;
        juce::String name;      ///< empty for gaps and breaks
    };

    int32_t groupId = 0;        ///< 100 plus the group index
    juce::String caption;
    int32_t layout = 0;         ///< 1 for the numbered extension-port groups, else 0
    Entry entries[maxEntries];
};
