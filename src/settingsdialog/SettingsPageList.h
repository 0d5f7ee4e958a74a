#pragma once

#include <juce_core/juce_core.h>

class Form_Settings;
class Form_SettingsBase;

/** One registration of a settings page: a sort key, a title path (a
    translation key such as "Set/User Interface:Speed") and the way to create
    the page. Every page class registers itself once, through a static
    SettingsPageListStore beside its class in its own source file; the
    registration enters the process-wide page list when it is constructed and
    leaves it when it is destroyed. The settings dialog lists the
    registrations in sort-key order and creates a page only while its row is
    selected, so adding a page means adding a class and its registration and
    nothing in the dialog.

    Order: juce::String::compare of the sort keys (code point by code point,
    a prefix first: "10" < "101" < "106" < "20"); registrations with equal
    keys keep the order in which they were made. All registrations happen
    during static initialisation; the list is read on the message thread
    only and has no lock. */
class SettingsPageList
{
public:
    SettingsPageList (const juce::String& sortKey, const juce::String& titlePath);
    virtual ~SettingsPageList();

    SettingsPageList (const SettingsPageList&) = delete;
    SettingsPageList& operator= (const SettingsPageList&) = delete;

    /** A new page for the owner dialog; the caller owns it. */
    virtual Form_SettingsBase* create (Form_Settings* owner) const = 0;

    const juce::String sortKey;
    const juce::String titlePath;

    /** The page list in list order; it does not own its elements. Created on
        first use, so that a registration made during the static
        initialisation of any source file finds it. */
    static juce::Array<SettingsPageList*>& getPageList();

    /** The registration at index, or null outside the list. */
    static SettingsPageList* getPage (int index);

    /** The place at which a new key goes into a list sorted by key: after
        the last element whose key is not greater (the binary search of the
        registry, exposed for its tests). */
    static int findInsertIndex (const juce::Array<SettingsPageList*>& list, const juce::String& key);
};

/** The registration of page class T, which is constructed with the owner dialog. */
template <class T>
class SettingsPageListStore final : public SettingsPageList
{
public:
    using SettingsPageList::SettingsPageList;
    Form_SettingsBase* create (Form_Settings* owner) const override { return new T (owner); }
};
