#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

/** The tool numbers behind the change-tool and select-tool commands: running
    number n of the family -> tool number. The main window's menu builder
    fills it when it lists the tools; the two handlers read it. Readers and the
    writer take a read/write lock, so a handler never sees half a refill. */
class ToolEntryMap
{
public:
    void Clear();
    void Set (int number, int tool);
    /** The tool of number n; false when none is listed. */
    bool Find (int number, int& tool) const;

private:
    mutable juce::ReadWriteLock lock;
    std::unordered_map<int, int> tools;
};
