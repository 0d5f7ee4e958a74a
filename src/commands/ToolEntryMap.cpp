/*
 * Maps running numbers to tool numbers under a read/write lock; Set overwrites an existing number,
 * and a failed Find leaves tool untouched.
 */
#include "commands/ToolEntryMap.h"

void ToolEntryMap::Clear()
{
    const juce::ScopedWriteLock sl (lock);
    tools.clear();
}

void ToolEntryMap::Set (int number, int tool)
{
    const juce::ScopedWriteLock sl (lock);
    tools[number] = tool;
}

bool ToolEntryMap::Find (int number, int& tool) const
{
    const juce::ScopedReadLock sl (lock);
    const auto it = tools.find (number);
    if (it == tools.end())
        return false;
    tool = it->second;
    return true;
}
