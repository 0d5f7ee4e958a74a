#include "settingsdialog/SettingsPageList.h"

SettingsPageList::SettingsPageList (const juce::String& key, const juce::String& title) : sortKey (key), titlePath (title)
{
    auto& list = getPageList();
    list.insert (findInsertIndex (list, sortKey), this);
}

SettingsPageList::~SettingsPageList()
{
    // One occurrence only: a registration inserted twice leaves once per destruction.
    auto& list = getPageList();
    const int at = list.indexOf (this);
    if (at >= 0)
        list.remove (at);
}

juce::Array<SettingsPageList*>& SettingsPageList::getPageList()
{
    // Made at the first use: the pages register from static objects of their
    // own files, which may be built before an object of this file would be.
    static juce::Array<SettingsPageList*> list;
    return list;
}

SettingsPageList* SettingsPageList::getPage (int index)
{
    const auto& list = getPageList();
    return juce::isPositiveAndBelow (index, list.size()) ? list.getUnchecked (index) : nullptr;
}

int SettingsPageList::findInsertIndex (const juce::Array<SettingsPageList*>& list, const juce::String& key)
{
    // Upper bound: equal keys keep the order in which they were registered.
    int first = 0, last = list.size();
    while (first < last)
    {
        const int half = first + (last - first) / 2;
        if (key.compare (list.getUnchecked (half)->sortKey) >= 0)
            first = half + 1;
        else
            last = half;
    }
    return first;
}
