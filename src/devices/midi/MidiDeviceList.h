#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <memory>
#include <vector>

/** The device entries that MidiInDeviceCls and MidiOutDeviceCls keep: one per
    device the system lists, in its order, each with the port opened on it or
    none. The owner holds its lock around every call and says how a port is
    opened and closed; the list keeps the update rule that both share: a
    device is open exactly while its entry exists and its name equals the
    wanted name at the last update. */
template <typename Port>
class MidiDeviceList
{
public:
    struct Entry
    {
        juce::MidiDeviceInfo device;
        std::unique_ptr<Port> port;
    };

    /** True when the devices carry the entries' names in the entries' order. */
    bool Matches (const juce::Array<juce::MidiDeviceInfo>& devices) const
    {
        if (size_t (devices.size()) != entries.size())
            return false;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->device.name != devices.getReference (int (i)).name)
                return false;
        return true;
    }

    /** Drops the entries of devices that are gone, lists the devices in their
        order (keeping the entries of those already known), closes every open
        port and opens the one whose name equals wanted exactly (case
        included; an empty wanted name opens nothing). open (device) gives the port or null; close (entry) is
        called before an open port of the entry is deleted. */
    template <typename Open, typename Close>
    void Update (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& wanted, Open open, Close close)
    {
        dropMissing (devices, close);

        std::vector<std::unique_ptr<Entry>> listed;
        for (const auto& device : devices)
            listed.push_back (takeOrMake (device));

        for (size_t i = 0; i < listed.size(); ++i)
        {
            auto& entry = listed[i];
            closeEntry (*entry, close); // with the device it was opened on
            entry->device = devices.getReference (int (i));
            if (wanted.isNotEmpty() && entry->device.name == wanted)
                entry->port = open (entry->device);
        }
        entries = std::move (listed);
    }

    /** Closes every open port; the entries stay. */
    template <typename Close>
    void CloseAll (Close close)
    {
        for (auto& entry : entries)
            closeEntry (*entry, close);
    }

    int GetCount() const noexcept { return int (entries.size()); }

    juce::String GetName (int i) const
    {
        return i >= 0 && size_t (i) < entries.size() ? entries[size_t (i)]->device.name : juce::String();
    }

    template <typename Visit>
    void ForEachOpen (Visit visit)
    {
        for (auto& entry : entries)
            if (entry->port != nullptr)
                visit (*entry->port);
    }

private:
    template <typename Close>
    static void closeEntry (Entry& entry, Close close)
    {
        if (entry.port == nullptr)
            return;
        close (entry);
        entry.port.reset();
    }

    template <typename Close>
    void dropMissing (const juce::Array<juce::MidiDeviceInfo>& devices, Close close)
    {
        for (size_t i = entries.size(); i-- > 0;)
        {
            const auto& name = entries[i]->device.name;
            const bool listed = std::any_of (devices.begin(), devices.end(),
                                             [&name] (const juce::MidiDeviceInfo& d) { return d.name == name; });
            if (listed)
                continue;
            closeEntry (*entries[i], close);
            entries.erase (entries.begin() + std::ptrdiff_t (i));
        }
    }

    std::unique_ptr<Entry> takeOrMake (const juce::MidiDeviceInfo& device)
    {
        const auto found = std::find_if (entries.begin(), entries.end(), [&device] (const std::unique_ptr<Entry>& e)
                                         { return e != nullptr && e->device.name == device.name; });
        if (found == entries.end())
            return std::unique_ptr<Entry> (new Entry { device, nullptr });

        auto entry = std::move (*found);
        entries.erase (found);
        return entry;
    }

    std::vector<std::unique_ptr<Entry>> entries;
};
